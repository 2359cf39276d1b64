/*
 * Turns camera pixels into pictures the screen can show: a live sensor frame into one preview
 * bitmap, a captured JPEG into a pair of photos cut to one band. Both paths mirror for the front
 * camera first and apply the look afterwards. What they need of the screen comes in through the
 * snapshot, and the functions keep no state between calls. A step that fails gives a null or empty
 * result, which the caller has to test.
 */
#include "camera/CapturePipeline.h"

#include <cmath>

#include "camera/CameraLooks.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImageSource.h"

namespace mirvok {
namespace {

// `band` is in the coordinates of the image's own extent, which need not start at zero.
std::shared_ptr<const ui::Image> renderBand(const ci::Image& image, const cg::Rect& band,
                                            const ci::Context& context) {
  const cg::ImageRef bitmap = context.createCGImage(image, band);
  return bitmap ? ui::Image::make(*bitmap) : nullptr;
}

// The capture's time tags, the rest of its metadata left behind.
cg::PropertyDictionary captureTimeOf(const cg::PropertyDictionary& captured) {
  cg::PropertyDictionary out;
  // Copies the listed keys that are present. A dictionary with none of them adds no empty entry to
  // the result.
  const auto keep = [&](const char* dictionary, std::initializer_list<const char*> keys) {
    const auto* from = cg::dictionaryValue(captured, dictionary);
    if (!from) return;
    cg::PropertyDictionary kept;
    for (const char* key : keys)
      if (const auto it = from->find(key); it != from->end()) kept.emplace(key, it->second);
    if (!kept.empty()) out[dictionary] = std::move(kept);
  };
  keep(cg::kImagePropertyTIFFDictionary, {cg::kImagePropertyTIFFDateTime});
  keep(cg::kImagePropertyExifDictionary,
       {cg::kImagePropertyExifDateTimeOriginal, cg::kImagePropertyExifDateTimeDigitized,
        cg::kImagePropertyExifOffsetTime, cg::kImagePropertyExifOffsetTimeOriginal,
        cg::kImagePropertyExifOffsetTimeDigitized});
  return out;
}

}  // namespace

cg::Rect portraitBand(cg::Size size) {
  // Rounded down before the test, so a side under one pixel counts as nothing: 7.9 × 0.5 becomes 7
  // × 0 and gives the empty rect.
  const double w = std::floor(size.width), h = std::floor(size.height);
  if (w <= 0 || h <= 0) return cg::Rect();
  // Wider than 9:16: the full height; taller: the full width.
  if (w * 16 > h * 9) {
    // 4032 × 3024 comes here: the width is 3024 * 9 / 16 = 1701 and the left edge floor(2331 / 2)
    // = 1165.
    const double bandWidth = std::round(h * 9 / 16);
    return cg::Rect(std::floor((w - bandWidth) / 2), 0, bandWidth, h);
  }
  // An exact 9:16 size lands here too and keeps its full height. For 10 × 40 the height is 17.8
  // rounded to 18, and the top is 11.
  const double bandHeight = std::round(w * 16 / 9);
  return cg::Rect(0, std::floor((h - bandHeight) / 2), w, bandHeight);
}

cg::ImageRef renderPreviewFrame(const ci::Image& frame, const CaptureSnapshot& shot,
                                const ci::Context& context) {
  const ci::Image source =
      shot.position == av::CaptureDevicePosition::front ? mirrorSensorFrame(frame) : frame;
  const ci::Image looked = applyCameraLook(shot.lookID, source);
  const cg::Rect extent = looked.extent();
  // A bitmap needs a finite size, so an empty or endless extent stops here.
  if (extent.isEmpty() || extent.isInfinite()) return nullptr;
  return context.createCGImage(looked, extent);
}

std::optional<CaptureImage> processCapturedPhoto(const fnd::Data& jpeg,
                                                 std::optional<uint32_t> orientation,
                                                 const CaptureSnapshot& shot,
                                                 const ci::Context& context) {
  if (!orientation || *orientation < 1 || *orientation > 8) return std::nullopt;
  const auto source = cg::ImageSource::createWithData(jpeg);
  const cg::ImageRef stored = source ? source->createImage(0) : nullptr;
  if (!stored) return std::nullopt;
  // Turned before the mirror and the band, which both work on the upright picture: 96 × 64 with
  // orientation 6 becomes 64 × 96.
  ci::Image upright = ci::Image::fromCGImage(stored).oriented(int(*orientation));
  if (shot.position == av::CaptureDevicePosition::front) upright = mirrorUpright(upright);
  const cg::Rect band = portraitBand(upright.extent().size);
  if (band.isEmpty()) return std::nullopt;
  // Both versions of one band: the extent starts at the origin once oriented.
  const cg::Rect origin = upright.extent();
  const cg::Rect rect = band.offsetBy(origin.minX(), origin.minY());
  CaptureImage photo;
  photo.filter = shot.lookID;
  photo.originalImage = renderBand(upright, rect, context);
  // The look is applied to the whole upright picture and the cut comes last, with the same rect as
  // the original.
  photo.processedImage = renderBand(applyCameraLook(shot.lookID, upright), rect, context);
  if (!photo.originalImage || !photo.processedImage) return std::nullopt;
  // `source` is set here, because without it `stored` would have been null. A photo without
  // properties is kept, with an empty capture time.
  photo.captureTime = captureTimeOf(source->copyProperties(0).value_or(cg::PropertyDictionary{}));
  return photo;
}

}  // namespace mirvok
