/*
 * Checks how a window is divided into one viewport per monitor, and how the stored setting for
 * this is read. The rectangles going in are left, top, right and bottom edges in screen
 * coordinates; the viewports coming out are x, y, width and height from the window's bottom-left
 * corner. Describe turns a layout into text and Expected sends the wanted one through it as well,
 * so a single string comparison covers the flag, the count and the viewports in order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/monitor_layout.h"

namespace {

// Stops at Count, so entries beyond it cannot affect a comparison. Two monitors side by side read
// "per monitor (0,0 1280x720) (1280,0 1280x720)".
std::string Describe(const SceneLayout& layout) {
  std::string text = layout.Whole ? "whole" : "per monitor";
  for (int i = 0; i < layout.Count; ++i) {
    const SceneViewport& v = layout.Viewports[i];
    text += " (" + std::to_string(v.X) + "," + std::to_string(v.Y) + " " + std::to_string(v.Width) + "x" +
            std::to_string(v.Height) + ")";
  }
  return text;
}

std::string Expected(bool whole, const std::vector<SceneViewport>& viewports) {
  SceneLayout layout = {};
  layout.Whole = whole;
  layout.Count = int(viewports.size());
  // The layout has its own storage for viewports, so a case must not list more than it holds.
  for (size_t i = 0; i < viewports.size(); ++i) layout.Viewports[i] = viewports[i];
  return Describe(layout);
}

// x is the monitor's left less the window's left, and y is the window's bottom less the monitor's
// bottom. For the window -1200, -600, 1920, 1320 the primary at 0, 0, 1920, 1080 lands at x 1200
// and y 1320 - 1080 = 240.
TEST(MonitorLayout, ViewportsPerMonitorInGlWindowCoordinates) {
  struct Case {
    const char* What;
    std::vector<ScreenRect> Monitors;
    ScreenRect Window;
    bool PerMonitor;
    // Whole is the answer, PerMonitor the request. It is expected true when the request is off,
    // when no monitor leaves a usable rectangle, or when the one that is left fills the window; a
    // single monitor on part of the window gives false.
    bool Whole;
    std::vector<SceneViewport> Viewports;
  } const cases[] = {
      {"one monitor: today's frame", {{0, 0, 1280, 1024}}, {0, 0, 1280, 1024}, true, true, {{0, 0, 1280, 1024}}},
      {"no monitor reported", {}, {0, 0, 800, 600}, true, true, {{0, 0, 800, 600}}},
      {"two side by side", {{0, 0, 1280, 720}, {1280, 0, 2560, 720}}, {0, 0, 2560, 720}, true, false,
       {{0, 0, 1280, 720}, {1280, 0, 1280, 720}}},
      {"two side by side, Monitors 0", {{0, 0, 1280, 720}, {1280, 0, 2560, 720}}, {0, 0, 2560, 720}, false, true,
       {{0, 0, 2560, 720}}},
      // The window's origin is the left one's corner: x from it, and GL's rows from the
      // window's bottom, so the shorter primary sits at the top of the window's rows.
      {"a taller monitor left of the primary", {{0, 0, 1920, 1080}, {-1200, -600, 0, 1320}},
       {-1200, -600, 1920, 1320}, true, false, {{1200, 240, 1920, 1080}, {0, 0, 1200, 1920}}},
      {"one above the other", {{0, 0, 1024, 768}, {0, -768, 1024, 0}}, {0, -768, 1024, 768}, true, false,
       {{0, 0, 1024, 768}, {0, 768, 1024, 768}}},
      // A gap that no monitor covers stays outside every viewport.
      {"different sizes, bottom-aligned", {{0, 0, 1280, 1024}, {1280, 424, 2080, 1024}}, {0, 0, 2080, 1024}, true,
       false, {{0, 0, 1280, 1024}, {1280, 0, 800, 600}}},
      // Per-monitor DPI: a 150 % monitor reports its own device pixels; nothing is scaled.
      {"mixed scale, device pixels", {{0, 0, 3840, 2160}, {3840, 0, 5760, 1080}}, {0, 0, 5760, 2160}, true, false,
       {{0, 0, 3840, 2160}, {3840, 1080, 1920, 1080}}},
      {"mirrored monitors: one rectangle", {{0, 0, 1280, 720}, {0, 0, 1280, 720}}, {0, 0, 1280, 720}, true, true,
       {{0, 0, 1280, 720}}},
      {"a repeat is drawn once", {{0, 0, 640, 480}, {640, 0, 1280, 480}, {0, 0, 640, 480}}, {0, 0, 1280, 480}, true,
       false, {{0, 0, 640, 480}, {640, 0, 640, 480}}},
      {"a monitor past the window is clipped", {{0, 0, 640, 480}, {600, 0, 1400, 600}}, {0, 0, 1280, 480}, true,
       false, {{0, 0, 640, 480}, {600, 0, 680, 480}}},
      {"a monitor outside the window adds none", {{0, 0, 640, 480}, {5000, 0, 6000, 480}}, {0, 0, 640, 480}, true,
       true, {{0, 0, 640, 480}}},
      {"one monitor on part of the window keeps its own centre", {{100, 0, 740, 480}}, {0, 0, 1280, 480}, true,
       false, {{100, 0, 640, 480}}},
      {"an empty monitor rectangle adds none", {{0, 0, 0, 480}, {0, 0, 640, 480}}, {0, 0, 640, 480}, true, true,
       {{0, 0, 640, 480}}},
      {"a window of no height", {{0, 0, 640, 480}, {640, 0, 1280, 480}}, {0, 0, 1280, 0}, true, true,
       {{0, 0, 1280, 0}}},
  };
  for (const Case& c : cases) {
    // With no monitors the count is 0 and data() may be null, so the pointer must not be read
    // then.
    const SceneLayout layout = LayOutScenes(c.Monitors.data(), int(c.Monitors.size()), c.Window, c.PerMonitor);
    EXPECT_EQ(Describe(layout), Expected(c.Whole, c.Viewports)) << c.What;
  }
}

// Rectangles no platform reports, wider than 32 bits: no overflow (the sanitizer build
// runs this), and no viewport of negative size.
TEST(MonitorLayout, ExtremeCoordinatesStayInRange) {
  // The third rectangle's right edge lies left of its left edge, so it is empty and adds nothing:
  // three monitors, two viewports.
  const ScreenRect monitors[] = {{INT32_MIN, INT32_MIN, 0, 0}, {0, 0, INT32_MAX, INT32_MAX}, {INT32_MAX, 0, INT32_MIN, 5}};
  const SceneLayout layout = LayOutScenes(monitors, 3, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, true);
  EXPECT_FALSE(layout.Whole) << Describe(layout);
  EXPECT_EQ(layout.Count, 2) << Describe(layout);
  for (int i = 0; i < layout.Count; ++i) {
    // The first monitor is 0 - INT32_MIN = 2147483648 wide and high, one more than int32_t holds,
    // so its size is expected to be capped; the second measures INT32_MAX exactly.
    EXPECT_EQ(layout.Viewports[i].Width, INT32_MAX) << Describe(layout);
    EXPECT_EQ(layout.Viewports[i].Height, INT32_MAX) << Describe(layout);
  }
}

TEST(MonitorLayout, MoreMonitorsThanViewportsDrawOnTheFirstOnes) {
  std::vector<ScreenRect> monitors;
  for (int i = 0; i < MaxSceneViewports + 3; ++i) monitors.push_back({i * 100, 0, i * 100 + 100, 50});
  const SceneLayout layout =
      LayOutScenes(monitors.data(), int(monitors.size()), {0, 0, int32_t(monitors.size()) * 100, 50}, true);
  ASSERT_FALSE(layout.Whole);
  // This has to stop the test on a mismatch, because the count vouches for the index used next.
  ASSERT_EQ(layout.Count, MaxSceneViewports);
  // Monitor i starts at x = i * 100, so this value shows that the monitors were taken in order and
  // the last three dropped.
  EXPECT_EQ(layout.Viewports[MaxSceneViewports - 1].X, (MaxSceneViewports - 1) * 100);
}

TEST(MonitorLayout, StoredMonitorsValue) {
  // A value turns the feature off when it was read and is 0. After a failed read the stored 0 is
  // ignored, and 2 or all bits set count as on.
  struct Case { bool Read; uint32_t Stored; bool PerMonitor; } const cases[] = {
      {false, 0, true},  // absent or unreadable: the default
      {true, 1, true},   {true, 0, false}, {true, 2, true}, {true, 0xFFFFFFFFu, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PerMonitorFromStored(c.Read, c.Stored), c.PerMonitor) << c.Read << " " << c.Stored;
}

}  // namespace
