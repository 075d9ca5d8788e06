/*
 * Turns monitor rectangles into viewports: LayOutScenes clips each to the window, flips it to
 * bottom-up rows and drops repeats, and falls back to WholeWindow when no real split results.
 * PerMonitorFromStored decodes the stored choice between the two.
 */
#include "host/monitor_layout.h"

#include <algorithm>

namespace {
// 64-bit sums and differences: screen coordinates come from the platform unchecked.
int32_t Clamp32(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }
// An inverted pair of edges gives 0, not a negative size.
int32_t Span(int64_t from, int64_t to) { return Clamp32(std::max<int64_t>(to - from, 0)); }

SceneLayout WholeWindow(ScreenRect window) {
  SceneLayout layout = {};
  layout.Whole = true;
  layout.Count = 1;
  layout.Viewports[0] = {0, 0, Span(window.Left, window.Right), Span(window.Top, window.Bottom)};
  return layout;
}

bool SameViewport(const SceneViewport& a, const SceneViewport& b) {
  return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height;
}
}  // namespace

SceneLayout LayOutScenes(const ScreenRect* monitors, int count, ScreenRect window, bool perMonitor) {
  const SceneLayout whole = WholeWindow(window);
  if (!perMonitor || monitors == nullptr) return whole;
  // With a window from 0 to 1080, a monitor from 0 to 600 gets Y = 1080 - 600 = 480.
  const int64_t windowHeight = whole.Viewports[0].Height;
  SceneLayout layout = {};
  // Monitors left over once MaxSceneViewports are filled get no viewport, which keeps the writes
  // inside the array.
  for (int i = 0; i < count && layout.Count < MaxSceneViewports; ++i) {
    const int64_t left = std::max<int64_t>(monitors[i].Left, window.Left);
    const int64_t top = std::max<int64_t>(monitors[i].Top, window.Top);
    const int64_t right = std::min<int64_t>(monitors[i].Right, window.Right);
    const int64_t bottom = std::min<int64_t>(monitors[i].Bottom, window.Bottom);
    if (right <= left || bottom <= top) continue;
    // GL counts rows from the window's bottom edge.
    const SceneViewport viewport = {Clamp32(left - window.Left), Clamp32(windowHeight - (bottom - window.Top)),
                                    Span(left, right), Span(top, bottom)};
    // Compared after clipping, so monitors that differ only outside the window count as repeats.
    if (std::any_of(layout.Viewports, layout.Viewports + layout.Count,
                    [&](const SceneViewport& seen) { return SameViewport(seen, viewport); }))
      continue;
    layout.Viewports[layout.Count++] = viewport;
  }
  // A single viewport smaller than the window is kept, with Whole false.
  if (layout.Count == 0 || (layout.Count == 1 && SameViewport(layout.Viewports[0], whole.Viewports[0]))) return whole;
  return layout;
}

bool PerMonitorFromStored(bool read, uint32_t stored) { return !read || stored != 0; }
