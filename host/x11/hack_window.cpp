#include "host/x11/hack_window.h"

#include <GL/glx.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/Xatom.h>
#include <X11/extensions/Xinerama.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/escape_controls.h"
#include "host/linux/linux_run.h"
#include "host/monitor_layout.h"
#include "host/x11/absent_window.h"

namespace {
struct HackWindowModule {
  Display* Dpy = nullptr;          // the connection; null until opened
  Window Target = 0;               // the X window drawn on
  Visual* TargetVisual = nullptr;  // Target's visual, which Inner shares
  int TargetDepth = 0;             // Target's depth, which Inner shares
  bool TargetIsRoot = false;       // Target is the screen's root window, which gets no Inner
  Window Inner = 0;                // where GL draws in any other Target: a child of it no larger
                                   // than the driver allows, centred; 0 until made
  GC Fill = nullptr;               // fills what Inner leaves of Target black
  bool OwnWindow = false;          // Target was made here and is destroyed here
  Colormap OwnColormap = 0;        // the colormap made for the own window's visual
  Atom DeleteWindow = 0;           // WM_DELETE_WINDOW, for the window manager's close
  GLXWindow GlxTarget = 0;         // the GLX drawable of Target
  GLXContext Context = nullptr;    // the rendering context
  int Width = 0, Height = 0;       // Target's size as last seen
  bool Gone = false;               // an error or DestroyNotify showed that Target vanished
  bool Missing = false;            // Target did not exist when the hack first looked
  bool DaemonNamed = false;        // Target came from $XSCREENSAVER_WINDOW
  HackTarget Kind = HackTarget::OwnWindow;  // where the options sent the hack
  int LastErrorCode = 0;           // the code of the latest X error, 0 when none since reset
  int GlxErrorBase = 0;            // the first GLX error code, for GLXBadDrawable and kin
  GLint MaxViewport[2] = {0, 0};   // GL_MAX_VIEWPORT_DIMS of the context; 0 until it is current
  SceneLayout Monitors = {};        // on the root window: a view per monitor, or Whole; read at
                                    // set-up and after each change of the root's size
  xcb_connection_t* Connection = nullptr;  // Dpy's XCB connection, for the fault guard
  struct sigaction EarlierFault[2] = {};   // SIGSEGV's and SIGBUS's actions before the guard
  struct sigaction EarlierPipe = {};       // SIGPIPE's action before the connection
};
HackWindowModule Hack;

// GLX protocol error numbers (offsets from the extension's error base); libGL's headers
// do not carry them.
constexpr int GlxBadDrawable = 2, GlxBadCurrentDrawable = 11, GlxBadWindow = 12;

// X errors arrive asynchronously, after the request that caused them. The ones that
// name a vanished window end the hack cleanly instead of Xlib's default exit.
int OnXError(Display*, XErrorEvent* e) {
  Hack.LastErrorCode = e->error_code;
  const int glx = e->error_code - Hack.GlxErrorBase;
  const bool glxDrawable = Hack.GlxErrorBase != 0 && (glx == GlxBadDrawable || glx == GlxBadCurrentDrawable || glx == GlxBadWindow);
  if (e->error_code == BadWindow || e->error_code == BadDrawable || glxDrawable) Hack.Gone = true;
  return 0;
}

const char LostLine[] = "quillomarent: lost the connection to the X server\n";

// A dead connection cannot be recovered; Xlib exits after this returns anyway.
int OnXIoError(Display*) {
  std::fputs(LostLine, stderr);
  std::_Exit(1);
}

// Mesa's GLX talks to the server through XCB, past Xlib, so a server gone during one of
// its calls never reaches OnXIoError: Mesa reads the reply that never came as a null
// pointer and faults. A fault with the connection broken is that, and ends the run as a
// lost connection; any other goes back to the action before ours (the default's core
// dump, or a sanitizer's report), which the faulting instruction meets again on return.
const int GuardedFaults[2] = {SIGSEGV, SIGBUS};
void OnFault(int signal, siginfo_t*, void*) {
  if (Hack.Connection != nullptr && xcb_connection_has_error(Hack.Connection)) {
    const ssize_t written = write(STDERR_FILENO, LostLine, sizeof LostLine - 1);
    (void)written;
    _exit(1);
  }
  for (int i = 0; i < 2; ++i)
    if (GuardedFaults[i] == signal) sigaction(signal, &Hack.EarlierFault[i], nullptr);
}

void GuardFaults() {
  Hack.Connection = XGetXCBConnection(Hack.Dpy);
  struct sigaction guard = {};
  guard.sa_sigaction = OnFault;
  guard.sa_flags = SA_SIGINFO;
  sigemptyset(&guard.sa_mask);
  for (int i = 0; i < 2; ++i) sigaction(GuardedFaults[i], &guard, &Hack.EarlierFault[i]);
}

void UnguardFaults() {
  if (Hack.Connection == nullptr) return;
  for (int i = 0; i < 2; ++i) sigaction(GuardedFaults[i], &Hack.EarlierFault[i], nullptr);
  Hack.Connection = nullptr;
}

// XCB writes to the socket without MSG_NOSIGNAL: a server gone would kill the hack by
// SIGPIPE, silently, instead of failing the write. From before the connection's set-up,
// which writes too, until after XCloseDisplay's last write.
void IgnoreBrokenPipe() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &Hack.EarlierPipe);
}

