#include "host/wayland/wayland_display.h"

#include <poll.h>
#include <unistd.h>
#include <time.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/escape_controls.h"
#include "host/cursor_rule.h"
#include "host/linux/linux_run.h"
#include "host/wayland/wayland_buffers.h"
#include "host/wayland/wayland_input.h"
#include "host/wayland/wayland_outputs.h"
#include "host/wayland/wayland_rules.h"

namespace {
struct WaylandModule {
  wl_display* Display = nullptr;                 // the connection; null until connected
  bool Lost = false;                             // the connection is unusable
  std::string EndLine;                           // the one line of a failure or close
  std::string LibraryLine;                       // libwayland's last log line, kept off stderr
};
WaylandModule Wl;

bool Fail(std::string* error, const std::string& step) {
  *error = "quillomarent: " + step;
  return false;
}

void NoteLost() {
  if (Wl.Lost) return;
  Wl.Lost = true;
  const wl_interface* where = nullptr;
  uint32_t id = 0;
  const bool protocol = wl_display_get_error(Wl.Display) == EPROTO;
  const uint32_t code = protocol ? wl_display_get_protocol_error(Wl.Display, &where, &id) : 0;
  // The library logged the compositor's own words for a protocol error ("wl_surface@5:
  // error 2: ...").
  Wl.EndLine = ConnectionLostLine(protocol, code, where != nullptr ? where->name : nullptr, Wl.LibraryLine);
}

// How long the compositor may take to answer one round trip while the saver starts: a
// socket that accepts and never answers would otherwise hold it for ever.
constexpr int AnswerSeconds = 5;

void OnSynced(void* data, wl_callback* callback, uint32_t) {
  *static_cast<bool*>(data) = true;
  wl_callback_destroy(callback);
}
const wl_callback_listener SyncListener = {OnSynced};

// Every request so far answered within AnswerSeconds; false when the connection broke
// or the time ran out.
bool RoundTrip(std::string* error, const char* step) {
  bool synced = false;
  wl_callback* sync = wl_display_sync(Wl.Display);
  if (sync == nullptr) {
    NoteLost();
    return Fail(error, std::string(step) + ": " + Wl.EndLine.substr(std::strlen("quillomarent: ")));
  }
  wl_callback_add_listener(sync, &SyncListener, &synced);
  const int64_t end = MonotonicMicroseconds() / 1000 + AnswerSeconds * 1000;
  while (!synced && !Wl.Lost) {
    if (wl_display_dispatch_pending(Wl.Display) < 0) break;
    if (synced) break;
    if (wl_display_prepare_read(Wl.Display) != 0) continue;
    const int flushed = wl_display_flush(Wl.Display);
    if (flushed < 0 && errno != EAGAIN) {
      wl_display_cancel_read(Wl.Display);
      break;
    }
    const int64_t left = end - MonotonicMicroseconds() / 1000;
    pollfd fd = {wl_display_get_fd(Wl.Display), short(POLLIN | (flushed < 0 ? POLLOUT : 0)), 0};
    const int ready = left > 0 ? poll(&fd, 1, int(left)) : 0;
    if (ready <= 0) {
      wl_display_cancel_read(Wl.Display);
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) {
        // The callback stays with the connection, which is closed unanswered.
        char line[200];
        std::snprintf(line, sizeof line, "%s: the Wayland compositor did not answer within %d seconds", step,
                      AnswerSeconds);
        return Fail(error, line);
      }
      break;
    }
    if (!(fd.revents & (POLLIN | POLLERR | POLLHUP))) {
      wl_display_cancel_read(Wl.Display);
      continue;
    }
    if (wl_display_read_events(Wl.Display) < 0) break;
  }
  if (synced) return true;
  NoteLost();
  return Fail(error, std::string(step) + ": " + Wl.EndLine.substr(std::strlen("quillomarent: ")));
}

// libwayland's own lines (a missing XDG_RUNTIME_DIR, a protocol error) would come
// beside ours; the saver tells each failure in its one line instead, a protocol error's
// with the library's words in it.
void KeepLibraryLine(const char* format, va_list args) {
  char line[512];
  std::vsnprintf(line, sizeof line, format, args);
  Wl.LibraryLine = line;
}
}  // namespace

