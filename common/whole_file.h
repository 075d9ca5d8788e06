// Writing the programs' output files, each by what stands at its name (looked at
// without following a link):
// - nothing, or a plain regular file: written under a short new name in the same
//   folder, then renamed onto the name, so a failure (a full disk included) leaves no
//   partial file and an existing file untouched. A replaced file keeps its permission
//   bits (its owner and group where the system lets us give them); a new one gets what
//   a plain create gives under the umask. A file the kernel would not open for writing
//   (read-only, another user's) is refused, never replaced.
// - /dev/stdout, /dev/stderr, /dev/fd/N or /proc/self/fd/N naming an open descriptor:
//   that descriptor, written where it stands, so one opened to append (`>> log`)
//   appends; never reopened.
// - anything else (a symbolic link, a device, a FIFO, a socket): opened by the kernel
//   under its own rules (fs.protected_symlinks, the target's permissions), truncated and
//   written in place; a dangling link is refused, its target never created; a FIFO waits
//   for its reader.
// Failures give "cannot write PATH: <the system's reason>", PATH's control characters
// escaped (EscapeControls).
#pragma once
#include <cstddef>
#include <string>

// Writes `size` bytes at `path` by the rules above. False, with the line in *error, on
// any failure.
bool WriteWholeFile(const std::string& path, const void* bytes, size_t size, std::string* error);

// Whether WriteWholeFile could write at `path` now, by every check it makes before the
// bytes, nothing written and nothing left: the folder takes a new name there, an
// existing file or device opens for writing (a FIFO without a reader counts as
// writable), a named descriptor is open for writing. For a program to refuse before its
// work; false with WriteWholeFile's line in *error.
bool CheckWholeFile(const std::string& path, std::string* error);

// The descriptor that `path` names as /dev/stdout (1), /dev/stderr (2), /dev/stdin (0),
// /dev/fd/N or /proc/self/fd/N (N decimal, no sign, below 2^31); -1 for any other text.
int NamedDescriptor(const std::string& path);
