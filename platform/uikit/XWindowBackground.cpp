/*
 * Talks to the X server about an SDL window: gives it a background picture, takes that away,
 * learns the size of its frame or writes its id as text. The public functions get the display and
 * the window id from x11Window, and give up when SDL runs on another video system. The connection
 * is SDL's own, so nothing here closes it. Background changes are flushed at once, since Xlib
 * otherwise keeps requests in its buffer.
 */
#include "platform/uikit/XWindowBackground.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace ui {

namespace {

// The CARDINAL list `property` of `xid`, when it holds `count` values.
bool readCardinals(Display* display, ::Window xid, Atom property, long* values, int count) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const bool read = XGetWindowProperty(display, xid, property, 0, count, False, XA_CARDINAL, &type,
                                       &format, &items, &after, &data) == Success &&
                    type == XA_CARDINAL && format == 32 && items == static_cast<unsigned long>(count);
  // Xlib hands out items of format 32 as longs, which take 8 bytes each on 64-bit Linux, so the
  // data is read as long and not as a 32-bit type.
  if (read)
    for (int i = 0; i < count; ++i) values[i] = reinterpret_cast<long*>(data)[i];
  if (data) XFree(data);
  return read;
}

// Whether the running window manager lists `atom` among what it supports.
bool windowManagerSupports(Display* display, Atom atom) {
  // True asks for an existing atom only: if nobody has interned the name, no window manager can
  // have set the property.
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
  if (supported == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM,
                         &type, &format, &items, &after, &data) == Success &&
      type == XA_ATOM && format == 32)
    for (unsigned long i = 0; i < items && !found; ++i)
      found = reinterpret_cast<Atom*>(data)[i] == atom;
  if (data) XFree(data);
  return found;
}

bool x11Window(SDL_Window* window, Display*& display, ::Window& xid) {
  SDL_SysWMinfo info;
  // SDL checks this version before it fills in info, so it has to be set before the call.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return false;
  display = info.info.x11.display;
  xid = info.info.x11.window;
  return display && xid;
}

}  // namespace

std::string xWindowHandle(SDL_Window* window) {
  Display* display = nullptr;
  ::Window xid = 0;
  if (!x11Window(window, display, xid)) return {};
  // Holds the prefix, up to 16 hex digits and the final zero; id 0x3a00007 becomes "x11:3a00007".
  char text[32];
  std::snprintf(text, sizeof text, "x11:%lx", static_cast<unsigned long>(xid));
  return text;
}

bool setXWindowBackground(SDL_Window* window, const uint8_t* pixels, int width, int height,
                          size_t bytesPerRow) {
  Display* display = nullptr;
  ::Window xid = 0;
  if (!pixels || width <= 0 || height <= 0 || !x11Window(window, display, xid)) return false;
  XWindowAttributes attributes;
  // A background pixmap must have the window's depth, and its size is the window's so that the
  // picture is not tiled or cut. With these masks, a little-endian 32-bit pixel has blue in its
  // first byte, as the caller's pixels do.
  if (!XGetWindowAttributes(display, xid, &attributes) || attributes.width != width ||
      attributes.height != height || attributes.depth != 24 || !attributes.visual ||
      attributes.visual->red_mask != 0xff0000 || attributes.visual->green_mask != 0xff00 ||
      attributes.visual->blue_mask != 0xff)
    return false;
  // The image points at the caller's pixels without copying them; the cast only satisfies Xlib's
  // signature, as XPutImage just reads them.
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
  // XDestroyImage would free the data too if the pointer were still set.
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

bool requestXFrameExtents(SDL_Window* window, double seconds, int extents[4]) {
  Display* display = nullptr;
  ::Window xid = 0;
  if (!x11Window(window, display, xid)) return false;
  const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  const Atom frame = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  // Without this check, a window manager that ignores the request would cost the caller the whole
  // wait.
  if (!windowManagerSupports(display, request)) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = xid;
  e.xclient.message_type = request;
  e.xclient.format = 32;
  // Sent to the root window with these masks, the event reaches the client that manages its
  // children, the window manager.
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
  // The window manager answers by setting the property on the window.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  long values[4] = {};  // left, right, top, bottom
  while (true) {
    // The first pass also pushes out the buffered request. The property is read before the clock
    // is checked, so it is looked at once even when seconds is 0.
    XSync(display, False);
    if (readCardinals(display, xid, frame, values, 4)) break;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // From left, right, top, bottom to top, left, bottom, right: 1, 2, 30, 4 becomes 30, 1, 4, 2.
  // The earlier returns leave extents untouched.
  extents[0] = int(values[2]);
  extents[1] = int(values[0]);
  extents[2] = int(values[3]);
  extents[3] = int(values[1]);
  return true;
}

}  // namespace ui
