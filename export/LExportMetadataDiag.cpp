/*
 * Finds out where photo metadata gets lost on the way from an export to the photo library. Encoded
 * bytes are parsed back and checked field by field against the metadata they should carry, and the
 * differences are logged. The same check serves the written file, a small test picture with parts
 * of the metadata left out, the metadata put into the real file again, and the asset read back
 * from the library after a save. Apart from the plain logging helpers, the public functions do
 * nothing unless diagnostics are enabled, and they report failures in the log instead of passing
 * them on.
 */
#include "export/LExportMetadataDiag.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/foundation/Container.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageDestination.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImageSource.h"
#include "platform/photos/Asset.h"
#include "platform/photos/AssetResourceManager.h"
#include "platform/photos/ChangeRequests.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/uikit/Image.h"

namespace mirvok {
namespace {

using Read = std::function<std::optional<cg::PropertyValue>(const cg::PropertyDictionary&)>;

// One metadata value to look for. `read` gives nullopt when it is absent. `storage` tells how EXIF
// keeps it: a value of up to 4 bytes sits inline in its directory entry, a longer one elsewhere
// with the entry holding its offset. ISO as a 16-bit number is inline, FNumber as an 8-byte
// rational is not.
struct Field {
  std::string label;
  std::string storage;
  Read read;
};

// Builds a reader for one key of a nested dictionary; a missing dictionary and a missing key both
// read as nullopt. The reader keeps the two pointers, not copies of the text, so they must outlive
// it, as the property constants in the table do.
Read inDictionary(const char* dictionary, const char* key) {
  return [dictionary, key](const cg::PropertyDictionary& p) -> std::optional<cg::PropertyValue> {
    const auto* d = cg::dictionaryValue(p, dictionary);
    if (!d) return std::nullopt;
    const auto it = d->find(key);
    if (it == d->end()) return std::nullopt;
    return it->second;
  };
}

// Built on first use and shared by all checks, so a row added here shows up in each of them.
// Storage is compared with "inline" only; any other text is counted as offset.
const std::vector<Field>& fields() {
  using namespace cg;
  static const std::vector<Field> table = {
      {"TIFF.Make", "offset", inDictionary(kImagePropertyTIFFDictionary, kImagePropertyTIFFMake)},
      {"TIFF.Model", "offset", inDictionary(kImagePropertyTIFFDictionary, kImagePropertyTIFFModel)},
      {"TIFF.Software", "offset",
       inDictionary(kImagePropertyTIFFDictionary, kImagePropertyTIFFSoftware)},
      {"TIFF.DateTime", "offset",
       inDictionary(kImagePropertyTIFFDictionary, kImagePropertyTIFFDateTime)},
      {"TIFF.ImageDescription", "offset",
       inDictionary(kImagePropertyTIFFDictionary, kImagePropertyTIFFImageDescription)},
      {"Exif.LensMake", "offset",
       inDictionary(kImagePropertyExifDictionary, kImagePropertyExifLensMake)},
      {"Exif.LensModel", "offset",
       inDictionary(kImagePropertyExifDictionary, kImagePropertyExifLensModel)},
      {"Exif.DateTimeOriginal", "offset",
       inDictionary(kImagePropertyExifDictionary, kImagePropertyExifDateTimeOriginal)},
      {"Exif.UserComment", "offset",
       inDictionary(kImagePropertyExifDictionary, kImagePropertyExifUserComment)},
      {"Exif.FNumber", "offset",
       inDictionary(kImagePropertyExifDictionary, kImagePropertyExifFNumber)},
      {"Exif.ExposureTime", "offset",
       inDictionary(kImagePropertyExifDictionary, kImagePropertyExifExposureTime)},
      {"Exif.ExposureBias", "offset",
       inDictionary(kImagePropertyExifDictionary, kImagePropertyExifExposureBiasValue)},
      {"Exif.FocalLength", "offset",
       inDictionary(kImagePropertyExifDictionary, kImagePropertyExifFocalLength)},
      {"Exif.ISO", "inline",
       inDictionary(kImagePropertyExifDictionary, kImagePropertyExifISOSpeedRatings)},
      {"Exif.Focal35", "inline",
       inDictionary(kImagePropertyExifDictionary, kImagePropertyExifFocalLenIn35mmFilm)},
      {"GPS", "offset",
       [](const cg::PropertyDictionary& p) -> std::optional<cg::PropertyValue> {
         // Reports presence in place of the coordinates, which keeps the location out of the log.
         if (!p.count(kImagePropertyGPSDictionary)) return std::nullopt;
         return cg::PropertyValue("present");
       }},
      {"IPTC.Caption", "offset",
       inDictionary(kImagePropertyIPTCDictionary, kImagePropertyIPTCCaptionAbstract)},
  };
  return table;
}

// A named way of cutting down the metadata before a test write.
struct Variant {
  std::string name;
  std::function<cg::PropertyDictionary(cg::PropertyDictionary)> transform;
};

// Works on its own copy, so the caller's dictionary is left as it was unless moved in. Nothing
// changes if the nested dictionary or the key is missing.
cg::PropertyDictionary withoutMember(cg::PropertyDictionary p, const char* dictionary,
                                     const char* key) {
  if (auto it = p.find(dictionary); it != p.end())
    if (auto* d = it->second.dictionary()) d->erase(key);
  return p;
}

cg::PropertyDictionary without(cg::PropertyDictionary p, const char* key) {
  p.erase(key);
  return p;
}

// The cases bisect tries. "full" is the baseline, the next ones leave out one part each, and the
// last two keep only a few. If fields vanish with "full" but survive when one part is left out,
// that part is tied to the loss.
const std::vector<Variant>& variants() {
  using namespace cg;
  static const std::vector<Variant> table = {
      {"full", [](cg::PropertyDictionary p) { return p; }},
      {"utan Exif.UserComment",
       [](cg::PropertyDictionary p) {
         return withoutMember(std::move(p), kImagePropertyExifDictionary,
                              kImagePropertyExifUserComment);
       }},
      {"utan IPTC",
       [](cg::PropertyDictionary p) { return without(std::move(p), kImagePropertyIPTCDictionary); }},
      {"utan GPS",
       [](cg::PropertyDictionary p) { return without(std::move(p), kImagePropertyGPSDictionary); }},
      {"utan TIFF.ImageDescription",
       [](cg::PropertyDictionary p) {
         return withoutMember(std::move(p), kImagePropertyTIFFDictionary,
                              kImagePropertyTIFFImageDescription);
       }},
      {"utan ExifAux",
       [](cg::PropertyDictionary p) {
         return without(std::move(p), kImagePropertyExifAuxDictionary);
       }},
      {"utan MakerApple",
       [](cg::PropertyDictionary p) {
         return without(std::move(p), kImagePropertyMakerAppleDictionary);
       }},
      {"endast TIFF+Exif",
       [](cg::PropertyDictionary p) {
         cg::PropertyDictionary out;
         for (const char* key : {kImagePropertyTIFFDictionary, kImagePropertyExifDictionary})
           if (auto it = p.find(key); it != p.end()) out.emplace(key, it->second);
         return out;
       }},
      {"endast TIFF.Make/Model (kontroll)",
       [](cg::PropertyDictionary p) {
         // The control case holds at most two short text fields. The TIFF dictionary is written
         // even when it ends up empty.
         cg::PropertyDictionary tiff;
         if (const auto* d = cg::dictionaryValue(p, kImagePropertyTIFFDictionary))
           for (const char* key : {kImagePropertyTIFFMake, kImagePropertyTIFFModel})
             if (auto it = d->find(key); it != d->end()) tiff.emplace(key, it->second);
         return cg::PropertyDictionary{{kImagePropertyTIFFDictionary, tiff}};
       }},
  };
  return table;
}

// One way of handing a picture to the photo library: as bytes or as a file, with or without a
// creation date set by the app.
struct IngestVariant {
  std::string tag;
  bool useFileURL;
  bool overrideCreationDate;
};

// All four combinations of the two choices, so that each can be judged alone: A against B differs
// only in bytes or file, A against D only in the date.
const std::vector<IngestVariant> kIngestVariants = {{"A-data-nyttdatum", false, true},
                                                    {"B-fileURL-nyttdatum", true, true},
                                                    {"C-fileURL-origdatum", true, false},
                                                    {"D-data-origdatum", false, false}};

// Turns a value into log text. Arrays are written element by element, so one holding the texts "a"
// and "b" gives "a,b". A missing value gives a dash, which keeps it apart from an empty text.
std::string describe(const std::optional<cg::PropertyValue>& value) {
  if (!value) return "—";
  if (const auto* array = value->array()) {
    std::string out;
    for (size_t i = 0; i < array->size(); ++i)
      out += (i ? "," : "") + describe((*array)[i]);
    return out;
  }
  if (const auto* text = value->string()) return *text;
  return value->description();
}

// Reads the properties of the first image. Bytes that cannot be opened as an image give nullopt.
std::optional<cg::PropertyDictionary> readProperties(const fnd::Data& data) {
  const auto source = cg::ImageSource::createWithData(data);
  if (!source) return std::nullopt;
  return source->copyProperties(0);
}

// Lists fields present in the reference and absent from the other side. Only presence counts, so a
// changed value is not reported. Without a reference nothing is lost; without the compared side
// every field of the reference is.
std::vector<std::string> lostFields(const std::optional<cg::PropertyDictionary>& reference,
                                    const std::optional<cg::PropertyDictionary>& compared) {
  std::vector<std::string> lost;
  for (const auto& f : fields()) {
    const bool expected = reference && f.read(*reference);
    const bool written = compared && f.read(*compared);
    if (expected && !written) lost.push_back(f.label);
  }
  return lost;
}

std::string joined(const std::vector<std::string>& items, const std::string& separator) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) out += (i ? separator : "") + items[i];
  return out;
}

