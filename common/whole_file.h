// Writing a file whole or not at all, for the programs' outputs.
#pragma once
#include <cstddef>
#include <string>

// Writes `size` bytes at `path`. A regular file, or a name that is missing: under a new
// name beside it, then renamed into place, so a failure (a full disk included) leaves no
// partial file and an existing file untouched; the file gets the mode a plain create
// gives. A symbolic link: the same at the name its chain of links ends in (a dangling
// link's target is created), the links staying links. A device, FIFO or socket
// (/dev/null, /dev/stdout on a pipe): written as it stands, never replaced; a FIFO waits
// for its reader. False, with "cannot write PATH: <the system's reason>" in *error, on any
// failure.
bool WriteWholeFile(const std::string& path, const void* bytes, size_t size, std::string* error);
