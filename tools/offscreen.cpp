#include "tools/offscreen.h"

#include <GL/osmesa.h>

#include <vector>

namespace {

struct OffscreenState {
  OSMesaContext Context;        // null while none is made
  std::vector<uint8_t> Pixels;  // the colour buffer Mesa draws into, bottom row first
  int Width, Height;            // size of Pixels in texels
};
OffscreenState Offscreen = {nullptr, {}, 0, 0};

}  // namespace

bool CreateOffscreen(int width, int height, std::string* error) {
  DestroyOffscreen();
  if (width < 1 || height < 1 || width > 8192 || height > 8192) {
    *error = "offscreen size must be 1..8192 on each side";
    return false;
  }
  // Depth 16, no stencil or accumulation: what the saver asks of the platform.
  OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 16, 0, 0, nullptr);
  if (context == nullptr) {
    *error = "Mesa cannot make an offscreen OpenGL context (OSMesaCreateContextExt failed)";
    return false;
  }
  Offscreen.Pixels.assign(size_t(width) * size_t(height) * 4, 0);
  if (!OSMesaMakeCurrent(context, Offscreen.Pixels.data(), GL_UNSIGNED_BYTE, width, height)) {
    OSMesaDestroyContext(context);
    Offscreen.Pixels.clear();
    *error = "Mesa cannot make the offscreen OpenGL context current (OSMesaMakeCurrent failed)";
    return false;
  }
  Offscreen.Context = context;
  Offscreen.Width = width;
  Offscreen.Height = height;
  return true;
}

void DestroyOffscreen() {
  if (Offscreen.Context == nullptr) return;
  OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
  OSMesaDestroyContext(Offscreen.Context);
  Offscreen = OffscreenState{nullptr, {}, 0, 0};
}

const uint8_t* FinishOffscreen() {
  glFinish();
  return Offscreen.Pixels.data();
}

int OffscreenWidth() { return Offscreen.Width; }
int OffscreenHeight() { return Offscreen.Height; }
