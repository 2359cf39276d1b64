/*
 * Builds one picture from a JSON recipe by drawing on a Painter of the requested size. The
 * recipe's kind picks the branch, which paints its layers from back to front, and the canvas is
 * then read out as a Raster. A last step can force every pixel opaque, with a default that depends
 * on the kind. Missing required keys and unknown kinds end in an exception.
 */
#include "tools/Pictures.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/foundation/Error.h"
#include "tools/LookTable.h"
#include "tools/Painter.h"
#include "tools/PngFile.h"

namespace tools {
namespace {

Color colorOf(const nlohmann::json& j, const char* key, Color def) {
  if (!j.contains(key)) return def;
  const auto& c = j.at(key);
  return {c.at(0).get<float>(), c.at(1).get<float>(), c.at(2).get<float>(),
          c.size() > 3 ? c.at(3).get<float>() : 1.0f};
}

// Overwrites alpha without blending: half-transparent red turns into full red, and an empty pixel,
// which raster leaves at zero, turns black.
void opaque(Raster& r) {
  for (size_t i = 3; i < r.pixels.size(); i += 4) r.pixels[i] = 255;
}

// A framed landscape with a sun in the u-wide square at (x, y), in the current colour.
void pictureGlyph(Painter& p, double x, double y, double u) {
  p.roundedRect(x, y + u * 0.12, u, u * 0.76, u * 0.08);
  p.stroke(u * 0.06);
  p.moveTo(x + u * 0.1, y + u * 0.76);
  p.lineTo(x + u * 0.38, y + u * 0.42);
  p.lineTo(x + u * 0.58, y + u * 0.64);
  p.lineTo(x + u * 0.7, y + u * 0.52);
  p.lineTo(x + u * 0.9, y + u * 0.76);
  p.closePath();
  p.fill();
  p.circle(x + u * 0.72, y + u * 0.32, u * 0.08);
  p.fill();
}

// Two photos fanned out with a plus badge, on a transparent ground: reads on light and dark.
void emptyGallery(Painter& p, int w, int h, Color ink) {
  const double u = std::min(w, h) * 0.62, cx = w / 2.0, cy = h / 2.0;
  p.setColor(ink);
  p.save();
  p.translate(cx - u * 0.08, cy - u * 0.04);
  p.rotate(-0.2);
  p.roundedRect(-u / 2, -u * 0.38, u, u * 0.76, u * 0.08);
  p.stroke(u * 0.05);
  p.restore();
  p.save();
  p.translate(cx + u * 0.1, cy + u * 0.06);
  p.rotate(0.1);
  // The front photo hides the back one's lines under it.
  p.roundedRect(-u / 2, -u * 0.38, u, u * 0.76, u * 0.08);
  p.clearPath();
  // The glyph's frame begins 0.12 u below its square, at -0.38 u here, so it lands exactly on the
  // outline just cleared.
  pictureGlyph(p, -u / 2, -u / 2, u);
  p.restore();
  const double bx = cx + u * 0.58, by = cy + u * 0.42, br = u * 0.17;
  // Clears a ring a quarter wider than the badge first, which leaves a gap between it and the
  // photos.
  p.circle(bx, by, br * 1.25);
  p.clearPath();
  p.circle(bx, by, br);
  p.fill();
  // Both bars are wound the same way, so the default winding rule also erases their overlap;
  // even-odd would leave the centre filled.
  p.rect(bx - br * 0.5, by - br * 0.09, br, br * 0.18);
  p.rect(bx - br * 0.09, by - br * 0.5, br * 0.18, br);
  p.clearPath();
}

}  // namespace

Raster makePicture(const nlohmann::json& recipe, const std::filesystem::path& photos,
                   const std::filesystem::path& bundle) {
  std::string kind = recipe.value("kind", "photo");
  std::vector<int> size = recipe.at("size").get<std::vector<int>>();
  int w = size.at(0), h = size.at(1);
  Painter p(w, h);
  if (kind == "photo") {
    Raster photo = readPng(photos / (recipe.at("photo").get<std::string>() + ".png"));
    if (recipe.contains("look")) {
      photo =
          applyLookTable(photo, readPng(bundle / (recipe.at("look").get<std::string>() + ".png")));
    }
    // The larger ratio covers the canvas and the overflow is cut evenly. A 600 by 300 photo on 400
    // by 400 gets a scale of 4/3, is drawn 800 by 400 and starts at x = -200.
    double s = std::max(double(w) / photo.width, double(h) / photo.height);
    p.image(photo, (w - photo.width * s) / 2, (h - photo.height * s) / 2, s);
    if (float shade = recipe.value("shade", 0.0f); shade > 0) {
      // Above 35% of the height the gradient extends its transparent first stop, so only the lower
      // part darkens, before the caption goes on top.
      p.setLinearGradient(0, h * 0.35, 0, h, {{0, {0, 0, 0, 0}}, {1, {0, 0, 0, shade}}});
      p.paint();
    }
    if (recipe.contains("caption")) {
      p.setColor({1, 1, 1, 1});
      p.text(recipe.at("caption"), w / 2.0, h * 0.86, h * 0.036, true);
    }
  } else if (kind == "placeholder") {
    p.setColor({0.86f, 0.86f, 0.87f, 1});
    p.paint();
    double u = std::min(w, h) * 0.36, x = (w - u) / 2, y = (h - u) / 2;
    p.setColor({0.62f, 0.62f, 0.64f, 1});
    pictureGlyph(p, x, y, u);
  } else if (kind == "empty-gallery") {
    emptyGallery(p, w, h, colorOf(recipe, "color", {0.55f, 0.55f, 0.57f, 1}));
  } else if (kind == "gradient") {
    p.setLinearGradient(
        0, 0, 0, h,
        {{0, colorOf(recipe, "from", {0, 0, 0, 0})}, {1, colorOf(recipe, "to", {0, 0, 0, 1})}});
    p.paint();
  } else if (kind == "label") {
    p.setColor(colorOf(recipe, "background", {0.08f, 0.08f, 0.08f, 1}));
    p.paint();
    p.setColor(colorOf(recipe, "color", {1, 1, 1, 1}));
    p.text(recipe.at("text"), w / 2.0, h / 2.0, h * recipe.value("textSize", 0.4f),
           recipe.value("bold", false), recipe.value("family", "DejaVu Sans"));
  } else {
    throw fnd::Error("picture: unknown kind \"" + kind + "\"");
  }
  Raster out = p.raster();
  // The two kinds meant to lie over something else keep their transparency unless the recipe asks
  // otherwise.
  if (recipe.value("opaque", kind != "gradient" && kind != "empty-gallery")) opaque(out);
  return out;
}

}  // namespace tools
