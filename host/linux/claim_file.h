// One process at a time: a file held under an exclusive lock (flock) for as long as its
// holder runs, with the holder's process id in it. The kernel drops the lock when the
// holder ends, however it ends, so a crashed holder leaves nothing to clean up.
#pragma once
#include <string>

enum class Claim {
  Held,     // this process holds it now
  Taken,    // another process holds it: *holder names it (0 when unreadable)
  Failed,   // the file cannot be opened: *error says why
};
// Opens or creates `path` (mode 600, close-on-exec, never followed through a symbolic
// link) and locks it without waiting; on Held, writes this process's id into it.
Claim ClaimFile(const std::string& path, int* holder, std::string* error);
// Gives the claim up (closes the file, leaving it for the next holder); safe with none.
void ReleaseClaim();
