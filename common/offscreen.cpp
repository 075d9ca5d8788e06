#include "common/offscreen.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>

#include <vector>

namespace {

struct OffscreenState {
  OSMesaContext Context;        // null while none is made
  std::vector<uint8_t> Pixels;  // the colour buffer Mesa draws into, bottom row first
  int Width, Height;            // size of Pixels in texels
  // GL 3.2 sync entry points of the context (OSMesa exports them only by lookup); null
  // when the GL has none.
  PFNGLFENCESYNCPROC FenceSync;
  PFNGLCLIENTWAITSYNCPROC ClientWaitSync;
  PFNGLDELETESYNCPROC DeleteSync;
  // Fences after the last two ended frames, older first; null where none is queued.
  GLsync Queued[2];
};
OffscreenState Offscreen = {};

void ForgetQueuedFrames() {
  for (GLsync& fence : Offscreen.Queued) {
    if (fence != nullptr) Offscreen.DeleteSync(fence);
    fence = nullptr;
  }
}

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
  Offscreen.FenceSync = reinterpret_cast<PFNGLFENCESYNCPROC>(OSMesaGetProcAddress("glFenceSync"));
  Offscreen.ClientWaitSync = reinterpret_cast<PFNGLCLIENTWAITSYNCPROC>(OSMesaGetProcAddress("glClientWaitSync"));
  Offscreen.DeleteSync = reinterpret_cast<PFNGLDELETESYNCPROC>(OSMesaGetProcAddress("glDeleteSync"));
  if (Offscreen.FenceSync == nullptr || Offscreen.ClientWaitSync == nullptr || Offscreen.DeleteSync == nullptr)
    Offscreen.FenceSync = nullptr;
  return true;
}

void DestroyOffscreen() {
  if (Offscreen.Context == nullptr) return;
  ForgetQueuedFrames();
  OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
  OSMesaDestroyContext(Offscreen.Context);
  Offscreen = OffscreenState{};
}

void EndOffscreenFrame() {
  if (Offscreen.Context == nullptr) return;
  if (Offscreen.FenceSync == nullptr) {
    FinishOffscreen();
    return;
  }
  // Making the fence hands this frame to the rasteriser. Waiting for the frame two
  // back, not the last one, keeps the rasteriser busy while this thread sets up the
  // next frame (at 320 x 240 a wait for the last one costs a sixth more time). The
  // wait has no time limit: that frame is handed over and will finish.
  GLsync frame = Offscreen.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  GLsync oldest = Offscreen.Queued[0];
  const bool waited = oldest == nullptr || Offscreen.ClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT,
                                                                    GL_TIMEOUT_IGNORED) != GL_WAIT_FAILED;
  if (oldest != nullptr) Offscreen.DeleteSync(oldest);
  Offscreen.Queued[0] = Offscreen.Queued[1];
  Offscreen.Queued[1] = frame;
  // No fence or a failed wait: nothing bounds the queue but waiting for everything.
  if (frame == nullptr || !waited) FinishOffscreen();
}

const uint8_t* FinishOffscreen() {
  glFinish();
  ForgetQueuedFrames();
  return Offscreen.Pixels.data();
}

int OffscreenWidth() { return Offscreen.Width; }
int OffscreenHeight() { return Offscreen.Height; }
