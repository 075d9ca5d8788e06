// The path of a component in the system folder, joined without the platform.
#pragma once
#include <cstddef>
#include <cstdint>

// Appends "\<file>" to the folder in `buffer` (capacity bytes, NUL included), where
// `folderLength` is what GetSystemDirectoryA returned for that buffer. False, with the
// buffer unchanged, when the folder is unusable (length 0: the call failed; length not
// below capacity: the buffer was too small and holds no folder; a length that disagrees
// with the text) or the joined path does not fit. A folder that already ends in a
// separator (a drive root) gets no second one.
bool AppendFileToFolder(char* buffer, size_t capacity, uint32_t folderLength, const char* file);
