// The window-free decisions of password protection: the guard after a verification
// and the path of a component in the system folder.
#pragma once
#include <cstddef>
#include <cstdint>

// Milliseconds after a verification ends during which a further close is refused
// without a prompt.
constexpr uint32_t VerifyGuardMs = 200;
// The last-verification tick before any verification has happened.
constexpr uint32_t NoVerifyYet = 0xFFFFFFFFu;

// True when `now` lies less than VerifyGuardMs after `last` (tick counts in ms), measured
// in unsigned 32-bit arithmetic so a counter that wrapped past 2^32 in between still
// counts right; false whenever `last` is NoVerifyYet.
bool WithinVerifyGuard(uint32_t now, uint32_t last);

// Appends "\<file>" to the folder in `buffer` (capacity bytes, NUL included), where
// `folderLength` is what GetSystemDirectoryA returned for that buffer. False, with the
// buffer unchanged, when the folder is unusable (length 0: the call failed; length not
// below capacity: the buffer was too small and holds no folder; a length that disagrees
// with the text) or the joined path does not fit. A folder that already ends in a
// separator (a drive root) gets no second one.
bool AppendFileToFolder(char* buffer, size_t capacity, uint32_t folderLength, const char* file);