bool OpenWaylandDisplay(std::string* error) {
  wl_log_set_handler_client(KeepLibraryLine);
  const char* name = std::getenv("WAYLAND_DISPLAY");
  const char* socket = std::getenv("WAYLAND_SOCKET");
  if ((name == nullptr || *name == '\0') && (socket == nullptr || *socket == '\0'))
    return Fail(error, "WAYLAND_DISPLAY is not set: no Wayland compositor to run on");
  errno = 0;
  Wl.Display = wl_display_connect(nullptr);
  if (Wl.Display == nullptr) {
    const int why = errno;
    if (socket != nullptr && *socket != '\0')
      return Fail(error, "cannot use the Wayland connection WAYLAND_SOCKET='" + EscapeControls(socket) +
                             "': " + std::strerror(why != 0 ? why : EBADF));
    *error = ConnectFailureLine(name, std::getenv("XDG_RUNTIME_DIR"), std::strerror(why != 0 ? why : ENOENT));
    return false;
  }
  ListenToWaylandRegistry(Wl.Display);
  if (!RoundTrip(error, "reading the compositor's globals")) return false;
  const WaylandGlobals& bound = WaylandBound();
  if (bound.Compositor == nullptr) return Fail(error, "the compositor offers no wl_compositor of version 3 or later");
  if (bound.LayerShell == nullptr && bound.WmBase == nullptr)
    return Fail(error, "the compositor offers neither zwlr_layer_shell_v1 nor xdg_wm_base");
  if (!OpenWaylandEgl(Wl.Display, error)) return false;
  // The outputs' descriptions, then the first configure of each surface.
  return RoundTrip(error, "reading the outputs") && RoundTrip(error, "placing the surfaces");
}

namespace {
// Reads what the socket holds without waiting; false when the connection broke.
bool ReadWithoutWaiting() {
  while (wl_display_prepare_read(Wl.Display) != 0)
    if (wl_display_dispatch_pending(Wl.Display) < 0) return false;
  const int flushed = wl_display_flush(Wl.Display);
  if (flushed < 0 && errno != EAGAIN && errno != EPIPE) {
    wl_display_cancel_read(Wl.Display);
    return false;
  }
  pollfd fd = {wl_display_get_fd(Wl.Display), POLLIN, 0};
  if (poll(&fd, 1, 0) > 0 && (fd.revents & (POLLIN | POLLERR | POLLHUP))) return wl_display_read_events(Wl.Display) >= 0;
  wl_display_cancel_read(Wl.Display);
  return true;
}
}  // namespace

bool PollWaylandDisplay(int* code) {
  if (!Wl.Lost && (!ReadWithoutWaiting() || wl_display_dispatch_pending(Wl.Display) < 0)) NoteLost();
  if (Wl.Lost) {
    *code = 1;
    return false;
  }
  if (WaylandInputEnded()) {
    *code = 0;
    return false;
  }
  if (WaylandSurfacesClosed()) {
    Wl.EndLine = "quillomarent: the compositor closed the saver's surfaces";
    *code = 0;
    return false;
  }
  return true;
}
void WaitWaylandDisplay(int64_t until) {
  if (Wl.Lost) return;
  while (wl_display_prepare_read(Wl.Display) != 0) {
    if (wl_display_dispatch_pending(Wl.Display) < 0) {
      NoteLost();
      return;
    }
  }
  // A full socket takes the rest of the requests once it drains: wait for that too.
  const int flushed = wl_display_flush(Wl.Display);
  if (flushed < 0 && errno != EAGAIN) {
    wl_display_cancel_read(Wl.Display);
    NoteLost();
    return;
  }
  const short got =
      WaitForDisplay(wl_display_get_fd(Wl.Display), short(POLLIN | (flushed < 0 ? POLLOUT : 0)), until);
  if (got & (POLLIN | POLLERR | POLLHUP)) {
    if (wl_display_read_events(Wl.Display) < 0) NoteLost();
  } else {
    wl_display_cancel_read(Wl.Display);
  }
}

int WaylandSurfaceCount() { return WaylandOutputCount(); }

LoopSurface WaylandSurfaceState(int index) {
  const OutputSlot& o = *WaylandOutput(index);
  const bool live = o.Surface != nullptr && o.Configured;
  return {live && o.Frame == nullptr, live && o.Frame != nullptr, o.FrameAskedAt, o.NeedsDraw ? -1 : o.ShownStep};
}

bool MakeWaylandSurfaceCurrent(int index, SceneViews* views) {
  return MakeSurfaceBufferCurrent(WaylandOutput(index), views, &Wl.EndLine);
}

bool PresentWaylandSurface(int index, int64_t step, int64_t now) {
  std::string line;
  if (SwapSurfaceBuffer(WaylandOutput(index), step, now, &line)) return true;
  // A connection that broke under the swap shows as that, not as an EGL fault.
  if (wl_display_get_error(Wl.Display) != 0) {
    NoteLost();
    return false;
  }
  Wl.EndLine = line;
  return false;
}

const std::string& WaylandEndLine() { return Wl.EndLine; }

void CloseWaylandDisplay() {
  if (Wl.Display == nullptr) {
    Wl = WaylandModule();
    return;
  }
  ReleaseWaylandOutputs();
  CloseWaylandEgl();
  ReleaseWaylandSeats();
  ReleaseWaylandGlobals();
  // The destroy requests reach a living compositor before the socket closes.
  if (!Wl.Lost) wl_display_flush(Wl.Display);
  wl_display_disconnect(Wl.Display);
  Wl = WaylandModule();
}
