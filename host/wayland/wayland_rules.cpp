/*
 * Turns what the compositor and the driver report into decisions, using nothing but the arguments
 * given, so no call depends on an earlier one. A surface's size goes through DevicePixels into
 * PlanSurfaceBuffer, which either plans the buffer itself or hands over to PlanWaylandBuffer at
 * the whole scale. Both test sizes with Fits and shrink by whole factors with DivideUp. The rest
 * picks an EGL config and words the connection failures, whose text follows the same path rule as
 * WaylandSocketPath.
 */
#include "host/wayland/wayland_rules.h"

#include <cstdio>

#include "common/escape_controls.h"
#include "host/viewport_bound.h"

int ChooseEightBitConfig(const EglConfigBits* configs, int count) {
  int withAlpha = -1;
  for (int i = 0; i < count; ++i) {
    const EglConfigBits& c = configs[i];
    if (c.Red != 8 || c.Green != 8 || c.Blue != 8) continue;
    if (c.Alpha == 0) return i;
    // Only remembered, as a later config without alpha still wins: 10/10/10/2, 8/8/8/8, 8/8/8/0
    // gives index 2.
    if (c.Alpha == 8 && withAlpha < 0) withAlpha = i;
  }
  return withAlpha;
}

namespace {
// GL refuses a side past its largest viewport even when the area is small.
bool Fits(int64_t width, int64_t height) {
  // The sides are tested first, so the product is taken only of sides up to MaxSceneSide and
  // cannot overflow.
  return width <= MaxSceneSide && height <= MaxSceneSide && width * height <= MaxBufferPixels;
}
// Rounds up, so a side of at least 1 never becomes 0; the sum is 64-bit because value + by - 1 can
// pass INT32_MAX.
int32_t DivideUp(int32_t value, int32_t by) { return int32_t((int64_t(value) + by - 1) / by); }
}  // namespace

BufferPlan PlanWaylandBuffer(int32_t width, int32_t height, int32_t scale, bool viewporter) {
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  if (scale < 1) scale = 1;
  const int64_t fullWidth = int64_t(width) * scale, fullHeight = int64_t(height) * scale;
  // Output pixels past int32_t are no output a compositor can describe; clamp before the
  // box is bounded.
  const int32_t outWidth = int32_t(fullWidth > INT32_MAX ? INT32_MAX : fullWidth);
  const int32_t outHeight = int32_t(fullHeight > INT32_MAX ? INT32_MAX : fullHeight);
  const SceneViewport box = BoundViewport(outWidth, outHeight, MaxSceneSide, MaxSceneSide);

  BufferPlan plan = {outWidth, outHeight, scale, false, box};
  if (Fits(fullWidth, fullHeight)) return plan;
  // The full scale has just failed, so the search starts one below it. At scale 1 there is nothing
  // lower, and scaleFits comes out false.
  int32_t bufferScale = scale > 1 ? scale - 1 : 1;
  while (bufferScale > 1 && !Fits(int64_t(width) * bufferScale, int64_t(height) * bufferScale)) --bufferScale;
  const bool scaleFits = Fits(int64_t(width) * bufferScale, int64_t(height) * bufferScale);
  // A viewporter takes the division even where a lower buffer scale would fit: 3840 x 2160 units
  // at scale 3 become 5760 x 3240 pixels, against 3840 x 2160 at buffer scale 1 without it.
  if (viewporter || !scaleFits) {
    // Factor 1 was refused above. A 10000 x 10000 output still has 25 million pixels at factor 2,
    // so it gets 3334 x 3334 at factor 3.
    int32_t factor = 2;
    while (!Fits(DivideUp(outWidth, factor), DivideUp(outHeight, factor))) ++factor;
    plan.Width = DivideUp(outWidth, factor);
    plan.Height = DivideUp(outHeight, factor);
    plan.BufferScale = 1;
    plan.Viewport = viewporter;
    plan.Scene = viewporter ? SceneViewport{box.X / factor, box.Y / factor, DivideUp(box.Width, factor),
                                            DivideUp(box.Height, factor)}
                            : SceneViewport{0, 0, plan.Width, plan.Height};
    return plan;
  }
  // Cannot overflow: bufferScale passed Fits, so both sides are at most MaxSceneSide.
  plan.Width = width * bufferScale;
  plan.Height = height * bufferScale;
  plan.BufferScale = bufferScale;
  // The box is in output pixels, so it shrinks by bufferScale / scale: 16384 wide at scale 2
  // becomes 8192 at buffer scale 1. The product is taken before the division, in 64 bits, to keep
  // the fraction.
  plan.Scene = {int32_t(int64_t(box.X) * bufferScale / scale), int32_t(int64_t(box.Y) * bufferScale / scale),
                int32_t(int64_t(box.Width) * bufferScale / scale), int32_t(int64_t(box.Height) * bufferScale / scale)};
  return plan;
}

void TurnedMode(int32_t modeWidth, int32_t modeHeight, int32_t transform, int32_t* width, int32_t* height) {
  // The odd transforms are the quarter turns; a negative value counts as not turned.
  const bool quarter = transform >= 0 && (transform & 1) != 0;
  *width = quarter ? modeHeight : modeWidth;
  *height = quarter ? modeWidth : modeHeight;
}

