// The Wayland saver's window-free decisions: the config it draws with, the buffer each
// output gets, and the lines for a failed connection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/wayland/wayland_rules.h"

namespace {

// The result is an index into the list, or -1 when nothing fits. Eight bits a colour without alpha
// wins wherever it stands, then eight bits with eight of alpha; among equals the first is taken.
TEST(EightBitConfig, TableOfConfigLists) {
  // Bits of red, green, blue and alpha. `odd` has the right colours but 4 bits of alpha, and must
  // be refused like the 10-bit and 16-bit kinds.
  const EglConfigBits xrgb10 = {10, 10, 10, 0}, argb10 = {10, 10, 10, 2}, xrgb8 = {8, 8, 8, 0},
                      argb8 = {8, 8, 8, 8}, rgb565 = {5, 6, 5, 0}, odd = {8, 8, 8, 4};
  const struct {
    const char* What;
    std::vector<EglConfigBits> Configs;
    int Want;
  } cases[] = {
      {"10-bit listed first, as Mesa lists them", {xrgb10, argb10, argb8, xrgb8}, 3},
      {"only 8-bit with alpha beside 10-bit ones", {xrgb10, argb10, argb8}, 2},
      {"both 8-bit kinds, alpha first", {argb8, xrgb8}, 1},
      {"both 8-bit kinds, no alpha first", {xrgb8, argb8}, 0},
      {"the first of two without alpha", {rgb565, xrgb8, xrgb8}, 1},
      {"only 10-bit", {xrgb10, argb10}, -1},
      {"16-bit colour and an odd alpha", {rgb565, odd}, -1},
      {"none at all", {}, -1},
  };
  // For the empty list data() may be null, so the count of 0 must keep the function from reading
  // it.
  for (const auto& c : cases)
    EXPECT_EQ(c.Want, ChooseEightBitConfig(c.Configs.data(), int(c.Configs.size()))) << c.What;
}

// Turns a plan into one line, so that a single comparison covers its fields and a failure prints
// both plans whole. " viewport" appears just when the flag is set, as in "3840x2160 scale 1
// viewport scene 0,0 3840x2160".
std::string Text(const BufferPlan& p) {
  return std::to_string(p.Width) + "x" + std::to_string(p.Height) + " scale " + std::to_string(p.BufferScale) +
         (p.Viewport ? " viewport" : "") + " scene " + std::to_string(p.Scene.X) + "," + std::to_string(p.Scene.Y) +
         " " + std::to_string(p.Scene.Width) + "x" + std::to_string(p.Scene.Height);
}

// The wanted buffer is the size times the scale. Past 4096 x 4096 = 16777216 pixels, or past 16384
// on a side, it is divided by a whole number, rounding up: 4097 x 4096 becomes 2049 x 2048. The
// divisor need not be a power of two: 24000 / 5 = 4800 is still too large, 24000 / 6 = 4000 fits.
TEST(BufferPlan, TableOfOutputs) {
  // The scene spans at most 16384 output pixels a side and is divided along with the buffer. At
  // 32767 the divisor is 8, giving a scene of 2048. Its offset of 1023 agrees with centring before
  // dividing: (32767 - 16384) / 2 = 8191, and 8191 / 8 = 1023, whereas centring within the buffer
  // would give 1024.
  const struct {
    int32_t Width, Height, Scale;
    // Without it the buffer cannot be stretched by a viewport, so the scale is lowered first: 2000
    // at scale 4 would be 8000 a side, at 3 it is 6000, and at 2 the 4000 fits. At scale 1 there
    // is nothing left to lower, and the buffer shrinks without the viewport mark.
    bool Viewporter;
    const char* Want;
  } cases[] = {
      // Ordinary outputs: the output's pixels, the whole buffer drawn.
      {1920, 1080, 1, true, "1920x1080 scale 1 scene 0,0 1920x1080"},
      {640, 360, 2, true, "1280x720 scale 2 scene 0,0 1280x720"},
      {4096, 4096, 1, false, "4096x4096 scale 1 scene 0,0 4096x4096"},  // exactly the most pixels
      {0, -3, 0, true, "1x1 scale 1 scene 0,0 1x1"},                    // no size yet, no scale
      // Larger: halved, quartered ... and stretched, the whole output still drawn.
      {4097, 4096, 1, true, "2049x2048 scale 1 viewport scene 0,0 2049x2048"},
      {7680, 4320, 1, true, "3840x2160 scale 1 viewport scene 0,0 3840x2160"},
      {16384, 16384, 1, true, "4096x4096 scale 1 viewport scene 0,0 4096x4096"},
      {8192, 8192, 2, true, "4096x4096 scale 1 viewport scene 0,0 4096x4096"},
      // Past the scene's bound: the box centred in the buffer, black around it.
      {24000, 24000, 1, true, "4000x4000 scale 1 viewport scene 634,634 2731x2731"},
      {32767, 32767, 1, true, "4096x4096 scale 1 viewport scene 1023,1023 2048x2048"},
      {32767, 600, 1, true, "16384x300 scale 1 viewport scene 4095,0 8192x300"},
      {32767, 1, 1, true, "16384x1 scale 1 viewport scene 4095,0 8192x1"},  // few pixels, too wide for GL
      // No viewporter: a lower buffer scale where the output has one, else a buffer
      // smaller than the surface, drawn whole.
      {4000, 4000, 2, false, "4000x4000 scale 1 scene 0,0 4000x4000"},
      {2000, 2000, 4, false, "4000x4000 scale 2 scene 0,0 4000x4000"},
      {24000, 24000, 1, false, "4000x4000 scale 1 scene 0,0 4000x4000"},
      {8192, 8192, 1, false, "4096x4096 scale 1 scene 0,0 4096x4096"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.Want, Text(PlanWaylandBuffer(c.Width, c.Height, c.Scale, c.Viewporter)))
        << c.Width << " x " << c.Height << " at scale " << c.Scale << (c.Viewporter ? " with" : " without")
        << " the viewporter";
}

// The whole scale of an output may be a rounded-up one, as 2 is for 1.5, so the plan looks for a
// better value: the preferred scale where there is one, else the mode over the logical size. A
// fractional result needs the viewporter; without it, 1280 x 720 is drawn at the whole scale 2 as
// 2560 x 1440.
TEST(SurfaceBuffer, TableOfScales) {
  // scale, preferred in 120ths, the turned mode, the logical size
  const OutputScale whole1 = {1, 0, 1920, 1080, 1920, 1080}, whole2 = {2, 0, 1280, 720, 640, 360},
                    swayHalf = {2, 0, 1920, 1080, 1280, 720}, kwinHalf = {2, 180, 1920, 1080, 1280, 720},
                    kwin1 = {1, 120, 1920, 1080, 1920, 1080}, kwin2 = {2, 240, 1280, 720, 640, 360},
                    turnedHalf = {2, 0, 1080, 1920, 720, 1280}, unknown = {2, 0, 0, 0, 0, 0},
                    noLogical = {2, 0, 1920, 1080, 0, 0}, odd = {2, 150, 0, 0, 0, 0},
                    hugeHalf = {2, 180, 12288, 6912, 8192, 4608}, layoutInPixels = {2, 0, 1920, 1080, 1920, 1080};
  // At 1.25 a surface of 1001 x 3 gives 1251.25 x 3.75, hence 1251 x 4. The huge one wants 12288 x
  // 6912; half of that still has over 21 million pixels, so it is divided by 3 to 4096 x 2304.
  const struct {
    const char* What;
    // The surface's size, which must equal the logical size before mode over logical size is used.
    // With a 960 x 540 surface and a logical size of 1920 x 1080 that ratio would say 1, and the
    // whole scale 2 is kept.
    int32_t Width, Height;
    OutputScale Output;
    bool Viewporter;
    const char* Want;
  } cases[] = {
      // Whole scales keep the buffer scale.
      {"scale 1", 1920, 1080, whole1, true, "1920x1080 scale 1 scene 0,0 1920x1080"},
      {"scale 2", 640, 360, whole2, true, "1280x720 scale 2 scene 0,0 1280x720"},
      {"a preferred 1", 1920, 1080, kwin1, true, "1920x1080 scale 1 scene 0,0 1920x1080"},
      {"a preferred 2", 640, 360, kwin2, true, "1280x720 scale 2 scene 0,0 1280x720"},
      {"nothing known but the scale", 640, 360, unknown, true, "1280x720 scale 2 scene 0,0 1280x720"},
      {"no logical size", 960, 540, noLogical, true, "1920x1080 scale 2 scene 0,0 1920x1080"},
      // 150 %: the device pixels, stretched over the surface.
      {"sway at 1.5: mode over logical size", 1280, 720, swayHalf, true, "1920x1080 scale 1 viewport scene 0,0 1920x1080"},
      {"KWin at 1.5: the preferred scale", 1280, 720, kwinHalf, true, "1920x1080 scale 1 viewport scene 0,0 1920x1080"},
      {"turned a quarter at 1.5", 720, 1280, turnedHalf, true, "1080x1920 scale 1 viewport scene 0,0 1080x1920"},
      {"1.25, rounded half away from zero", 1001, 3, odd, true, "1251x4 scale 1 viewport scene 0,0 1251x4"},
      {"no viewporter: the whole scale", 1280, 720, swayHalf, false, "2560x1440 scale 2 scene 0,0 2560x1440"},
      // A surface that is not the logical size: the logical size is in other units.
      {"GNOME at 2, its layout in pixels", 960, 540, layoutInPixels, true, "1920x1080 scale 2 scene 0,0 1920x1080"},
      {"a surface smaller than the output", 1000, 700, swayHalf, true, "2000x1400 scale 2 scene 0,0 2000x1400"},
      // Past the most pixels: divided, still stretched.
      {"huge at 1.5", 8192, 4608, hugeHalf, true, "4096x2304 scale 1 viewport scene 0,0 4096x2304"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.Want, Text(PlanSurfaceBuffer(c.Width, c.Height, c.Output, c.Viewporter))) << c.What;
}

// The eight values of wl_output's transform. The odd ones turn by 90 or 270 degrees, and
// mirroring, from 4 on, does not change the sizes.
TEST(TurnedMode, QuarterTurnsSwapTheSides) {
  const struct {
    int32_t Transform, Width, Height;
  } cases[] = {{0, 1920, 1080}, {1, 1080, 1920}, {2, 1920, 1080}, {3, 1080, 1920},
               {4, 1920, 1080}, {5, 1080, 1920}, {6, 1920, 1080}, {7, 1080, 1920}};
  for (const auto& c : cases) {
    // Zero fits no row, so a side left unwritten fails the check.
    int32_t w = 0, h = 0;
    TurnedMode(1920, 1080, c.Transform, &w, &h);
    EXPECT_EQ(c.Width, w) << "transform " << c.Transform;
    EXPECT_EQ(c.Height, h) << "transform " << c.Transform;
  }
}

// An absolute display path is used as it stands and needs no runtime folder. Otherwise the folder
// is checked first: null and empty both count as not set, and a relative one is named and refused.
// A slash at the folder's end is not doubled.
TEST(ConnectFailure, TableOfEnvironments) {
  const struct {
    // The system's words for the failure. They appear only when there was a path to try, so the
    // rows without a usable folder pass a mere "x".
    const char *Display, *RuntimeDir, *Reason, *Want;
  } cases[] = {
      {"wayland-9", "/run/user/7", "No such file or directory",
       "quillomarent: cannot connect to the Wayland display at /run/user/7/wayland-9: No such file or directory"},
      {"wayland-9", "/run/user/7/", "Connection refused",
       "quillomarent: cannot connect to the Wayland display at /run/user/7/wayland-9: Connection refused"},
      {nullptr, "/run/x", "Permission denied",
       "quillomarent: cannot connect to the Wayland display at /run/x/wayland-0: Permission denied"},
      {"/tmp/sock", nullptr, "Connection refused",
       "quillomarent: cannot connect to the Wayland display at /tmp/sock: Connection refused"},
      {"wayland-1", nullptr, "x",
       "quillomarent: XDG_RUNTIME_DIR is not set: no folder to find the Wayland display 'wayland-1' in"},
      {"wayland-1", "", "x",
       "quillomarent: XDG_RUNTIME_DIR is not set: no folder to find the Wayland display 'wayland-1' in"},
      {"wayland-1", "run", "x",
       "quillomarent: XDG_RUNTIME_DIR 'run' is not an absolute path: no folder to find the Wayland display in"},
      {"way\nland\x1b[2J\x7f", "/r", "No such file or directory",
       "quillomarent: cannot connect to the Wayland display at /r/way\\x0aland\\x1b[2J\\x7f: No such file or directory"},
      {"w\tx", nullptr, "x",
       "quillomarent: XDG_RUNTIME_DIR is not set: no folder to find the Wayland display 'w\\x09x' in"},
  };
  // Null pointers are replaced before printing, so rows without a display or folder can still be
  // told apart.
  for (const auto& c : cases)
    EXPECT_EQ(c.Want, ConnectFailureLine(c.Display, c.RuntimeDir, c.Reason))
        << (c.Display ? c.Display : "(null)") << " under " << (c.RuntimeDir ? c.RuntimeDir : "(null)");
}

// Without a protocol error the other arguments are left out of the line, as the row with "ignored"
// shows. With one, the library's own text follows in brackets unless it is empty.
TEST(WaylandRules, ABrokenConnectionGivesOneLineThatEscapesTheCompositorsWords) {
  const struct {
    bool Protocol;
    uint32_t Code;
    // Null when the object is not known; the line then says "an unknown object".
    const char* Interface;
    // Blanks and newlines at its end are cut, so "bad size \n" ends as "bad size". A newline
    // inside becomes \x0a, which keeps FAKE from starting a line of its own.
    const char* LibraryLine;
    const char* Want;
  } cases[] = {
      {false, 0, nullptr, "", "quillomarent: lost the connection to the Wayland compositor"},
      {false, 7, "wl_surface", "ignored", "quillomarent: lost the connection to the Wayland compositor"},
      {true, 2, "wl_surface", "", "quillomarent: the compositor refused a request: protocol error 2 on wl_surface"},
      {true, 0, nullptr, "", "quillomarent: the compositor refused a request: protocol error 0 on an unknown object"},
      {true, 2, "wl_surface", "wl_surface@5: error 2: bad size \n",
       "quillomarent: the compositor refused a request: protocol error 2 on wl_surface (wl_surface@5: error 2: bad size)"},
      {true, 1, "xdg_wm_base", "x\x1b[31m\nFAKE\n",
       "quillomarent: the compositor refused a request: protocol error 1 on xdg_wm_base (x\\x1b[31m\\x0aFAKE)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.Want, ConnectionLostLine(c.Protocol, c.Code, c.Interface, c.LibraryLine)) << c.LibraryLine;
}

}  // namespace
