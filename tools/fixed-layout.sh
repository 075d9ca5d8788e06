# Sourced first by tools/wine-session and tools/wine-pool: runs the script again with
# the kernel's address-space randomisation off, for it and every process it starts
# (the personality is inherited), unless it is off already.
#
# Debian's Wine has no preloader. Its loader is a program at the fixed address
# 0x7d000000, and the kernel starts its brk heap anywhere in the 1 GB above it. A heap
# that starts a few hundred KB or less below 0x7ffe0000 grows over the page every Wine
# process maps there (the shared user data): that process ends at once with status 1
# and only "err:virtual:virtual_alloc_first_teb wine: failed to map the shared user
# data: c0000018", which WINEDEBUG=-all hides. That is about one Wine start in 1,500,
# under load or not. Without randomisation the heap starts right after the loader,
# 47 MB below that page.
read -r personality </proc/self/personality
(( 0x$personality & 0x0040000 )) || exec setarch "$(uname -m)" --addr-no-randomize "$0" "$@"
unset personality
