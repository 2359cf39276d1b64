#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/uikit/Image.h"

namespace mirvok {

// The RAW types tried, in this order, when a large file decodes only to its small preview.
inline constexpr std::array<const char*, 15> kRawTypeHints = {
    "com.adobe.raw-image",        "com.nikon.raw-image",         "com.canon.cr2-raw-image",
    "com.sony.arw-raw-image",     "com.fuji.raw-image",          "com.panasonic.rw2-raw-image",
    "com.olympus.raw-image",      "com.pentax.raw-image",        "com.nikon.nrw-raw-image",
    "com.sony.sr2-raw-image",     "com.phaseone.raw-image",      "com.hasselblad.3fr-raw-image",
    "com.leica.rwl-raw-image",    "com.kodak.raw-image",         "com.samsung.raw-image"};

// A camera RAW file: by the image source's type identifier, else by the file's extension.
bool isRawImage(const std::optional<std::string>& typeIdentifier,
                const std::filesystem::path& file);

// For a decode under 1,000,000 pixels of a file over 2,000,000 bytes: the first RAW hint whose
// development has more than four times the decoded pixels; none otherwise.
std::optional<std::string> rawRescueTypeHint(int64_t decodedWidth, int64_t decodedHeight,
                                             const std::vector<uint8_t>& bytes);

// The bitmap with its pixels upright and its orientation up; the bitmap as it is for
// orientation 1 (or an orientation that does not apply).
std::shared_ptr<const ui::Image> uprightImage(const cg::ImageRef& bitmap,
                                              int64_t exifOrientation, double scale = 1);

}  // namespace mirvok
