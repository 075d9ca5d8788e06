/*
 * Searches a space-separated list for a whole name, passing over partial hits.
 */
#include "host/gl_extensions.h"

#include <cstring>

bool ExtensionListed(const char* list, const char* name) {
  if (list == nullptr || name == nullptr || *name == '\0') return false;
  const size_t length = std::strlen(name);
  for (const char* at = list; (at = std::strstr(at, name)) != nullptr; at += length) {
    // Testing at == list first keeps at[-1] from reading before the string.
    const bool starts = at == list || at[-1] == ' ';
    const bool ends = at[length] == '\0' || at[length] == ' ';
    if (starts && ends) return true;
  }
  return false;
}
