/*
 * Renders Core Image layers to float pixels and caches them under the caller's key joined with the
 * extent. A miss builds the layer, renders it through the shared render context and stores the
 * result; when it cannot be kept, the built image is returned instead. The shared instance empties
 * itself on a memory warning. A per-thread flag, set while a OneShot lives, bypasses lookup and
 * storage.
 */
#include "render/photo/KeptLayers.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/coreimage/Context.h"
#include "platform/coreimage/Errors.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/ApplicationNotifications.h"
#include "render/photo/RenderContext.h"

namespace mirvok {
namespace {

bool wholePixels(const cg::Rect& r) {
  const double v[] = {r.origin.x, r.origin.y, r.size.width, r.size.height};
  for (double d : v)
    if (!std::isfinite(d) || d != std::floor(d)) return false;
  return r.size.width >= 1 && r.size.height >= 1;
}

std::string extentKey(const cg::Rect& r) {
  return std::to_string(std::int64_t(r.origin.x)) + "," + std::to_string(std::int64_t(r.origin.y)) +
         "," + std::to_string(std::int64_t(r.size.width)) + "x" +
         std::to_string(std::int64_t(r.size.height));
}

thread_local bool tOneShot = false;

}  // namespace

// The earlier value is put back at the end, so leaving a nested OneShot keeps the outer one in
// force. Work handed to another thread is not covered.
KeptLayers::OneShot::OneShot() : was_(tOneShot) { tOneShot = true; }
KeptLayers::OneShot::~OneShot() { tOneShot = was_; }

KeptLayers& KeptLayers::shared() {
  static KeptLayers layers;
  static const fnd::ObserverToken token = fnd::NotificationCenter::defaultCenter().addObserver(
      ui::kApplicationDidReceiveMemoryWarningNotification, nullptr, nullptr,
      [](const fnd::Notification&) { layers.removeAll(); });
  return layers;
}

KeptLayers::KeptLayers() {
  cache_.setCountLimit(kMaxLayers);
  cache_.setTotalCostLimit(kMaxPixels);
}

std::optional<ci::Image> KeptLayers::layer(
    const std::string& key, const cg::Rect& extent,
    const std::function<std::optional<ci::Image>()>& make, std::shared_ptr<const void> source) {
  if (tOneShot) return make();
  // The area is computed in double, so a huge extent cannot wrap round to a small one. 2048 × 2048
  // is exactly the limit and is still kept.
  const bool keepable = wholePixels(extent) && extent.size.width * extent.size.height <=
                                                   double(kMaxPixels);
  const std::string fullKey = keepable ? key + "@" + extentKey(extent) : std::string();
  if (keepable)
    if (auto kept = cache_.object(fullKey)) return kept->image;
  auto built = make();
  const auto& context = RenderContext::sharedContext();
  if (!built || !keepable || !context) return built;
  const auto w = static_cast<std::size_t>(extent.size.width);
  const auto h = static_cast<std::size_t>(extent.size.height);
  const std::size_t rowBytes = w * 4 * sizeof(float);
  std::vector<std::uint8_t> pixels(rowBytes * h);
  try {
    // Working values as they are: the kept layer reads back exactly as the built one.
    context->render(*built, pixels.data(), rowBytes, extent, ci::Format::RGBAf, nullptr);
    ci::Image kept = ci::Image::fromBitmapData(std::move(pixels), rowBytes,
                                               {double(w), double(h)}, ci::Format::RGBAf, nullptr);
    // The bitmap image starts at (0, 0), so it is moved back to where the built layer lay.
    if (extent.origin.x != 0 || extent.origin.y != 0)
      kept = kept.transformed(cg::AffineTransform::translation(extent.origin.x, extent.origin.y));
    // The cost is in pixels, the unit of the total cost limit.
    cache_.setObject({kept, std::move(source)}, fullKey, w * h);
    return kept;
  } catch (const ci::RenderError&) {
    return built;
  }
}

}  // namespace mirvok
