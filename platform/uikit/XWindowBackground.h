#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct SDL_Window;

namespace ui {

// On X, a picture (32-bit pixels, blue first, the fourth byte unused) made the window's
// background: the server paints it the moment the window becomes visible, before the app hears
// of it. False, and nothing changed, when the window is not an X one or the picture does not
// match its size or visual.
bool setXWindowBackground(SDL_Window* window, const uint8_t* pixels, int width, int height,
                          size_t bytesPerRow);
// The window goes back to having no background of its own.
void clearXWindowBackground(SDL_Window* window);

// The frame an X window manager will put round `window` (top, left, bottom, right), asked of it
// before the window maps; waits at most `seconds`. False when the window is not an X one or no
// window manager that answers such a request runs.
bool requestXFrameExtents(SDL_Window* window, double seconds, int extents[4]);

// `window` as the desktop portal names a parent window, "x11:<id in hex>"; empty when it is not
// an X window.
std::string xWindowHandle(SDL_Window* window);

}  // namespace ui
