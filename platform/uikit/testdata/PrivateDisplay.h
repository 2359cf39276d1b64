#pragma once

// An X server of the test's own (Xvfb) and the pixels its screen shows. Include it after
// GoogleTest: the X headers define words (None, Bool, Status) that GoogleTest uses.

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/foundation/testdata/HelperProcess.h"

namespace ui::test {

class PrivateDisplay {
 public:
  // Xvfb with one screen of `width` × `height` at 24 bits, its output appended to `logFile`.
  // name() is empty when it did not say its display within a minute. It never resets: an X
  // server resets when its last client leaves and refuses connections meanwhile, so a test that
  // opens and closes windows one after another would find no server now and then.
  PrivateDisplay(int width, int height, const std::string& logFile) {
    int fds[2];
    if (pipe(fds) != 0) return;
    const auto env = fnd::test::environmentForTools();
    pid_ = fnd::test::startHelper({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                   std::to_string(width) + "x" + std::to_string(height) + "x24",
                                   "-nolisten", "tcp", "-noreset"},
                                  logFile, -1, &env);
    close(fds[1]);
    const std::string number = readLine(fds[0]);
    close(fds[0]);
    if (pid_ > 0 && number.size() > 1) name_ = ":" + number.substr(0, number.size() - 1);
  }
  ~PrivateDisplay() { fnd::test::stopHelper(pid_); }
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  // ":N", for DISPLAY.
  const std::string& name() const { return name_; }

  // What the screen shows in the rectangle, as RGB bytes row after row; empty when it cannot be
  // read (outside the screen, or no server).
  std::vector<uint8_t> pixels(int x, int y, int width, int height) const {
    std::vector<uint8_t> rgb;
    Display* display = name_.empty() ? nullptr : XOpenDisplay(name_.c_str());
    if (!display) return rgb;
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, unsigned(width),
                              unsigned(height), AllPlanes, ZPixmap);
    if (image) {
      const auto shift = [](unsigned long mask) {
        int s = 0;
        while (mask && !(mask & 1)) mask >>= 1, ++s;
        return s;
      };
      const int r = shift(image->red_mask), g = shift(image->green_mask),
                b = shift(image->blue_mask);
      rgb.reserve(size_t(width) * size_t(height) * 3);
      for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
          const unsigned long p = XGetPixel(image, column, row);
          rgb.push_back(uint8_t(p >> r));
          rgb.push_back(uint8_t(p >> g));
          rgb.push_back(uint8_t(p >> b));
        }
      XDestroyImage(image);
    }
    XCloseDisplay(display);
    return rgb;
  }

 private:
  // What the server writes to `fd` up to a newline (its display number), within a minute.
  static std::string readLine(int fd) {
    std::string line;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (line.empty() || line.back() != '\n') {
      pollfd p{fd, POLLIN, 0};
      if (std::chrono::steady_clock::now() > end || poll(&p, 1, 1000) < 0) break;
      if (!(p.revents & (POLLIN | POLLHUP))) continue;
      char c;
      if (read(fd, &c, 1) != 1) break;
      line += c;
    }
    return line;
  }

  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace ui::test

// The X words the code after this header may use for its own.
#undef None
#undef Bool
#undef Status
#undef True
#undef False
#undef Success
#undef Always
