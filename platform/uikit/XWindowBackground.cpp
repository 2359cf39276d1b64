#include "platform/uikit/XWindowBackground.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ui {

namespace {

bool x11Window(SDL_Window* window, Display*& display, ::Window& xid) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return false;
  display = info.info.x11.display;
  xid = info.info.x11.window;
  return display && xid;
}

}  // namespace

bool setXWindowBackground(SDL_Window* window, const uint8_t* pixels, int width, int height,
                          size_t bytesPerRow) {
  Display* display = nullptr;
  ::Window xid = 0;
  if (!pixels || width <= 0 || height <= 0 || !x11Window(window, display, xid)) return false;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, xid, &attributes) || attributes.width != width ||
      attributes.height != height || attributes.depth != 24 || !attributes.visual ||
      attributes.visual->red_mask != 0xff0000 || attributes.visual->green_mask != 0xff00 ||
      attributes.visual->blue_mask != 0xff)
    return false;
  XImage* image = XCreateImage(display, attributes.visual, 24, ZPixmap, 0,
                               reinterpret_cast<char*>(const_cast<uint8_t*>(pixels)),
                               unsigned(width), unsigned(height), 32, int(bytesPerRow));
  if (!image) return false;
  const bool layout = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
  if (layout) {
    const Pixmap pixmap = XCreatePixmap(display, xid, unsigned(width), unsigned(height), 24);
    const GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, unsigned(width), unsigned(height));
    XFreeGC(display, gc);
    XSetWindowBackgroundPixmap(display, xid, pixmap);
    XFreePixmap(display, pixmap);  // the window keeps it while it is its background
    XFlush(display);
  }
  image->data = nullptr;  // the pixels are the caller's
  XDestroyImage(image);
  return layout;
}

void clearXWindowBackground(SDL_Window* window) {
  Display* display = nullptr;
  ::Window xid = 0;
  if (!x11Window(window, display, xid)) return;
  XSetWindowBackgroundPixmap(display, xid, None);
  XFlush(display);
}

}  // namespace ui
