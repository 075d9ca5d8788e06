/*
 * Checks everything before the first write, so a refusal leaves the buffer as it was.
 */
#include "host/path_join.h"

#include <cstring>

bool AppendFileToFolder(char* buffer, size_t capacity, uint32_t folderLength, const char* file) {
  if (buffer == nullptr || file == nullptr || file[0] == '\0') return false;
  if (folderLength == 0 || folderLength >= capacity) return false;
  if (buffer[folderLength] != '\0' || std::memchr(buffer, '\0', folderLength) != nullptr) return false;
  const char last = buffer[folderLength - 1];
  const size_t separator = (last == '\\' || last == '/') ? 0 : 1;
  const size_t fileLength = std::strlen(file);
  // Cannot wrap, as folderLength is below capacity; equality is refused to keep room for the NUL:
  // capacity 10, folder 5, separator 1 admit 3 characters.
  if (fileLength >= capacity - folderLength - separator) return false;
  char* end = buffer + folderLength;
  if (separator != 0) *end++ = '\\';
  std::memcpy(end, file, fileLength + 1);
  return true;
}
