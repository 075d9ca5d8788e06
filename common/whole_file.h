// Writing a file whole or not at all, for the programs' outputs.
#pragma once
#include <cstddef>
#include <string>

// Writes `size` bytes at `path`: under a new name beside it, then renamed into place, so
// a failure (a full disk included) leaves no partial file and an existing `path`
// untouched. The file gets the mode a plain create gives. False, with "cannot write
// PATH: <the system's reason>" in *error, on any failure.
bool WriteWholeFile(const std::string& path, const void* bytes, size_t size, std::string* error);
