#pragma once

#include <string>

#include "platform/graphics/Image.h"
#include "platform/uikit/Window.h"

namespace ui {

// Draws a window's layer tree, as shown at the main loop's current time (animations included),
// at `scale` pixels per point onto opaque black.
class Renderer {
 public:
  static cg::ImageRef render(Window& window, double scale);
  // CALayer.render(in:): a layer and its sublayers as now shown, its bounds at the origin.
  static void renderLayer(const Layer& layer, cg::Context& context, const TraitCollection& traits,
                          double scale);
  // Writes the rendering as PNG, atomically; false when it cannot be written.
  [[nodiscard]] static bool writePNG(Window& window, double scale, const std::string& path);
};

}  // namespace ui
