#include "host/win32/single_instance.h"

namespace {
// ASCII letters only, as window class names are compared.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool SameClassName(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (Lower(*a) != Lower(*b)) return false;
  return *a == *b;
}
}  // namespace

bool CanHostPreview(const char* className) {
  if (className == nullptr) return false;
  return !SameClassName(className, "#32769") && !SameClassName(className, "WindowsScreenSaverClass");
}
