// quillo-x11-window: a plain X window of another process for the hack's --window-id
// tests. Prints "window=0x..." once the window is mapped, then obeys lines on stdin:
//   resize W H    resizes it, prints "resized W H" once the server has done it
//   move X Y      moves it (X and Y may be negative), prints "moved X Y" likewise
//   column X      prints "column FIRST LAST", the first and last rows of the screen's
//                 column X that are lit (a channel above 5 of 255), or "column none":
//                 screens taller than image tools take are read this way
//   destroy       destroys it, prints "destroyed"
// and exits at the end of its input.
//   quillo-x11-window W H [--single-buffered | --input-only]
// --single-buffered gives the window a visual whose GLX configs are all single-buffered
// (exit 3 when the screen has none); --input-only makes an InputOnly window, which takes
// input and shows nothing.
// Exit 4, with a line on stderr, when the display does not take the connection: an X
// server on a loaded machine now and then refuses one, and the caller starts it again.
//   quillo-x11-window --close ID
// sends window ID the window manager's close request (WM_DELETE_WINDOW) and exits.
//   quillo-x11-window --max-viewport
// prints the GL driver's GL_MAX_VIEWPORT_DIMS as "W H" (exit 1 without a GL context).
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// A visual that has GLX configs and no double-buffered one among them.
bool SingleBufferedVisual(Display* dpy, int screen, XVisualInfo* found) {
  int count = 0;
  GLXFBConfig* configs = glXGetFBConfigs(dpy, screen, &count);
  for (int i = 0; i < count; ++i) {
    int visual = 0;
    glXGetFBConfigAttrib(dpy, configs[i], GLX_VISUAL_ID, &visual);
    if (visual == 0) continue;
    bool anyDouble = false;
    for (int j = 0; j < count; ++j) {
      int other = 0, doubled = 0;
      glXGetFBConfigAttrib(dpy, configs[j], GLX_VISUAL_ID, &other);
      glXGetFBConfigAttrib(dpy, configs[j], GLX_DOUBLEBUFFER, &doubled);
      if (other == visual && doubled) anyDouble = true;
    }
    if (anyDouble) continue;
    XVisualInfo wanted = {};
    wanted.visualid = VisualID(visual);
    int n = 0;
    XVisualInfo* info = XGetVisualInfo(dpy, VisualIDMask, &wanted, &n);
    if (info == nullptr) continue;
    *found = info[0];
    XFree(info);
    XFree(configs);
    return true;
  }
  if (configs != nullptr) XFree(configs);
  return false;
}

// What a window manager sends when the user closes a window that takes part in
// WM_DELETE_WINDOW.
int SendClose(Display* dpy, const char* id) {
  XEvent e = {};
  e.xclient.type = ClientMessage;
  e.xclient.window = std::strtoul(id, nullptr, 0);
  e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(dpy, e.xclient.window, False, NoEventMask, &e);
  XSync(dpy, False);
  XCloseDisplay(dpy);
  return sent ? 0 : 1;
}
// The lit rows of one column of the screen, as the "column" command prints them.
void PrintLitRows(Display* dpy, int x) {
  const int screen = DefaultScreen(dpy);
  const int height = DisplayHeight(dpy, screen);
  XImage* image = XGetImage(dpy, RootWindow(dpy, screen), x, 0, 1, unsigned(height), AllPlanes, ZPixmap);
  if (image == nullptr) {
    std::printf("column unreadable\n");
    return;
  }
  int first = -1, last = -1;
  for (int y = 0; y < height; ++y) {
    const unsigned long pixel = XGetPixel(image, 0, y);
    const unsigned long channels[] = {(pixel & image->red_mask) * 255 / image->red_mask,
                                      (pixel & image->green_mask) * 255 / image->green_mask,
                                      (pixel & image->blue_mask) * 255 / image->blue_mask};
    if (channels[0] > 5 || channels[1] > 5 || channels[2] > 5) {
      if (first < 0) first = y;
      last = y;
    }
  }
  XDestroyImage(image);
  if (first < 0) std::printf("column none\n");
  else std::printf("column %d %d\n", first, last);
}

