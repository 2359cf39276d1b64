/*
 * Turns a rendered picture and the source photo's metadata into JPEG bytes. jpegDataWithMetadata
 * drives the rest: it turns the pixels upright, merges orientation and description into a copy of
 * the metadata, filters that copy and encodes it. The result is then read back, and if a camera
 * label went missing, the first file is encoded again with a shorter metadata set. The smaller
 * functions work on copies or const references, so the caller's metadata stays unchanged
 * throughout.
 */
#include "export/ExportJPEG.h"

#include <algorithm>
#include <array>

#include "export/LExportMetadataDiag.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageDestination.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImageSource.h"

namespace mirvok {
namespace {

constexpr const char* kJPEG = "public.jpeg";

const std::array<const char*, 7> kKeptTopLevel = {
    cg::kImagePropertyTIFFDictionary,  cg::kImagePropertyExifDictionary,
    cg::kImagePropertyExifAuxDictionary, cg::kImagePropertyGPSDictionary,
    cg::kImagePropertyIPTCDictionary,  cg::kImagePropertyMakerAppleDictionary,
    cg::kImagePropertyOrientation};

// These entries describe how the source file laid out its own pixels. The export writes a new
// raster, so carrying them over would contradict the file they end up in.
const std::array<const char*, 12> kDroppedTIFF = {
    "TileWidth",     "TileLength",      "Compression",         "PhotometricInterpretation",
    "RowsPerStrip",  "StripOffsets",    "StripByteCounts",     "PlanarConfiguration",
    "SamplesPerPixel", "BitsPerSample", "ImageWidth",          "ImageLength"};

const std::array<const char*, 6> kMinimalTIFF = {
    cg::kImagePropertyTIFFMake,     cg::kImagePropertyTIFFModel,
    cg::kImagePropertyTIFFSoftware, cg::kImagePropertyTIFFDateTime,
    cg::kImagePropertyTIFFImageDescription, cg::kImagePropertyTIFFOrientation};

const std::array<const char*, 11> kMinimalExif = {
    cg::kImagePropertyExifDateTimeOriginal, cg::kImagePropertyExifDateTimeDigitized,
    cg::kImagePropertyExifLensMake,         cg::kImagePropertyExifLensModel,
    cg::kImagePropertyExifFNumber,          cg::kImagePropertyExifExposureTime,
    cg::kImagePropertyExifISOSpeedRatings,  cg::kImagePropertyExifFocalLength,
    cg::kImagePropertyExifFocalLenIn35mmFilm, cg::kImagePropertyExifExposureBiasValue,
    cg::kImagePropertyExifUserComment};

// Keys absent from the dictionary are skipped, so the result holds no empty placeholders.
template <size_t N>
cg::PropertyDictionary keeping(const cg::PropertyDictionary& dictionary,
                               const std::array<const char*, N>& keys) {
  cg::PropertyDictionary out;
  for (const char* key : keys)
    if (auto it = dictionary.find(key); it != dictionary.end()) out.emplace(key, it->second);
  return out;
}

// Gives a copy, so a change reaches the properties only once the caller stores the dictionary
// back.
cg::PropertyDictionary dictionaryOrEmpty(const cg::PropertyDictionary& p, const char* key) {
  const auto* d = cg::dictionaryValue(p, key);
  return d ? *d : cg::PropertyDictionary{};
}

// Besides null, only an empty string counts as missing. A value that isn't text counts whatever it
// holds, so a number 0 is present.
bool hasValue(const cg::PropertyValue* value) {
  if (!value) return false;
  const auto* text = value->string();
  return !text || !text->empty();
}

const cg::PropertyValue* member(const cg::PropertyDictionary& p, const char* dictionary,
                                const char* key) {
  const auto* d = cg::dictionaryValue(p, dictionary);
  if (!d) return nullptr;
  const auto it = d->find(key);
  return it == d->end() ? nullptr : &it->second;
}

std::optional<cg::PropertyDictionary> readBack(const fnd::Data& data) {
  const auto source = cg::ImageSource::createWithData(data);
  if (!source) return std::nullopt;
  return source->copyProperties(0);
}

// EXIF numbers the turned cases in an order that is easy to mix up: right is 6 and left is 8. A 12
// × 8 bitmap marked right therefore gets 6 and comes out as 8 × 12.
int exifOrientation(ui::Image::Orientation o) {
  using O = ui::Image::Orientation;
  switch (o) {
    case O::up: return 1;
    case O::upMirrored: return 2;
    case O::down: return 3;
    case O::downMirrored: return 4;
    case O::leftMirrored: return 5;
    case O::right: return 6;
    case O::rightMirrored: return 7;
    case O::left: return 8;
  }
  return 1;
}

}  // namespace

// A missing bitmap passes straight through as null, so callers have to check the result.
cg::ImageRef uprightBitmap(const ui::Image& image) {
  const auto bitmap = image.cgImage();
  if (!bitmap || image.orientation() == ui::Image::Orientation::up) return bitmap;
  return cg::imageByApplyingOrientation(bitmap, exifOrientation(image.orientation()));
}

cg::PropertyDictionary sanitizeExportMetadata(const cg::PropertyDictionary& metadata) {
  cg::PropertyDictionary out = keeping(metadata, kKeptTopLevel);
  // The count check comes first because operator[] would add an entry for a missing key. A kept
  // key whose value is not a dictionary gives null here and stays untouched.
  if (auto* tiff = out.count(cg::kImagePropertyTIFFDictionary)
                       ? out[cg::kImagePropertyTIFFDictionary].dictionary()
                       : nullptr)
    for (const char* key : kDroppedTIFF) tiff->erase(key);
  if (auto* exif = out.count(cg::kImagePropertyExifDictionary)
                       ? out[cg::kImagePropertyExifDictionary].dictionary()
                       : nullptr) {
    // The source's pixel size need not match the rendered picture's, so it must not travel along.
    exif->erase(cg::kImagePropertyExifPixelXDimension);
    exif->erase(cg::kImagePropertyExifPixelYDimension);
  }
  return out;
}

cg::PropertyDictionary addExportDPI(cg::PropertyDictionary properties) {
  properties[cg::kImagePropertyDPIWidth] = 300;
  properties[cg::kImagePropertyDPIHeight] = 300;
  return properties;
}

std::optional<fnd::Data> encodeExportJPEG(const cg::ImageRef& image,
                                          const cg::PropertyDictionary& properties) {
  // The destination is made for exactly one image. Its bytes are complete only after finalize
  // succeeds, which is why data is read last.
  const auto destination = cg::ImageDestination::createWithData(kJPEG, 1);
  if (!destination || !image) return std::nullopt;
  auto withQuality = addExportDPI(properties);
  withQuality[cg::kImageDestinationLossyCompressionQuality] = 1.0;
  destination->addImage(image, withQuality);
  if (!destination->finalize()) return std::nullopt;
  return destination->data();
}

std::set<std::string> cameraInfoSignature(const cg::PropertyDictionary& p) {
  std::set<std::string> labels;
  if (hasValue(member(p, cg::kImagePropertyTIFFDictionary, cg::kImagePropertyTIFFMake)))
    labels.insert("Make");
  if (hasValue(member(p, cg::kImagePropertyTIFFDictionary, cg::kImagePropertyTIFFModel)))
    labels.insert("Model");
  if (hasValue(member(p, cg::kImagePropertyExifDictionary, cg::kImagePropertyExifLensMake)))
    labels.insert("LensMake");
  if (hasValue(member(p, cg::kImagePropertyExifDictionary, cg::kImagePropertyExifLensModel)))
    labels.insert("LensModel");
  // GPS counts by the presence of its dictionary alone; unlike the four text labels, its contents
  // are not looked at.
  if (p.count(cg::kImagePropertyGPSDictionary)) labels.insert("GPS");
  return labels;
}

// Compares which labels are present, not their values. If Make and GPS are wanted, a file with
// GPS, Make and Model passes, while one with only Make fails. With nothing wanted the answer is
// true without reading the file; an unreadable file is a failure only when something was wanted.
bool cameraInfoSurvived(const cg::PropertyDictionary& properties, const fnd::Data& data) {
  const auto wanted = cameraInfoSignature(properties);
  if (wanted.empty()) return true;
  const auto read = readBack(data);
  if (!read) return false;
  const auto got = cameraInfoSignature(*read);
  // std::includes needs both ranges sorted, which std::set guarantees.
  return std::includes(got.begin(), got.end(), wanted.begin(), wanted.end());
}

// Starts from an empty set and copies in what is listed, so an entry that isn't named here is
// dropped, the maker dictionary among them.
cg::PropertyDictionary minimalExportMetadata(const cg::PropertyDictionary& p) {
  cg::PropertyDictionary out{{cg::kImagePropertyOrientation, 1}};
  if (const auto* tiff = cg::dictionaryValue(p, cg::kImagePropertyTIFFDictionary))
    out[cg::kImagePropertyTIFFDictionary] = keeping(*tiff, kMinimalTIFF);
  if (const auto* exif = cg::dictionaryValue(p, cg::kImagePropertyExifDictionary))
    out[cg::kImagePropertyExifDictionary] = keeping(*exif, kMinimalExif);
  if (auto it = p.find(cg::kImagePropertyGPSDictionary); it != p.end())
    out[cg::kImagePropertyGPSDictionary] = it->second;
  if (const auto* caption =
          member(p, cg::kImagePropertyIPTCDictionary, cg::kImagePropertyIPTCCaptionAbstract))
    out[cg::kImagePropertyIPTCDictionary] =
        cg::PropertyDictionary{{cg::kImagePropertyIPTCCaptionAbstract, *caption}};
  return out;
}

// Takes its picture from the already encoded file, at index 0, so no bitmap is needed for the
// second attempt.
std::optional<fnd::Data> reencodeFromSource(const cg::PropertyDictionary& properties,
                                            const fnd::Data& data) {
  const auto source = cg::ImageSource::createWithData(data);
  if (!source) return std::nullopt;
  const auto destination = cg::ImageDestination::createWithData(kJPEG, 1);
  if (!destination) return std::nullopt;
  destination->addImageFromSource(source, 0, addExportDPI(properties));
  if (!destination->finalize()) return std::nullopt;
  return destination->data();
}

std::optional<fnd::Data> jpegDataWithMetadata(const std::shared_ptr<const ui::Image>& image,
                                              const std::optional<cg::PropertyDictionary>& metadata,
                                              const std::optional<std::string>& description) {
  if (!image) return std::nullopt;
  const auto bitmap = uprightBitmap(*image);
  if (!bitmap) return std::nullopt;

  cg::PropertyDictionary p = metadata.value_or(cg::PropertyDictionary{});
  // The three dictionaries are edited as copies and stored back below. Any change to them has to
  // come before those moves.
  auto exif = dictionaryOrEmpty(p, cg::kImagePropertyExifDictionary);
  auto tiff = dictionaryOrEmpty(p, cg::kImagePropertyTIFFDictionary);
  auto iptc = dictionaryOrEmpty(p, cg::kImagePropertyIPTCDictionary);
  // Without a description the source's own caption, image description and comment stay as they
  // were.
  if (description && !description->empty()) {
    iptc[cg::kImagePropertyIPTCCaptionAbstract] = *description;
    tiff[cg::kImagePropertyTIFFImageDescription] = *description;
    exif[cg::kImagePropertyExifUserComment] = *description;
  }
  // The pixels are already upright, so a source value such as 6 would make a viewer turn them a
  // second time.
  p[cg::kImagePropertyOrientation] = 1;
  tiff[cg::kImagePropertyTIFFOrientation] = 1;
  p[cg::kImagePropertyExifDictionary] = std::move(exif);
  p[cg::kImagePropertyTIFFDictionary] = std::move(tiff);
  p[cg::kImagePropertyIPTCDictionary] = std::move(iptc);
  // sanitizeExportMetadata keeps the maker dictionary, so this erase is what holds it back when
  // the setting is off.
  if (!fnd::UserDefaults::standard()->boolean("hdrExportEnabled"))
    p.erase(cg::kImagePropertyMakerAppleDictionary);
  // From here on q is the yardstick: the survival check compares the file with what was really
  // sent to the encoder, so entries filtered out here cannot count as lost.
  const cg::PropertyDictionary q = sanitizeExportMetadata(p);

  // The guard avoids building the key lists when diagnostics are off.
  if (LExportMetadataDiag::isEnabled()) {
    LExportMetadataDiag::log("källa: baseMetadata=" +
                             (metadata ? LExportMetadataDiag::sortedKeys(*metadata) : "NIL"));
    LExportMetadataDiag::log("skickar till ImageIO: " + LExportMetadataDiag::sortedKeys(q));
    if (const auto* d = cg::dictionaryValue(q, cg::kImagePropertyTIFFDictionary))
      LExportMetadataDiag::log("  {TIFF}: " + LExportMetadataDiag::sortedKeys(*d));
    if (const auto* d = cg::dictionaryValue(q, cg::kImagePropertyExifDictionary))
      LExportMetadataDiag::log("  {Exif}: " + LExportMetadataDiag::sortedKeys(*d));
  }

  const auto first = encodeExportJPEG(bitmap, q);
  if (!first) return std::nullopt;
  LExportMetadataDiag::compare("skarp export", *first, q);
  LExportMetadataDiag::bisect(q);
  LExportMetadataDiag::reinject(q, *first);
  LExportMetadataDiag::dump(*first, "mirvok-exif-probe.jpg");
  if (cameraInfoSurvived(q, *first)) return first;

  fnd::print("⚠️ jpegDataWithMetadata: kamerainfo tappades av ImageIO — försöker med minimal metadata");
  // The four text labels and GPS are all covered by the minimal set, so the second check asks for
  // the same labels as the first. What gets sacrificed is the other metadata.
  const auto minimal = minimalExportMetadata(q);
  const auto second = reencodeFromSource(minimal, *first);
  if (second && cameraInfoSurvived(minimal, *second)) return second;
  fnd::print("⚠️ jpegDataWithMetadata: minimal metadata hjälpte inte — exporterar utan kamerainfo");
  // A file without its camera information is still a finished export, so lost metadata alone never
  // makes the export fail.
  return first;
}

}  // namespace mirvok
