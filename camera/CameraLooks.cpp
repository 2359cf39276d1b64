/*
 * Turns a look code into the name of a table picture and renders an image through that table, and
 * mirrors images with plain affine transforms. Applying a look goes through the same lookup that
 * callers can query, so both agree on which codes have a table. The functions here keep no state
 * between calls.
 */
#include "camera/CameraLooks.h"

#include <array>
#include <utility>

#include "platform/foundation/Logger.h"
#include "render/photo/RenderContext.h"

namespace mirvok {
namespace {

// Look code and its table picture, compared in this order.
constexpr std::array<std::pair<const char*, const char*>, 37> kCameraLooks{{
    {"NOE01", "LUT-NOE01"},
    {"NOE02", "LUT-NOE02"},
    {"NOE03", "LUT-NOE03"},
    {"BR01", "LUT-BR01"},
    {"BR02", "LUT-L10"},
    {"BR03", "LUT-BA4"},
    {"BR04", "LUT-BR04-N"},
    {"CH01", "LUT-CH01"},
    {"CH02", "LUT-CH02"},
    {"CH03", "LUT-CH03-N"},
    {"MW01", "LUT-MDY01"},
    {"MW02", "LUT-MDY02"},
    {"MW03", "LUT-MDY03"},
    {"MDY04", "LUT-MDY04-N"},
    {"WG01", "LUT-WRM01"},
    {"WRM02", "LUT-WRM02-N"},
    {"WRM03", "LUT-SU4"},
    {"WRM04", "LUT-WRM04-N"},
    {"VI01", "LUT-VI01"},
    {"VI02", "LUT-VI02"},
    {"VI03", "LUT-VI03"},
    {"VI04", "LUT-VI04"},
    {"VI05", "LUT-VI05-N"},
    {"VI06", "LUT-VI06-N"},
    {"FLM01", "LUT-FLM01"},
    {"FLM02", "LUT-FLM02"},
    {"FLM03", "LUT-FLM03"},
    {"FLM04", "LUT-FLM04-KODAKPORTA160N"},
    {"FLM05", "LUT-FLM05"},
    {"FLM06", "LUT-FLM06-N"},
    {"FLM07", "LUT-FLM07"},
    {"BW01", "LUT-BW01"},
    {"BW02", "LUT-BW02"},
    {"BW03", "LUT-BW03"},
    {"BW04", "LUT-BW04"},
    {"BW05", "LUT-BW05"},
    {"BW06", "LUT-BW06"},
}};

}  // namespace

std::optional<std::string> cameraLookupTable(const std::string& lookID) {
  // The whole string must match, case included, and the picture's name need not resemble the code:
  // "BR02" gives "LUT-L10".
  for (const auto& [code, table] : kCameraLooks)
    if (lookID == code) return std::string(table);
  return std::nullopt;
}

ci::Image applyCameraLook(const std::string& lookID, const ci::Image& image) {
  const auto table = cameraLookupTable(lookID);
  if (!table) {
    fnd::print("No filter found");
    return image;
  }
  return applyLookupTable(image, *table);
}

ci::Image mirrorSensorFrame(const ci::Image& image) {
  const cg::Rect e = image.extent();
  // An empty or infinite extent has no usable edges to mirror about.
  if (e.isEmpty() || e.isInfinite()) return image;
  // Adding both edges keeps the extent in place even when its origin is not 0: for y from 10 to
  // 30, 10 goes to 40 − 10 = 30.
  return image.transformed(cg::AffineTransform{1, 0, 0, -1, 0, e.minY() + e.maxY()});
}

ci::Image mirrorUpright(const ci::Image& image) {
  const cg::Rect e = image.extent();
  if (e.isEmpty() || e.isInfinite()) return image;
  return image.transformed(cg::AffineTransform{-1, 0, 0, 1, e.minX() + e.maxX(), 0});
}

}  // namespace mirvok
