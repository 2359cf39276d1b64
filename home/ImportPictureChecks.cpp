/*
 * Recognises RAW files, looks for a type hint that gets a larger picture out of a file than its
 * first decode, and turns bitmaps upright. The three functions share no state and can be called in
 * any order.
 */
#include "home/ImportPictureChecks.h"

#include <cmath>

#include "Model/PictureBitmaps.h"
#include "platform/coreimage/RAWFilter.h"
#include "platform/graphics/ImageSource.h"
#include "platform/graphics/UTType.h"

namespace mirvok {

bool isRawImage(const std::optional<std::string>& typeIdentifier,
                const std::filesystem::path& file) {
  // A type that is unknown or not RAW does not settle the matter; the extension is tried next.
  if (typeIdentifier)
    if (auto type = cg::UTType::withIdentifier(*typeIdentifier);
        type && type->conforms(cg::UTType::rawImage()))
      return true;
  std::string extension = file.extension().string();
  // substr(1), which drops the dot, would throw on an empty string.
  if (extension.empty()) return false;
  auto type = cg::UTType::withFilenameExtension(extension.substr(1), cg::UTType::data());
  return type && type->conforms(cg::UTType::rawImage());
}

std::optional<std::string> rawRescueTypeHint(int64_t decodedWidth, int64_t decodedHeight,
                                             const std::vector<uint8_t>& bytes) {
  const int64_t pixels = decodedWidth * decodedHeight;
  if (pixels >= 1'000'000 || bytes.size() <= 2'000'000) return std::nullopt;
  for (const char* hint : kRawTypeHints) {
    auto filter = ci::RAWFilter::make(bytes, hint);
    if (!filter) continue;
    auto output = filter->outputImage();
    if (!output) continue;
    const cg::Rect extent = output->extent();
    // An infinite or NaN size has no integer value, so it must be ruled out before the conversion
    // below.
    if (!std::isfinite(extent.width()) || !std::isfinite(extent.height())) continue;
    // A 640 × 480 decode has 307,200 pixels, so a development needs more than 1,228,800 to be
    // chosen.
    if (int64_t(extent.width()) * int64_t(extent.height()) > 4 * pixels) return std::string(hint);
  }
  return std::nullopt;
}

std::shared_ptr<const ui::Image> uprightImage(const cg::ImageRef& bitmap, int64_t exif,
                                              double scale) {
  if (!bitmap) return nullptr;
  // Decoded and drawn bitmaps are not written to again: shared where they are in the
  // picture's form.
  if (imageOrientation(exif) == ui::Image::Orientation::up)
    return makePicture(bitmap, scale, ui::Image::Orientation::up);
  // Drawing with the orientation applied; the wrapped bitmap when that yields nothing.
  if (auto upright = cg::imageByApplyingOrientation(bitmap, int(exif)))
    return makePicture(std::move(upright), scale, ui::Image::Orientation::up);
  return makePicture(bitmap, scale, imageOrientation(exif));
}

}  // namespace mirvok