// The driver's largest viewport, from a context made current on a small window.
int PrintMaxViewport(Display* dpy) {
  const int screen = DefaultScreen(dpy);
  int wanted[] = {GLX_RGBA, GLX_DOUBLEBUFFER, None};
  XVisualInfo* visual = glXChooseVisual(dpy, screen, wanted);
  if (visual == nullptr) return 1;
  const Window root = RootWindow(dpy, screen);
  XSetWindowAttributes a = {};
  a.colormap = XCreateColormap(dpy, root, visual->visual, AllocNone);
  const Window window =
      XCreateWindow(dpy, root, 0, 0, 16, 16, 0, visual->depth, InputOutput, visual->visual, CWColormap, &a);
  GLXContext context = glXCreateContext(dpy, visual, nullptr, True);
  XFree(visual);
  if (context == nullptr || !glXMakeCurrent(dpy, window, context)) return 1;
  GLint dims[2] = {0, 0};
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
  std::printf("%d %d\n", dims[0], dims[1]);
  glXMakeCurrent(dpy, None, nullptr);
  glXDestroyContext(dpy, context);
  XCloseDisplay(dpy);
  return dims[0] > 0 && dims[1] > 0 ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--max-viewport") == 0) {
    Display* dpy = XOpenDisplay(nullptr);
    return dpy == nullptr ? 1 : PrintMaxViewport(dpy);
  }
  if (argc == 3 && std::strcmp(argv[1], "--close") == 0) {
    Display* dpy = XOpenDisplay(nullptr);
    return dpy == nullptr ? 1 : SendClose(dpy, argv[2]);
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: quillo-x11-window W H [--single-buffered | --input-only]\n");
    return 2;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) {
    const int cause = errno;
    std::fprintf(stderr, "quillo-x11-window: cannot open display '%s' (%s)\n", XDisplayName(nullptr), std::strerror(cause));
    return 4;
  }
  XSetErrorHandler(IgnoreErrors);
  const int screen = DefaultScreen(dpy);
  XVisualInfo visual = {};
  visual.visual = DefaultVisual(dpy, screen);
  visual.depth = DefaultDepth(dpy, screen);
  if (argc > 3 && std::strcmp(argv[3], "--single-buffered") == 0 && !SingleBufferedVisual(dpy, screen, &visual)) {
    std::fprintf(stderr, "quillo-x11-window: no single-buffered GLX visual on this screen\n");
    return 3;
  }
  const bool inputOnly = argc > 3 && std::strcmp(argv[3], "--input-only") == 0;
  const Window root = RootWindow(dpy, screen);
  XSetWindowAttributes a = {};
  a.event_mask = StructureNotifyMask;
  unsigned long given = CWEventMask;
  if (!inputOnly) {
    a.colormap = XCreateColormap(dpy, root, visual.visual, AllocNone);
    a.background_pixel = 0;
    a.border_pixel = 0;
    given |= CWColormap | CWBackPixel | CWBorderPixel;
  }
  const Window window = XCreateWindow(dpy, root, 0, 0, std::atoi(argv[1]), std::atoi(argv[2]), 0,
                                      inputOnly ? 0 : visual.depth, inputOnly ? InputOnly : InputOutput,
                                      inputOnly ? static_cast<Visual*>(CopyFromParent) : visual.visual, given, &a);
  XMapWindow(dpy, window);
  for (XEvent e;;) {
    XNextEvent(dpy, &e);
    if (e.type == MapNotify) break;
  }
  std::printf("window=0x%lx\n", window);
  std::fflush(stdout);

  char line[64];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    int w = 0, h = 0;
    if (std::sscanf(line, "resize %d %d", &w, &h) == 2) {
      XResizeWindow(dpy, window, w, h);
      XSync(dpy, False);
      std::printf("resized %d %d\n", w, h);
    } else if (std::sscanf(line, "move %d %d", &w, &h) == 2) {
      XMoveWindow(dpy, window, w, h);
      XSync(dpy, False);
      std::printf("moved %d %d\n", w, h);
    } else if (std::sscanf(line, "column %d", &w) == 1) {
      PrintLitRows(dpy, w);
    } else if (std::strncmp(line, "destroy", 7) == 0) {
      XDestroyWindow(dpy, window);
      XSync(dpy, False);
      std::printf("destroyed\n");
    }
    std::fflush(stdout);
  }
  XCloseDisplay(dpy);
  return 0;
}
