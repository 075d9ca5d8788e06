// The extension-string match that decides whether the Windows saver asks for a swap
// interval.
#include <gtest/gtest.h>

#include "host/gl_extensions.h"

namespace {

// The rows a plain substring search gets wrong are the longer names: the tear variant and the
// X-prefixed one both contain the wanted text. In the row with both names, the search must go on
// after the rejected first hit.
TEST(ExtensionListed, WholeNamesOnly) {
  struct Case {
    const char* What;
    const char* List;
    bool Listed;
  } const cases[] = {
      {"alone", "WGL_EXT_swap_control", true},
      {"first", "WGL_EXT_swap_control WGL_ARB_pixel_format", true},
      {"last", "WGL_ARB_pixel_format WGL_EXT_swap_control", true},
      {"between, trailing blank", "WGL_ARB_a WGL_EXT_swap_control WGL_ARB_b ", true},
      {"a longer name only", "WGL_EXT_swap_control_tear", false},
      {"a longer name, then the name", "WGL_EXT_swap_control_tear WGL_EXT_swap_control", true},
      {"a name ending in it", "XWGL_EXT_swap_control", false},
      {"empty list", "", false},
      {"null list", nullptr, false},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtensionListed(c.List, "WGL_EXT_swap_control"), c.Listed) << c.What;
  // An empty name is found at the start of any string by strstr, so it needs an answer of its own.
  EXPECT_FALSE(ExtensionListed("WGL_ARB_a", "")) << "an empty name";
}

}  // namespace