void RestoreBrokenPipe() { sigaction(SIGPIPE, &Hack.EarlierPipe, nullptr); }

// Before each GLX call of the set-up: a connection already broken ends the run here, as
// Xlib would at its next request, instead of inside Mesa.
void CheckConnection() {
  if (xcb_connection_has_error(Hack.Connection)) OnXIoError(Hack.Dpy);
}

bool Fail(std::string* error, const std::string& step) {
  *error = std::string("quillomarent: ") + step;
  return false;
}

int ConfigValue(GLXFBConfig config, int attribute) {
  int value = 0;
  glXGetFBConfigAttrib(Hack.Dpy, config, attribute, &value);
  return value;
}

// The double-buffered RGBA window config of `visual`; the one with a depth buffer of at
// least 16 bits when there is one, since the core hides the bolts behind it by depth.
bool ConfigOfVisual(int screen, VisualID visual, GLXFBConfig* found) {
  int count = 0;
  CheckConnection();
  GLXFBConfig* configs = glXGetFBConfigs(Hack.Dpy, screen, &count);
  bool any = false;
  for (int i = 0; i < count; ++i) {
    GLXFBConfig c = configs[i];
    if (VisualID(ConfigValue(c, GLX_VISUAL_ID)) != visual || !ConfigValue(c, GLX_DOUBLEBUFFER) ||
        !(ConfigValue(c, GLX_RENDER_TYPE) & GLX_RGBA_BIT) || !(ConfigValue(c, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT))
      continue;
    const bool deep = ConfigValue(c, GLX_DEPTH_SIZE) >= 16;
    if (!any || deep) *found = c;
    any = true;
    if (deep) break;
  }
  if (configs != nullptr) XFree(configs);
  return any;
}

// What window managers and task bars group and name a window by: its class, and the
// process and machine that own it. _NET_WM_PID goes only with WM_CLIENT_MACHINE, which
// says what machine the pid belongs to; without a host name neither is set.
void NameOwnWindow() {
  char instance[] = "quillomarent", name[] = "Quillomarent";
  XClassHint hint = {instance, name};
  XSetClassHint(Hack.Dpy, Hack.Target, &hint);
  char host[256];
  if (gethostname(host, sizeof host) != 0) return;
  host[sizeof host - 1] = '\0';
  char* hosts[] = {host};
  XTextProperty machine;
  if (!XStringListToTextProperty(hosts, 1, &machine)) return;
  XSetWMClientMachine(Hack.Dpy, Hack.Target, &machine);
  XFree(machine.value);
  const long pid = long(getpid());  // format 32 properties are longs in Xlib's memory
  XChangeProperty(Hack.Dpy, Hack.Target, XInternAtom(Hack.Dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
}

// The size a window manager places the window at, and the command that would start it
// again (session managers read WM_COMMAND). The entry keeps argv to itself, so the
// arguments are the kernel's copy: NUL-separated, the last one NUL-terminated.
void DescribeOwnWindow() {
  XSizeHints* size = XAllocSizeHints();
  if (size != nullptr) {
    size->flags = PSize;
    size->width = Hack.Width;
    size->height = Hack.Height;
    XSetWMNormalHints(Hack.Dpy, Hack.Target, size);
    XFree(size);
  }
  FILE* file = std::fopen("/proc/self/cmdline", "rb");
  if (file == nullptr) return;
  std::vector<char> text;
  char chunk[4096];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.insert(text.end(), chunk, chunk + got);
  std::fclose(file);
  if (text.empty() || text.back() != '\0') return;
  std::vector<char*> args;
  for (size_t i = 0; i < text.size(); i += std::strlen(&text[i]) + 1) args.push_back(&text[i]);
  XSetCommand(Hack.Dpy, Hack.Target, args.data(), int(args.size()));
}

bool MakeOwnWindow(int screen, GLXFBConfig* config, std::string* error) {
  const int wanted[] = {GLX_X_RENDERABLE, True, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                        GLX_DOUBLEBUFFER, True, GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1, GLX_BLUE_SIZE, 1,
                        GLX_DEPTH_SIZE, 16, None};
  int count = 0;
  CheckConnection();
  GLXFBConfig* configs = glXChooseFBConfig(Hack.Dpy, screen, wanted, &count);
  if (configs == nullptr || count == 0) return Fail(error, "no double-buffered GLX config with a depth buffer on this screen");
  *config = configs[0];
  XFree(configs);
  CheckConnection();
  XVisualInfo* visual = glXGetVisualFromFBConfig(Hack.Dpy, *config);
  if (visual == nullptr) return Fail(error, "the chosen GLX config has no X visual");
  const Window root = RootWindow(Hack.Dpy, screen);
  Hack.OwnColormap = XCreateColormap(Hack.Dpy, root, visual->visual, AllocNone);
  XSetWindowAttributes a = {};
  a.colormap = Hack.OwnColormap;
  a.background_pixel = BlackPixel(Hack.Dpy, screen);
  a.border_pixel = 0;
  a.event_mask = StructureNotifyMask | ExposureMask | KeyPressMask;
  Hack.Width = 1280;
  Hack.Height = 720;
  Hack.Target = XCreateWindow(Hack.Dpy, root, 0, 0, Hack.Width, Hack.Height, 0, visual->depth, InputOutput,
                              visual->visual, CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &a);
  Hack.TargetVisual = visual->visual;
  Hack.TargetDepth = visual->depth;
  XFree(visual);
  Hack.OwnWindow = true;
  XStoreName(Hack.Dpy, Hack.Target, "Quillomarent");
  NameOwnWindow();
  DescribeOwnWindow();
  Hack.DeleteWindow = XInternAtom(Hack.Dpy, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(Hack.Dpy, Hack.Target, &Hack.DeleteWindow, 1);
  XMapWindow(Hack.Dpy, Hack.Target);
  XSync(Hack.Dpy, False);
  if (Hack.LastErrorCode != 0) return Fail(error, "cannot create a window of its own");
  return true;
}

bool UseGivenWindow(Window window, GLXFBConfig* config, std::string* error) {
  Hack.Target = window;
  XWindowAttributes a;
  char step[200];
  if (!XGetWindowAttributes(Hack.Dpy, window, &a)) {
    Hack.Missing = true;
    std::snprintf(step, sizeof step, "window 0x%lx does not exist", window);
    return Fail(error, step);
  }
  if (a.c_class == InputOnly) {
    std::snprintf(step, sizeof step, "window 0x%lx is an InputOnly window: nothing can be drawn in it", window);
    return Fail(error, step);
  }
  Hack.Width = a.width;
  Hack.Height = a.height;
  Hack.TargetVisual = a.visual;
  Hack.TargetDepth = a.depth;
  Hack.TargetIsRoot = window == a.root;
  const VisualID visual = XVisualIDFromVisual(a.visual);
  if (!ConfigOfVisual(XScreenNumberOfScreen(a.screen), visual, config)) {
    std::snprintf(step, sizeof step, "no double-buffered GLX config for visual 0x%lx of window 0x%lx", visual, window);
    return Fail(error, step);
  }
  // Our own event mask on someone else's window: its size changes and its destruction.
  XSelectInput(Hack.Dpy, window, StructureNotifyMask | ExposureMask);
  return true;
}

bool TargetFromEnvironment(int screen, Window* window, std::string* error) {
  const char* named = std::getenv("XSCREENSAVER_WINDOW");
  if (named == nullptr || *named == '\0') {
    *window = RootWindow(Hack.Dpy, screen);
    return true;
  }
  unsigned long id = 0;
  if (!ParseWindowId(named, &id))
    return Fail(error, ("XSCREENSAVER_WINDOW is not a window id: '" + EscapeControls(named) + "'").c_str());
  *window = id;
  Hack.DaemonNamed = true;
  return true;
}
}  // namespace

namespace {
// The monitors that the root window spans, from Xinerama, which the server also answers
// from RandR's monitors (`xrandr --setmonitor` included): a view per monitor, or Whole.
// Xinerama describes the display's first screen only, and a display of several X
// screens has one monitor per screen, so only a display of one screen is asked.
void ReadMonitors() {
  Hack.Monitors = {};
  Hack.Monitors.Whole = true;
  if (!Hack.TargetIsRoot || ScreenCount(Hack.Dpy) != 1) return;
  int eventBase = 0, errorBase = 0, count = 0;
  if (!XineramaQueryExtension(Hack.Dpy, &eventBase, &errorBase) || !XineramaIsActive(Hack.Dpy)) return;
  XineramaScreenInfo* screens = XineramaQueryScreens(Hack.Dpy, &count);
  if (screens == nullptr) return;
  ScreenRect monitors[MaxSceneViewports];
  const int used = count < MaxSceneViewports ? count : MaxSceneViewports;
  for (int i = 0; i < used; ++i)
    monitors[i] = {screens[i].x_org, screens[i].y_org, screens[i].x_org + screens[i].width,
                   screens[i].y_org + screens[i].height};
  XFree(screens);
  Hack.Monitors = LayOutScenes(monitors, used, ScreenRect{0, 0, Hack.Width, Hack.Height}, true);
}

// Inner over the viewport's box in Target (X counts rows from the top, GL from the
// bottom), and the rest of Target black: drawing on Target is clipped by its child.
void PlaceInner() {
  if (Hack.Inner == 0) return;
  const SceneViewport box = HackViewport();
  XMoveResizeWindow(Hack.Dpy, Hack.Inner, box.X, Hack.Height - box.Y - box.Height, unsigned(box.Width),
                    unsigned(box.Height));
  XFillRectangle(Hack.Dpy, Hack.Target, Hack.Fill, 0, 0, unsigned(Hack.Width), unsigned(Hack.Height));
}

// Mesa's software rasteriser overflows on a drawable of more than 2 GB (a 32767 x 32767
// window), whatever the viewport, so GL draws on a child no larger than it allows. The
// root window gets none: a child of it would be a top-level window over every other.
bool MakeInner(std::string* error) {
  if (Hack.TargetIsRoot) return true;
  XSetWindowAttributes a = {};
  a.background_pixmap = None;  // GL fills all of it every frame
  a.border_pixel = 0;
  a.event_mask = ExposureMask;
  Hack.Inner = XCreateWindow(Hack.Dpy, Hack.Target, 0, 0, 1, 1, 0, Hack.TargetDepth, InputOutput, Hack.TargetVisual,
                             CWBackPixmap | CWBorderPixel | CWEventMask, &a);
  XGCValues black = {};
  black.foreground = 0;  // black in the true-colour visuals that carry GLX configs
  Hack.Fill = XCreateGC(Hack.Dpy, Hack.Target, GCForeground, &black);
  XMapWindow(Hack.Dpy, Hack.Inner);
  XSync(Hack.Dpy, False);
  if (Hack.Inner == 0 || Hack.Fill == nullptr || Hack.LastErrorCode != 0) {
    char step[200];
    std::snprintf(step, sizeof step, "cannot make a window to draw in inside window 0x%lx", Hack.Target);
    return Fail(error, step);
  }
  return true;
}

bool MakeCurrentContext(GLXFBConfig config, std::string* error) {
  char step[200];
  Hack.LastErrorCode = 0;
  if (!MakeInner(error)) return false;
  CheckConnection();
  Hack.GlxTarget = glXCreateWindow(Hack.Dpy, config, Hack.Inner != 0 ? Hack.Inner : Hack.Target, nullptr);
  XSync(Hack.Dpy, False);
  if (Hack.GlxTarget == 0 || Hack.LastErrorCode != 0) {
    std::snprintf(step, sizeof step, "cannot make a GLX drawable of window 0x%lx", Hack.Target);
    Hack.GlxTarget = 0;
    return Fail(error, step);
  }
  CheckConnection();
  Hack.Context = glXCreateNewContext(Hack.Dpy, config, GLX_RGBA_TYPE, nullptr, True);
  XSync(Hack.Dpy, False);
  if (Hack.Context == nullptr || Hack.LastErrorCode != 0) {
    std::snprintf(step, sizeof step, "cannot create a GL rendering context for window 0x%lx", Hack.Target);
    return Fail(error, step);
  }
  CheckConnection();
  if (!glXMakeContextCurrent(Hack.Dpy, Hack.GlxTarget, Hack.GlxTarget, Hack.Context) || (XSync(Hack.Dpy, False), Hack.LastErrorCode != 0)) {
    std::snprintf(step, sizeof step, "cannot make the GL context current on window 0x%lx", Hack.Target);
    return Fail(error, step);
  }
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, Hack.MaxViewport);
  ReadMonitors();
  if (Hack.Inner == 0) return true;
  // Mesa's software renderer takes a drawable's new size at a swap: one black frame
  // there, so that the first frame of the scene fills the placed Inner (a --frames 1 run
  // would otherwise hold a frame of the 1 x 1 window it was made as).
  PlaceInner();
  glClear(GL_COLOR_BUFFER_BIT);
  CheckConnection();
  glXSwapBuffers(Hack.Dpy, Hack.GlxTarget);
  XSync(Hack.Dpy, False);
  if (Hack.LastErrorCode == 0) return true;
  std::snprintf(step, sizeof step, "cannot show a first frame in window 0x%lx", Hack.Target);
  return Fail(error, step);
}
}  // namespace

HackWindowOpen OpenHackWindow(const LinuxOptions& options, std::string* error) {
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnXIoError);
  Hack.Kind = options.Target;
  IgnoreBrokenPipe();
  Hack.Dpy = XOpenDisplay(options.Display);
  if (Hack.Dpy == nullptr) {
    RestoreBrokenPipe();
    Fail(error, ("cannot open display '" + EscapeControls(XDisplayName(options.Display)) + "'").c_str());
    return HackWindowOpen::Failed;
  }
  GuardFaults();
  // Xlib takes any screen number that is not too large: a negative one would index
  // outside its screens.
  const int screen = DefaultScreen(Hack.Dpy);
  if (screen < 0 || screen >= ScreenCount(Hack.Dpy)) {
    Fail(error, "display '" + EscapeControls(XDisplayName(options.Display)) + "' has no screen " +
                    std::to_string(screen) + " (its screens: 0 to " + std::to_string(ScreenCount(Hack.Dpy) - 1) + ")");
    return HackWindowOpen::Failed;
  }
  int eventBase = 0;
  CheckConnection();
  if (!glXQueryExtension(Hack.Dpy, &Hack.GlxErrorBase, &eventBase)) {
    Fail(error, "the X server has no GLX extension");
    return HackWindowOpen::Failed;
  }
  GLXFBConfig config = nullptr;
  Window given = 0;
  bool ok = false;
  switch (options.Target) {
    case HackTarget::OwnWindow: ok = MakeOwnWindow(screen, &config, error); break;
    case HackTarget::Root: ok = TargetFromEnvironment(screen, &given, error) && UseGivenWindow(given, &config, error); break;
    case HackTarget::WindowId: ok = UseGivenWindow(options.WindowId, &config, error); break;
    case HackTarget::Wayland: ok = Fail(error, "--wayland draws on Wayland, not on X11"); break;
  }
  // A window that passed the first look (ok) and then draws an error saying it is gone
  // was destroyed meanwhile; one that failed it was gone before.
  if (ok && MakeCurrentContext(config, error)) return HackWindowOpen::Ready;
  // A step that failed because the server went is reported as that.
  CheckConnection();
  const bool absent = ok ? Hack.Gone : Hack.Missing;
  if (!absent) return HackWindowOpen::Failed;
  switch (AbsentWindowMeaning(options.Target, Hack.DaemonNamed, ok)) {
    case AbsentWindow::AwaitStop: error->clear(); return HackWindowOpen::Stopping;
    case AbsentWindow::Ending: error->clear(); return HackWindowOpen::Vanished;
    case AbsentWindow::Failure: break;
  }
  return HackWindowOpen::Failed;
}

void HackWindowSize(int* width, int* height) {
  *width = Hack.Width;
  *height = Hack.Height;
}

SceneViewport HackViewport() { return BoundViewport(Hack.Width, Hack.Height, Hack.MaxViewport[0], Hack.MaxViewport[1]); }

SceneViews HackViews() {
  const SceneViewport box = HackViewport();
  if (Hack.Inner != 0) return SceneViews{box.Width, box.Height, 1, {{0, 0, box.Width, box.Height}}};
  if (Hack.Monitors.Whole) return SceneViews{Hack.Width, Hack.Height, 1, {box}};
  SceneViews views = {Hack.Width, Hack.Height, Hack.Monitors.Count, {}};
  for (int i = 0; i < views.Count; ++i) {
    const SceneViewport& monitor = Hack.Monitors.Viewports[i];
    const SceneViewport bounded = BoundViewport(monitor.Width, monitor.Height, Hack.MaxViewport[0], Hack.MaxViewport[1]);
    views.Views[i] = {monitor.X + bounded.X, monitor.Y + bounded.Y, bounded.Width, bounded.Height};
  }
  return views;
}

uint32_t HackWindowId() { return uint32_t(Hack.Target); }

HackWindowEvents PollHackWindow() {
  HackWindowEvents seen = {false, false, false, false, false};
  while (!Hack.Gone && XPending(Hack.Dpy) > 0) {
    XEvent e;
    XNextEvent(Hack.Dpy, &e);
    if (e.xany.window == Hack.Inner && e.type == Expose) seen.Exposed = true;
    if (e.xany.window != Hack.Target) continue;
    switch (e.type) {
      case ConfigureNotify:
        if (e.xconfigure.width != Hack.Width || e.xconfigure.height != Hack.Height) {
          Hack.Width = e.xconfigure.width;
          Hack.Height = e.xconfigure.height;
          PlaceInner();
          ReadMonitors();
          seen.Resized = true;
        }
        break;
      case Expose:
        if (Hack.Inner != 0) XFillRectangle(Hack.Dpy, Hack.Target, Hack.Fill, e.xexpose.x, e.xexpose.y,
                                            unsigned(e.xexpose.width), unsigned(e.xexpose.height));
        else seen.Exposed = true;
        break;
      case DestroyNotify: Hack.Gone = true; break;
      case ClientMessage:
        if (Atom(e.xclient.data.l[0]) == Hack.DeleteWindow) seen.Closed = true;
        break;
      case KeyPress: {
        const KeySym key = XLookupKeysym(&e.xkey, 0);
        if (key == XK_Escape || key == XK_q) seen.Closed = true;
        break;
      }
      default: break;
    }
  }
  seen.Gone = Hack.Gone;
  seen.Stopping = Hack.Gone && AbsentWindowMeaning(Hack.Kind, Hack.DaemonNamed, true) == AbsentWindow::AwaitStop;
  return seen;
}

void WaitForHackWindow(int64_t until) {
  // Events Xlib has already read would not wake poll.
  if (XEventsQueued(Hack.Dpy, QueuedAfterFlush) > 0) return;
  WaitForDisplay(ConnectionNumber(Hack.Dpy), POLLIN, until);
}

void SwapHackWindow() {
  if (!Hack.Gone) glXSwapBuffers(Hack.Dpy, Hack.GlxTarget);
}

void CloseHackWindow() {
  if (Hack.Dpy == nullptr) return;
  if (Hack.Context != nullptr) {
    glXMakeContextCurrent(Hack.Dpy, None, None, nullptr);
    glXDestroyContext(Hack.Dpy, Hack.Context);
    Hack.Context = nullptr;
  }
  if (Hack.GlxTarget != 0) glXDestroyWindow(Hack.Dpy, Hack.GlxTarget);
  if (Hack.Fill != nullptr) XFreeGC(Hack.Dpy, Hack.Fill);
  // Someone else's window keeps no trace of the run; a destroyed one took Inner with it.
  if (Hack.Inner != 0 && !Hack.Gone) XDestroyWindow(Hack.Dpy, Hack.Inner);
  if (Hack.OwnWindow) XDestroyWindow(Hack.Dpy, Hack.Target);
  if (Hack.OwnColormap != 0) XFreeColormap(Hack.Dpy, Hack.OwnColormap);
  XSync(Hack.Dpy, False);  // errors about a vanished window land in OnXError, not in an exit
  UnguardFaults();
  XCloseDisplay(Hack.Dpy);
  RestoreBrokenPipe();
  Hack = HackWindowModule();
}