namespace {
// value * by / per, rounded half away from zero; value and by at least 0, per above 0.
int32_t ScaleRounded(int32_t value, int64_t by, int64_t per) {
  // Doubling both sides adds the half in whole numbers: 1707 at 180 / 120 is 2560.5 and gives
  // 2561.
  const int64_t scaled = (2 * int64_t(value) * by + per) / (2 * per);
  return int32_t(scaled > INT32_MAX ? INT32_MAX : scaled);
}
}  // namespace

void DevicePixels(int32_t width, int32_t height, const OutputScale& output, int32_t* pixelWidth, int32_t* pixelHeight) {
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  if (output.Preferred120 > 0) {
    *pixelWidth = ScaleRounded(width, output.Preferred120, 120);
    *pixelHeight = ScaleRounded(height, output.Preferred120, 120);
  } else if (output.ModeWidth > 0 && output.ModeHeight > 0 && width == output.LogicalWidth &&
             height == output.LogicalHeight) {
    *pixelWidth = output.ModeWidth;
    *pixelHeight = output.ModeHeight;
  } else {
    const int32_t scale = output.Scale < 1 ? 1 : output.Scale;
    *pixelWidth = ScaleRounded(width, scale, 1);
    *pixelHeight = ScaleRounded(height, scale, 1);
  }
  // Rounding can reach 0, as for 1 unit at a preferred scale of 59 / 120, and a buffer needs at
  // least one pixel.
  if (*pixelWidth < 1) *pixelWidth = 1;
  if (*pixelHeight < 1) *pixelHeight = 1;
}

BufferPlan PlanSurfaceBuffer(int32_t width, int32_t height, const OutputScale& output, bool viewporter) {
  const int32_t scale = output.Scale < 1 ? 1 : output.Scale;
  int32_t pixelWidth = 0, pixelHeight = 0;
  DevicePixels(width, height, output, &pixelWidth, &pixelHeight);
  // Compared in 64 bits, with the same floor of 1 that DevicePixels applies. A 1280 x 720 surface
  // with scale 2 and preferred 180 covers 1920 x 1080, not 2560 x 1440, so it is not whole.
  const bool whole = int64_t(pixelWidth) == int64_t(width < 1 ? 1 : width) * scale &&
                     int64_t(pixelHeight) == int64_t(height < 1 ? 1 : height) * scale;
  if (whole || !viewporter) return PlanWaylandBuffer(width, height, scale, viewporter);
  const SceneViewport box = BoundViewport(pixelWidth, pixelHeight, MaxSceneSide, MaxSceneSide);
  if (Fits(pixelWidth, pixelHeight))
    return BufferPlan{.Width = pixelWidth, .Height = pixelHeight, .BufferScale = 1, .Viewport = true, .Scene = box};
  int32_t factor = 2;
  while (!Fits(DivideUp(pixelWidth, factor), DivideUp(pixelHeight, factor))) ++factor;
  return BufferPlan{.Width = DivideUp(pixelWidth, factor),
                    .Height = DivideUp(pixelHeight, factor),
                    .BufferScale = 1,
                    .Viewport = true,
                    .Scene = SceneViewport{box.X / factor, box.Y / factor, DivideUp(box.Width, factor),
                                           DivideUp(box.Height, factor)}};
}

std::string WaylandSocketPath(const char* display, const char* runtimeDir) {
  const std::string name = display != nullptr && *display != '\0' ? display : "wayland-0";
  if (name[0] == '/') return name;
  // An empty dir fails the second test too, as its first character is the terminator.
  if (runtimeDir == nullptr || runtimeDir[0] != '/') return "";
  std::string dir = runtimeDir;
  if (dir.back() != '/') dir += '/';
  return dir + name;
}

std::string ConnectFailureLine(const char* display, const char* runtimeDir, const std::string& reason) {
  const std::string path = WaylandSocketPath(display, runtimeDir);
  // The path is empty only for a relative name without an absolute runtime dir, so past the unset
  // case the dir must be a relative one.
  if (path.empty()) {
    if (runtimeDir == nullptr || *runtimeDir == '\0')
      return "quillomarent: XDG_RUNTIME_DIR is not set: no folder to find the Wayland display '" +
             EscapeControls(display != nullptr ? display : "") + "' in";
    return "quillomarent: XDG_RUNTIME_DIR '" + EscapeControls(runtimeDir) +
           "' is not an absolute path: no folder to find the Wayland display in";
  }
  return "quillomarent: cannot connect to the Wayland display at " + EscapeControls(path) + ": " + reason;
}

std::string ConnectionLostLine(bool protocolError, uint32_t code, const char* interface, std::string libraryLine) {
  if (!protocolError) return "quillomarent: lost the connection to the Wayland compositor";
  std::string line = "quillomarent: the compositor refused a request: protocol error " + std::to_string(code) + " on " +
                     (interface != nullptr ? interface : "an unknown object");
  while (!libraryLine.empty() && (libraryLine.back() == '\n' || libraryLine.back() == ' ')) libraryLine.pop_back();
  // Tested after the trim, so a line of nothing but blanks adds no empty brackets.
  if (!libraryLine.empty()) line += " (" + EscapeControls(libraryLine) + ")";
  return line;
}
