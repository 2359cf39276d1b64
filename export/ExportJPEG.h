#pragma once

// The JPEG that an export puts into the photo library: the rendered pixels, upright, with the
// camera's description of the shot from the source photo's metadata and the app's description.

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/foundation/Data.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PropertyValue.h"
#include "platform/uikit/Image.h"

namespace mirvok {

// The export JPEG: orientation 1 at the top level and in {TIFF}; the description, when not
// empty, as the IPTC caption, the TIFF image description and the Exif user comment; the maker
// dictionary only with the setting "hdrExportEnabled"; layout entries that no longer describe
// the pixels dropped. When the camera information does not survive the encoding it is tried
// once more with a minimal set; the first file is returned when that does not help. Nothing
// only when the image has no bitmap or cannot be encoded.
std::optional<fnd::Data> jpegDataWithMetadata(const std::shared_ptr<const ui::Image>& image,
                                              const std::optional<cg::PropertyDictionary>& metadata,
                                              const std::optional<std::string>& description);

// The seven top-level dictionaries and the orientation kept; TIFF strip, tile and size entries
// and the Exif pixel dimensions removed.
cg::PropertyDictionary sanitizeExportMetadata(const cg::PropertyDictionary& metadata);
// 300 dpi both ways.
cg::PropertyDictionary addExportDPI(cg::PropertyDictionary properties);
// At quality 1.0 with 300 dpi; nothing when the encoder fails.
std::optional<fnd::Data> encodeExportJPEG(const cg::ImageRef& image,
                                          const cg::PropertyDictionary& properties);
// The labels "Make", "Model", "LensMake", "LensModel" and "GPS" that have a value (a text only
// when not empty).
std::set<std::string> cameraInfoSignature(const cg::PropertyDictionary& properties);
// Whether the file read back carries every camera label of `properties`.
bool cameraInfoSurvived(const cg::PropertyDictionary& properties, const fnd::Data& data);
// Orientation 1, the TIFF and Exif keep-lists, GPS and the IPTC caption.
cg::PropertyDictionary minimalExportMetadata(const cg::PropertyDictionary& properties);
// The file's picture encoded again with `properties` (and 300 dpi).
std::optional<fnd::Data> reencodeFromSource(const cg::PropertyDictionary& properties,
                                            const fnd::Data& data);

// The bitmap of the image turned upright; its own bitmap when it is already up.
cg::ImageRef uprightBitmap(const ui::Image& image);

}  // namespace mirvok