// Whether the process was started with `argument`.
bool hasLaunchArgument(const std::string& argument) {
  // Linux lists the arguments here, each ended by a zero byte. Where the file cannot be opened the
  // text stays empty and the answer is false.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t start = 0;
  while (start < all.size()) {
    const size_t end = all.find('\0', start);
    // Only a whole argument matches: a longer one that merely starts with the wanted text is
    // passed over. The last argument may lack its zero byte, in which case it runs to the end of
    // the text.
    if (all.compare(start, (end == std::string::npos ? all.size() : end) - start, argument) == 0 &&
        (end == std::string::npos ? all.size() : end) - start == argument.size())
      return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// Saves the variant at `index` and starts the next one from its completion handler, so the saves
// run one after another. The picture bytes and the final callback are held by shared pointers,
// which keeps them alive between the steps. Past the last variant the callback is run, if there is
// one.
void saveIngestVariant(std::shared_ptr<const fnd::Data> data, size_t index,
                       std::shared_ptr<std::function<void()>> completion) {
  if (index >= kIngestVariants.size()) {
    LExportMetadataDiag::log("── ingest-matris klar ──");
    if (*completion) (*completion)();
    return;
  }
  const auto& variant = kIngestVariants[index];
  // Filled in by the change block and read by the completion handler, hence shared.
  auto identifier = std::make_shared<std::string>();
  const auto file = fnd::Container::tmp() / (fnd::UUID().uuidString() + "-mirvok-ingest.jpg");
  if (variant.useFileURL) {
    try {
      fnd::writeAtomically(file, *data);
    } catch (const fnd::Error& e) {
      LExportMetadataDiag::log("ingest " + variant.tag + ": kunde inte skriva temp-fil: " +
                               e.localizedDescription());
      // A variant whose file cannot be written is logged and skipped, so the remaining ones and
      // the final callback still get their turn.
      return saveIngestVariant(data, index + 1, completion);
    }
  }
  ph::PhotoLibrary::shared()->performChanges(
      [data, variant, file, identifier] {
        auto request = ph::AssetCreationRequest::forAsset();
        ph::AssetResourceCreationOptions options;
        options.originalFilename = "mirvok-ingest-" + variant.tag + ".jpg";
        options.uniformTypeIdentifier = "public.jpeg";
        // The temporary file may be moved into the library, as nobody else needs it; with bytes
        // there is no file to move.
        options.shouldMoveFile = variant.useFileURL;
        // Without this the date is left for the library to choose.
        if (variant.overrideCreationDate) request->setCreationDate(fnd::Date::now());
        if (variant.useFileURL)
          request->addResource(ph::AssetResourceType::photo, file, options);
        else
          request->addResource(ph::AssetResourceType::photo, *data, options);
        // The new asset's identifier is taken from the placeholder while the change is being made,
        // since the read-back needs it to find the asset.
        if (auto placeholder = request->placeholderForCreatedAsset())
          *identifier = placeholder->localIdentifier();
      },
      [data, index, variant, file, identifier, completion](bool success, ph::ErrorRef error) {
        std::error_code ec;
        // Covers a file left behind by a failed save. If it was moved away or never written, the
        // call finds nothing and the result is ignored.
        std::filesystem::remove(file, ec);
        // A save without an identifier is logged as failed too, because there would be nothing to
        // read back.
        if (!success || identifier->empty()) {
          LExportMetadataDiag::log("ingest " + variant.tag + ": sparning misslyckades: " +
                                   (error ? error->localizedDescription() : std::string("—")));
        } else {
          LExportMetadataDiag::log("ingest " + variant.tag + ": sparad");
          LExportMetadataDiag::verifyPhotosAsset(*identifier, *data);
        }
        // Goes on after success and failure alike, without waiting for the read-back's own
        // callback, so its lines may come between those of a later variant.
        saveIngestVariant(data, index + 1, completion);
      });
}

}  // namespace

// Builds with NDEBUG are always off. Others turn it on by launch argument for a single run or by a
// stored setting that stays.
bool LExportMetadataDiag::isEnabled() {
#ifdef NDEBUG
  return false;
#else
  return hasLaunchArgument("--mirvok-exif-debug") ||
         fnd::UserDefaults::standard()->boolean("exifDiagnosticsEnabled");
#endif
}

// Writes each message twice, to the console and to the logger.
void LExportMetadataDiag::log(const std::string& message) {
  static const fnd::Logger logger("com.mirvok", "export-exif");
  fnd::print("📷 EXIFDEBUG " + message);
  logger.notice(message);
}

std::string LExportMetadataDiag::sortedKeys(const cg::PropertyDictionary& dictionary) {
  // Keys "A" and "B" come out as ["A", "B"], an empty dictionary as [].
  std::string out = "[";
  bool first = true;
  for (const auto& [key, value] : dictionary) {  // a map: already sorted
    out += (first ? "\"" : ", \"") + key + "\"";
    first = false;
  }
  return out + "]";
}

// Logs every known field found in `data` and marks those that `expected` has and the bytes do not.
// Without `expected` it is a plain listing in which nothing counts as lost.
void LExportMetadataDiag::compare(const std::string& label, const fnd::Data& data,
                                  const std::optional<cg::PropertyDictionary>& expected) {
  if (!isEnabled()) return;
  log("── " + label + " — " + std::to_string(data.size()) + " bytes ──");
  const auto written = readProperties(data);
  if (!written) {
    log(label + ": kunde inte läsa properties ur den skrivna filen");
    return;
  }
  log(label + ": top-level=" + sortedKeys(*written));
  std::vector<std::string> lost;
  bool lostOffset = false, lostInline = false;
  for (const auto& f : fields()) {
    const auto w = f.read(*written);
    // Absence alone is no loss: a photo that never had GPS data is not marked for lacking it.
    const bool isLost = expected && f.read(*expected) && !w;
    log("  [" + f.storage + "] " + f.label + " = " + describe(w) + (isLost ? " ⛔️TAPPAD" : ""));
    if (!isLost) continue;
    lost.push_back(f.label);
    (f.storage == "inline" ? lostInline : lostOffset) = true;
  }
  log(label + ": SAKNAS=" + (lost.empty() ? std::string("inget") : joined(lost, ", ")));
  // Losing only offset values points at the separate data area. With FNumber gone and ISO kept the
  // line is logged; with both gone it is not, as the directory entries would then be affected too.
  if (lostOffset && !lostInline)
    log(label + ": MÖNSTER = enbart out-of-line-värden tappade → trasigt EXIF-dataområde");
}

// Writes the metadata to a small picture once per variant and logs what each write loses. The
// picture is the same throughout, so differences come from the metadata.
void LExportMetadataDiag::bisect(const cg::PropertyDictionary& metadata) {
  if (!isEnabled()) return;
  // Four bytes per pixel, 16384 in all: mid-grey, with every fourth byte from index 3 set to 255
  // to make the pixels opaque.
  std::vector<uint8_t> grey(64 * 64 * 4, 128);
  for (size_t i = 3; i < grey.size(); i += 4) grey[i] = 255;
  const auto picture = ui::Image::make(64, 64, std::move(grey));
  const auto test = picture ? picture->cgImage() : nullptr;
  if (!test) return;
  log("── bisect på 64×64-testbild ──");
  for (const auto& variant : variants()) {
    const auto m = variant.transform(metadata);
    // Stays empty when the destination cannot be made, when finalizing fails or when the result
    // cannot be read; all three are logged as a failed write.
    std::optional<cg::PropertyDictionary> read;
    if (auto destination = cg::ImageDestination::createWithData("public.jpeg", 1)) {
      destination->addImage(test, m);
      if (destination->finalize()) read = readProperties(destination->data());
    }
    if (!read) {
      log("  " + variant.name + ": SKRIVNING MISSLYCKADES");
      continue;
    }
    // The reference is the cut-down metadata, not the full set, so a field left out on purpose is
    // not counted as lost.
    const auto lost = lostFields(m, read);
    const auto exifValue = [&](const char* key) {
      return describe(inDictionary(cg::kImagePropertyExifDictionary, key)(*read));
    };
    log("  " + variant.name + ": tappade=" + (lost.empty() ? "inget ✅" : joined(lost, ",")) +
        " | FNumber=" + exifValue(cg::kImagePropertyExifFNumber) +
        " ExposureTime=" + exifValue(cg::kImagePropertyExifExposureTime));
  }
}

// Puts the metadata on the real picture, taken from its encoded bytes, to tell trouble with that
// file from trouble with the metadata itself, which bisect tests. The byte count in the label is
// the input's; compare logs the output's.
void LExportMetadataDiag::reinject(const cg::PropertyDictionary& metadata, const fnd::Data& data) {
  if (!isEnabled()) return;
  const auto source = cg::ImageSource::createWithData(data);
  const auto destination = cg::ImageDestination::createWithData("public.jpeg", 1);
  if (!source || !destination) return;
  destination->addImageFromSource(source, 0, metadata);
  if (!destination->finalize()) {
    log("riktig fil: reinject finalize FAILED");
    return;
  }
  compare("reinject i riktig fil (" + std::to_string(data.size()) + " bytes)",
          destination->data(), metadata);
}

// Saves the bytes in the documents folder for inspection elsewhere. An fnd::Error from building
// the path or from writing is logged and goes no further.
void LExportMetadataDiag::dump(const fnd::Data& data, const std::string& fileName) {
  if (!isEnabled()) return;
  try {
    const auto path = fnd::safeJoin(fnd::Container::documents(), fileName);
    fnd::writeAtomically(path, data);
    log("dump: skrev " + path.string() + " (" + std::to_string(data.size()) +
        " bytes) — hämta via Finder/Files och läs EXIF på en dator");
  } catch (const fnd::Error& e) {
    log("dump: kunde inte skriva " + fileName + ": " + e.localizedDescription());
  }
}

// Prints to the console only, not through the logger. Missing metadata is shown as an empty key
// list followed by a line saying so.
void LExportMetadataDiag::dumpMetadata(const std::optional<cg::PropertyDictionary>& metadata,
                                       const std::string& label) {
  if (!isEnabled()) return;
  const std::string prefix = "🔍 " + label;
  fnd::print(prefix + ": metadata keys: " + (metadata ? sortedKeys(*metadata) : "[]"));
  if (!metadata) {
    fnd::print(prefix + ": No metadata found!");
    return;
  }
  if (const auto* exif = cg::dictionaryValue(*metadata, cg::kImagePropertyExifDictionary)) {
    fnd::print(prefix + ": EXIF keys: " + sortedKeys(*exif));
    if (auto it = exif->find(cg::kImagePropertyExifDateTimeOriginal); it != exif->end())
      fnd::print(prefix + ": Date taken: " + describe(it->second));
    // The owner's name is personal: only its presence is logged.
    if (exif->count(cg::kImagePropertyExifCameraOwnerName))
      fnd::print(prefix + ": Camera owner: (present)");
  }
  if (const auto* tiff = cg::dictionaryValue(*metadata, cg::kImagePropertyTIFFDictionary)) {
    fnd::print(prefix + ": TIFF keys: " + sortedKeys(*tiff));
    if (auto it = tiff->find(cg::kImagePropertyTIFFMake); it != tiff->end())
      fnd::print(prefix + ": Camera make: " + describe(it->second));
    if (auto it = tiff->find(cg::kImagePropertyTIFFModel); it != tiff->end())
      fnd::print(prefix + ": Camera model: " + describe(it->second));
  }
  // A location is personal: only its presence is logged.
  if (metadata->count(cg::kImagePropertyGPSDictionary)) fnd::print(prefix + ": GPS data found!");
}

// Reads a saved asset back and compares it with the bytes handed to the library. The reference is
// what those bytes contain, not the photo's original metadata, so a loss reported here arose after
// encoding. Bytes without readable properties give no reference, and the check ends silently.
void LExportMetadataDiag::verifyPhotosAsset(const std::string& localIdentifier,
                                            const fnd::Data& writtenData) {
  if (!isEnabled()) return;
  const auto expected = readProperties(writtenData);
  if (!expected) return;
  const auto asset = ph::Asset::fetchAssets({localIdentifier}).firstObject();
  if (!asset) {
    log("Photos-readback: hittade inget asset för " + localIdentifier);
    return;
  }
  const auto resources = ph::AssetResource::assetResources(*asset);
  if (resources.empty()) {
    log("Photos-readback: assetet saknar resurser");
    return;
  }
  // An asset can have several resources, such as the video of a Live Photo. The photo is
  // preferred, and the first one serves when none is marked as such.
  auto resource = resources.front();
  for (const auto& r : resources)
    if (r.type == ph::AssetResourceType::photo) {
      resource = r;
      break;
    }
  log("Photos-readback: filnamn=" + resource.originalFilename +
      " uti=" + resource.uniformTypeIdentifier);
  // Shared by both handlers: the first appends each chunk, the second compares once all have
  // arrived. It lives as long as a handler does, even after this function has returned.
  auto buffer = std::make_shared<fnd::Data>();
  ph::AssetResourceRequestOptions options;
  // Lets an original that is not on the device be downloaded for the check.
  options.networkAccessAllowed = true;
  ph::AssetResourceManager::defaultManager()->requestData(
      resource, options,
      [buffer](const fnd::Data& chunk) { buffer->insert(buffer->end(), chunk.begin(), chunk.end()); },
      [buffer, expected](ph::ErrorRef error) {
        if (error) {
          log("Photos-readback: kunde inte läsa resursen: " + error->localizedDescription());
          return;
        }
        compare("PHOTOS-ASSETET EFTER SAVE", *buffer, expected);
      });
}

// Needs a launch argument of its own besides the general switch, because it adds pictures to the
// user's library. When skipped, `completion` runs at once; otherwise it runs after the last
// variant. It may be empty.
void LExportMetadataDiag::runIngestMatrix(const fnd::Data& data, std::function<void()> completion) {
  if (!isEnabled() || !hasLaunchArgument("--mirvok-exif-ingest-matrix")) {
    if (completion) completion();
    return;
  }
  log("── ingest-matris: sparar 4 testbilder (" + std::to_string(data.size()) +
      " bytes vardera) ──");
  // The bytes are copied because the saves may go on after the caller's buffer is gone.
  saveIngestVariant(std::make_shared<const fnd::Data>(data), 0,
                    std::make_shared<std::function<void()>>(std::move(completion)));
}

}  // namespace mirvok
