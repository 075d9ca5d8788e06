// quillo-e2e-xgrab WIDTHxHEIGHT OUT.ppm (native, X11): writes what an OpenGL child
// window of that size has drawn, read from the X server, as a binary PPM.
//
// Wine renders OpenGL into a child window offscreen: an X window of the child's size,
// redirected with Composite under a 1x1 parent of its own, whose image Wine then copies
// into the parent's X window. When the parent belongs to another process (a preview
// inside the display settings' window) this Wine finds no drawable for the copy, so the
// frames never reach the screen; they are still in that window's backing pixmap, which
// is read here. Exit 1 unless exactly one such window exists; 2 for a usage error.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

#include <cstdio>
#include <vector>

namespace {

struct Wanted {
  unsigned Width;            // the child's client size, in pixels
  unsigned Height;
  std::vector<Window> Found;  // matching windows
};

// One channel of a TrueColor pixel, scaled to 0..255 whatever the screen's depth.
unsigned char Channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  while ((mask & 1) == 0) {
    mask >>= 1;
    pixel >>= 1;
  }
  return (unsigned char)((pixel & mask) * 255 / mask);
}

// Errors of a window that goes away during the walk are expected, not fatal.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

void Walk(Display* display, Window window, unsigned parentWidth, unsigned parentHeight, Wanted& wanted) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes)) continue;
    const bool offscreenChild = parentWidth == 1 && parentHeight == 1 && attributes.map_state == IsViewable &&
                                unsigned(attributes.width) == wanted.Width &&
                                unsigned(attributes.height) == wanted.Height;
    if (offscreenChild) wanted.Found.push_back(children[i]);
    Walk(display, children[i], unsigned(attributes.width), unsigned(attributes.height), wanted);
  }
  if (children != nullptr) XFree(children);
}

}  // namespace

int main(int argc, char** argv) {
  Wanted wanted{0, 0, {}};
  if (argc != 3 || sscanf(argv[1], "%ux%u", &wanted.Width, &wanted.Height) != 2) {
    fprintf(stderr, "usage: quillo-e2e-xgrab WIDTHxHEIGHT OUT.ppm\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    fprintf(stderr, "quillo-e2e-xgrab: no X display\n");
    return 1;
  }
  XSetErrorHandler(IgnoreErrors);
  Walk(display, DefaultRootWindow(display), 0, 0, wanted);
  if (wanted.Found.size() != 1) {
    fprintf(stderr, "quillo-e2e-xgrab: %zu offscreen windows of %ux%u\n", wanted.Found.size(), wanted.Width,
            wanted.Height);
    return 1;
  }
  // An image of a pixmap carries no colour masks: they come from the window's visual.
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, wanted.Found[0], &attributes)) return 1;
  const Visual& visual = *attributes.visual;
  const Pixmap pixmap = XCompositeNameWindowPixmap(display, wanted.Found[0]);
  XImage* image = XGetImage(display, pixmap, 0, 0, wanted.Width, wanted.Height, AllPlanes, ZPixmap);
  if (image == nullptr) {
    fprintf(stderr, "quillo-e2e-xgrab: the window's pixmap cannot be read\n");
    return 1;
  }
  FILE* out = fopen(argv[2], "wb");
  if (out == nullptr) return 1;
  fprintf(out, "P6\n%u %u\n255\n", wanted.Width, wanted.Height);
  for (unsigned y = 0; y < wanted.Height; ++y) {
    for (unsigned x = 0; x < wanted.Width; ++x) {
      const unsigned long pixel = XGetPixel(image, int(x), int(y));
      const unsigned char rgb[3] = {Channel(pixel, visual.red_mask), Channel(pixel, visual.green_mask),
                                    Channel(pixel, visual.blue_mask)};
      fwrite(rgb, 1, 3, out);
    }
  }
  const bool written = fclose(out) == 0;
  XDestroyImage(image);
  XFreePixmap(display, pixmap);
  XCloseDisplay(display);
  return written ? 0 : 1;
}
