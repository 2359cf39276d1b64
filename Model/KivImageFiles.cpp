// The document files of gallery photos: layout, writers, readers and deleters.

#include <algorithm>
#include <cmath>

#include "Model/KivImageCore.h"
#include "Model/PictureBitmaps.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UUID.h"
#include "platform/graphics/ColorSpace.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageDestination.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImageSource.h"

namespace mirvok {
namespace fs = std::filesystem;
namespace {

// Turns a stored folder name into a path under Documents. A name that safeJoin refuses is logged
// and becomes nullopt, so callers stop before they touch the disk.
std::optional<fs::path> folderPath(const std::string& folderName) {
  try {
    return fnd::safeJoin(KivImageCore::documentsDirectory(), folderName);
  } catch (const fnd::Error& e) {
    fnd::print("Unsafe image folder name: " + std::string(e.what()));
    return std::nullopt;
  }
}

// Joins in two steps, so folder and file name are each checked on their own and a file name can't
// lead out of its folder.
std::optional<fs::path> filePath(const std::string& fileName, const std::string& folderName) {
  auto folder = folderPath(folderName);
  if (!folder) return std::nullopt;
  try {
    return fnd::safeJoin(*folder, fileName);
  } catch (const fnd::Error& e) {
    fnd::print("Unsafe image file name: " + std::string(e.what()));
    return std::nullopt;
  }
}

// Creates the photo's folder when missing, with the writers' messages.
std::optional<fs::path> ensureFolder(const std::string& folderName) {
  auto folder = folderPath(folderName);
  if (!folder) return std::nullopt;
  // An existing folder is returned without a message; the "created!" line appears only for a new
  // one.
  if (fnd::FileManager::fileExists(*folder)) return folder;
  try {
    fnd::FileManager::createDirectory(*folder);
  } catch (const fnd::Error& e) {
    fnd::print("Error creating folder in document directory: " + std::string(e.what()));
    return std::nullopt;
  }
  fnd::print("folder: " + folderName + " created!");
  return folder;
}

// Gives nullopt when the type has no encoder, the image is null or finalize fails. Callers can
// therefore pass the result of cgImage unchecked, and writeThumbnail uses the nullopt to fall back
// to JPEG.
std::optional<std::vector<uint8_t>> encode(const char* type, const cg::ImageRef& image,
                                           cg::PropertyDictionary properties) {
  auto destination = cg::ImageDestination::createWithData(type, 1);
  if (!destination || !image) return std::nullopt;
  destination->addImage(image, properties);
  if (!destination->finalize()) return std::nullopt;
  return destination->data();
}

// The UUID gives each write a file of its own, so a new picture doesn't overwrite one that a
// record still names.
std::string newName(const std::string& prefix, const std::string& extension) {
  return prefix + fnd::UUID().uuidString() + "." + extension;
}

// A null result from the conversion means the bitmap is used as it is.
cg::ImageRef orHDRConverted(const cg::ImageRef& bitmap) {
  auto converted = convertHDRBitmapToDisplayP3(bitmap);
  return converted ? converted : bitmap;
}

// A JPEG holds no transparency: a picture with some is laid on white, as a page would show it,
// instead of its see-through pixels' colours turning up.
cg::ImageRef onWhite(const cg::ImageRef& bitmap) {
  // Null, opaque and fully opaque-alpha bitmaps come back as they are. This spares a large photo a
  // whole-picture copy, which the memory test for writeImageFile relies on.
  if (!bitmap || !bitmap->format().hasAlpha() || bitmap->alphaBytesFull()) return bitmap;
  const auto& own = bitmap->colorSpace();
  // An RGB picture is flattened in its own space so its colours don't shift; other models, such as
  // grey, can't back this RGB context and go to sRGB.
  const bool keepOwn = own && own->model() == cg::ColorSpace::Model::RGB;
  auto context = cg::Context::makeBitmap(bitmap->width(), bitmap->height(),
                                         cg::PixelFormat::rgba8(cg::AlphaInfo::NoneSkipLast),
                                         keepOwn ? own : cg::ColorSpace::sRGB());
  if (!context) return bitmap;
  const cg::Rect all(0, 0, double(bitmap->width()), double(bitmap->height()));
  // The white must be down before the picture is drawn, as the context keeps no alpha: a clear
  // pixel then ends white, and half-transparent black ends mid-grey.
  context->setFillColor(cg::Color::white(1));
  context->fill(all);
  context->drawImage(all, *bitmap);
  auto flat = context->makeImage();
  return flat ? flat : bitmap;
}

KivImageCore::Picture pictureOf(const cg::ImageRef& bitmap, double scale,
                                ui::Image::Orientation orientation) {
  if (!bitmap) return nullptr;
  return makePicture(orHDRConverted(bitmap), scale, orientation);
}

// Reads the properties of the first image without asking for its pixels, so measuring a large
// photo needs no decode.
std::optional<cg::PropertyDictionary> firstImageProperties(const fs::path& path) {
  auto source = cg::ImageSource::createWithURL(path.string());
  if (!source) return std::nullopt;
  return source->copyProperties(0);
}

// A missing key and a value that is no number both leave the choice of default to the caller, such
// as 1 for orientation.
std::optional<double> number(const cg::PropertyDictionary& props, const char* key) {
  auto it = props.find(key);
  if (it == props.end()) return std::nullopt;
  return it->second.number();
}

}  // namespace

fs::path KivImageCore::documentsDirectory() { return fnd::Container::documents(); }

// Stores the pixels unturned and puts the picture's orientation in the file as a tag. The name is
// returned only once the file is written, so a caller can save it in a record straight away.
std::optional<std::string> KivImageCore::writeImageFile(const ui::Image& picture,
                                                        const std::string& folderName) {
  auto folder = ensureFolder(folderName);
  if (!folder) return std::nullopt;
  const std::string name = newName("MIRVOK-", "jpeg");
  // The HDR conversion comes first because onWhite may draw into an 8-bit context.
  const auto bitmap = onWhite(orHDRConverted(cgImage(picture)));
  auto data = encode("public.jpeg", bitmap,
                     {{cg::kImageDestinationLossyCompressionQuality, 1.0},
                      {cg::kImagePropertyOrientation, exifOrientation(picture.orientation())}});
  if (!data) return std::nullopt;
  try {
    fnd::writeAtomically(
        fnd::safeJoin(*folder, name),
        std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
  } catch (const fnd::Error& e) {
    fnd::print("Error saving image: " + std::string(e.what()));
    return std::nullopt;
  }
  fnd::print("image: " + name + " saved to: " + folderName);
  return name;
}

// Expects an upright bitmap, since no orientation is written to the file: makeImageFiles turns the
// picture beforehand and makeThumbnail has the decoder do it.
std::optional<std::string> KivImageCore::writeThumbnail(const cg::ImageRef& given,
                                                        const std::string& folderName) {
  if (!given) return std::nullopt;
  const cg::ImageRef bitmap = orHDRConverted(given);
  const double width = double(bitmap->width()), height = double(bitmap->height());
  const double longer = std::max(width, height);
  // An empty bitmap stops here, before the division by its longer side.
  if (longer < 1) return std::nullopt;
  // With a limit of 3072, 6000x4000 gets the factor 0.512 and becomes 3072x2048. The cap at 1
  // keeps small pictures at their own size.
  const double factor = std::min(kThumbnailMaxPixelSize / longer, 1.0);
  // Very narrow pictures would round to nothing: 1x10000 gives 0.3 across, which the lower bound
  // lifts to 1.
  const size_t newWidth = size_t(std::max(1.0, std::round(factor * width)));
  const size_t newHeight = size_t(std::max(1.0, std::round(factor * height)));

  const auto& own = bitmap->colorSpace();
  // Extended-range and ITU-R 2100 (PQ or HLG) spaces need more than the 8 bits a channel gets
  // here, so they are replaced by Display P3, as non-RGB spaces are.
  const bool keepOwn = own && own->model() == cg::ColorSpace::Model::RGB &&
                       !own->usesExtendedRange() && !own->usesITUR2100TransferFunction();
  const cg::ColorSpaceRef space = keepOwn ? own : cg::ColorSpace::displayP3();
  // A larger picture is shrunk on the worker threads first, then laid down pixel for pixel.
  cg::ImageRef shrunk = bitmap;
  // If the bitmap can't be made or the drawing fails, shrunk remains the full picture and
  // drawImage below scales it instead.
  if (factor < 1) {
    auto into = cg::Bitmap::make(newWidth, newHeight, cg::PixelFormat::bgra8(), space);
    if (into && cg::drawImageFilling(*bitmap, *into)) shrunk = into->takeImage();
  }
  auto context = cg::Context::makeBitmap(newWidth, newHeight,
                                         cg::PixelFormat::rgba8(cg::AlphaInfo::NoneSkipLast),
                                         space);
  if (!context) return std::nullopt;
  context->setInterpolationQuality(cg::InterpolationQuality::High);
  const cg::Rect all(0, 0, double(newWidth), double(newHeight));
  // Asks the source bitmap, not the shrunk one, about alpha. An opaque picture covers the whole
  // context and needs no fill.
  if (bitmap->format().hasAlpha()) {
    context->setFillColor(cg::Color::white(1));  // as the original is laid on white
    context->fill(all);
  }
  context->drawImage(all, *shrunk);
  auto thumbnail = context->makeImage();
  if (!thumbnail) return std::nullopt;

  // A failure to create the folder is not reported here; the write below then fails and logs it.
  // Only a refused folder name returns at once.
  if (auto folder = folderPath(folderName)) {
    try {
      fnd::FileManager::createDirectory(*folder);
    } catch (const fnd::Error&) {
    }
  } else {
    return std::nullopt;
  }
  const cg::PropertyDictionary quality{{cg::kImageDestinationLossyCompressionQuality, 0.95}};
  cg::PropertyDictionary heicOptions = quality;
  // Sizes the embedded copy by its longer side so that its width stays at least kCellPictureWidth.
  // A landscape picture gets exactly that width; a 1000x3000 one gets three times the value as its
  // height.
  heicOptions[cg::kImageDestinationEmbeddedThumbnailMaxPixelSize] =
      std::ceil(kCellPictureWidth * std::max(1.0, double(newHeight) / double(newWidth)));
  std::string extension = "heic";
  auto data = encode("public.heic", thumbnail, heicOptions);
  // When HEIC can't be encoded, the thumbnail becomes a JPEG without the embedded copy, and the
  // extension changes with it.
  if (!data) {
    extension = "jpg";
    data = encode("public.jpeg", thumbnail, quality);
  }
  if (!data) return std::nullopt;
  const std::string name = newName("thumb-", extension);
  try {
    // filePath has a value here: the folder name passed folderPath above, and newName makes a
    // plain file name.
    fnd::writeAtomically(
        *filePath(name, folderName),
        std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
  } catch (const fnd::Error& e) {
    fnd::print("Thumbnail write failed: " + std::string(e.what()));
    return std::nullopt;
  }
  return name;
}

// The decoder applies the file's orientation and the size limit, so writeThumbnail receives an
// upright bitmap that it need not shrink again.
std::optional<std::string> KivImageCore::makeThumbnail(const fs::path& file,
                                                       const std::string& folderName) {
  auto source =
      cg::ImageSource::createWithURL(file.string(), {{cg::kImageSourceShouldCache, false}});
  if (!source) return std::nullopt;
  auto thumbnail =
      source->createThumbnail(0, {{cg::kImageSourceCreateThumbnailFromImageAlways, true},
                                  {cg::kImageSourceCreateThumbnailWithTransform, true},
                                  {cg::kImageSourceShouldCacheImmediately, true},
                                  {cg::kImageSourceThumbnailMaxPixelSize, kThumbnailMaxPixelSize}});
  if (!thumbnail) return std::nullopt;
  return writeThumbnail(thumbnail, folderName);
}

// Visible masks are stored as PNG, which is lossless and keeps transparency, and the others as
// JPEG at full quality. The name prefix tells the two kinds apart on disk.
std::optional<std::string> KivImageCore::writeMaskImage(const ui::Image& mask,
                                                        const std::string& folderName,
                                                        bool isVisible) {
  auto folder = ensureFolder(folderName);
  if (!folder) return std::nullopt;
  const std::string name =
      isVisible ? newName("MIRVOK-MASK-VISIBLE-", "png") : newName("MIRVOK-MASK-", "jpeg");
  auto data = isVisible ? encode("public.png", cgImage(mask), {})
                        : encode("public.jpeg", cgImage(mask),
                                 {{cg::kImageDestinationLossyCompressionQuality, 1.0}});
  if (!data) {
    fnd::print(std::string("Error: could not create image data for mask (isVisible=") +
               (isVisible ? "true" : "false") + ")");
    return std::nullopt;
  }
  // Atomic like every other picture file, so a record never names a half-written mask.
  try {
    fnd::writeAtomically(
        fnd::safeJoin(*folder, name),
        std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
  } catch (const fnd::Error& e) {
    fnd::print("Error saving mask image: " + std::string(e.what()));
    return std::nullopt;
  }
  fnd::print("mask image: " + name + " saved to: " + folderName);
  return name;
}

// Makes a new folder with both files or leaves nothing behind. No record names the folder yet: the
// caller saves the result or discards it.
std::optional<KivImageCore::PendingImageFiles> KivImageCore::makeImageFiles(
    const ui::Image& picture) {
  const std::string folderName = fnd::UUID().uuidString();
  if (!ensureFolder(folderName)) return std::nullopt;
  // The original and the thumbnail are written side by side: the thumbnail's encoder keeps
  // few cores busy.
  std::optional<std::string> original, thumbnail;
  // The folder exists before the two blocks start, so they don't race to create it. Each block
  // sets its own variable and the call returns after both are done, so no lock is needed.
  fnd::DispatchQueue::concurrentPerform(2, [&](size_t which) {
    if (which == 0) {
      original = writeImageFile(picture, folderName);
    } else if (auto bitmap = cgImage(picture)) {
      // The thumbnail shows the picture upright.
      thumbnail = writeThumbnail(
          cg::imageByApplyingOrientation(bitmap, exifOrientation(picture.orientation())),
          folderName);
    }
  });
  // A picture without a bitmap leaves thumbnail unset and ends here too, even if the original was
  // written.
  if (!original || !thumbnail) {
    discardImageFolder(folderName);
    return std::nullopt;
  }
  return PendingImageFiles{folderName, *original, *thumbnail, std::nullopt};
}

// Clears up after an import that was not saved. Errors go into ec and are ignored, unlike in
// deleteImageFolder, which logs them.
void KivImageCore::discardImageFolder(const std::string& folderName) {
  auto folder = folderPath(folderName);
  if (!folder) return;
  std::error_code ec;
  fs::remove_all(*folder, ec);
}

void KivImageCore::deleteImageFolder(const std::string& folderName) {
  auto folder = folderPath(folderName);
  // A missing folder is no error: a second deletion returns without a message.
  if (!folder || !fnd::FileManager::fileExists(*folder)) return;
  try {
    fnd::FileManager::removeItem(*folder);
    fnd::print("Image folder deleted successfully from disk");
  } catch (const fnd::Error& e) {
    fnd::print("Error deleting old image: " + std::string(e.what()));
  }
}

void KivImageCore::deleteStoredFile(const std::string& fileName, const std::string& folderName) {
  auto path = filePath(fileName, folderName);
  if (!path || !fnd::FileManager::fileExists(*path)) return;
  try {
    fnd::FileManager::removeItem(*path);
    fnd::print("Old image deleted successfully from disk");
  } catch (const fnd::Error& e) {
    fnd::print("Error deleting old image: " + std::string(e.what()));
  }
}

// Decodes at full size, keeps the stored pixels and hands the file's orientation on with the
// picture. Each way to fail logs its own line and returns null.
KivImageCore::Picture KivImageCore::loadImage(const std::string& fileName,
                                              const std::string& folder) {
  auto path = filePath(fileName, folder);
  if (!path) return nullptr;
  const std::string shown = path->string();
  if (!fnd::FileManager::fileExists(*path)) {
    fnd::print("❌ Fil " + shown + " finns inte");
    return nullptr;
  }
  // If the size can't be read, the check is skipped and the read below decides.
  try {
    if (fnd::FileManager::fileSize(*path) == 0) {
      fnd::print("❌ Filen är tom: " + shown);
      return nullptr;
    }
  } catch (const fnd::Error&) {
  }
  // A failed read leaves bytes empty, so it ends in the same branch as a file that yields no data.
  fnd::Data bytes;
  try {
    bytes = fnd::readData(*path);
  } catch (const fnd::Error&) {
  }
  if (bytes.empty()) {
    fnd::print("❌ Kunde inte läsa data från fil: " + shown);
    return nullptr;
  }
  auto source = cg::ImageSource::createWithData(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  auto bitmap = source ? source->createImage(0) : nullptr;
  Picture picture;
  if (bitmap) {
    // 1 means upright and stands when the file has no properties or no orientation tag.
    int64_t orientation = 1;
    if (auto props = source->copyProperties(0))
      orientation = number(*props, cg::kImagePropertyOrientation).value_or(1);
    picture = pictureOf(bitmap, 1, imageOrientation(orientation));
  }
  if (!picture) {
    fnd::print("❌ Kunde inte skapa UIImage från data: " + shown);
    return nullptr;
  }
  return picture;
}

// Lets the decoder produce a small upright bitmap straight from the file, so the full-size picture
// need not be handed out first.
KivImageCore::Picture KivImageCore::downsampledImage(const std::string& fileName,
                                                     const std::string& folder,
                                                     double maxPixelSize) {
  auto path = filePath(fileName, folder);
  if (!path) return nullptr;
  const std::string shown = path->string();
  if (!fnd::FileManager::fileExists(*path)) {
    fnd::print("❌ Fil " + shown + " finns inte");
    return nullptr;
  }
  auto source = cg::ImageSource::createWithURL(shown, {{cg::kImageSourceShouldCache, false}});
  if (!source) {
    fnd::print("❌ Kunde inte skapa CGImageSource: " + shown);
    return nullptr;
  }
  // NaN is handled apart because std::max(NaN, 1.0) returns NaN. Zero and negative sizes become 1.
  const double cap = std::isnan(maxPixelSize) ? 1.0 : std::max(maxPixelSize, 1.0);
  auto thumbnail =
      source->createThumbnail(0, {{cg::kImageSourceCreateThumbnailFromImageAlways, true},
                                  {cg::kImageSourceCreateThumbnailWithTransform, true},
                                  {cg::kImageSourceShouldCacheImmediately, true},
                                  {cg::kImageSourceThumbnailMaxPixelSize, cap}});
  // The decoder has already turned the pixels; passing on the file's orientation as well would
  // turn them twice.
  Picture picture = pictureOf(thumbnail, 1, ui::Image::Orientation::up);
  if (!picture) {
    fnd::print("❌ Kunde inte skapa downsampled bild: " + shown);
    return nullptr;
  }
  return picture;
}

// The size as the picture is seen, orientation included. Unlike storedPixelSize, it logs nothing
// for a missing file.
std::optional<cg::Size> KivImageCore::imagePixelSize(const std::string& fileName,
                                                     const std::string& folder) {
  auto path = filePath(fileName, folder);
  if (!path || !fnd::FileManager::fileExists(*path)) return std::nullopt;
  auto props = firstImageProperties(*path);
  if (!props) return std::nullopt;
  auto width = number(*props, cg::kImagePropertyPixelWidth);
  auto height = number(*props, cg::kImagePropertyPixelHeight);
  if (!width || !height) return std::nullopt;
  const auto orientation = uint32_t(number(*props, cg::kImagePropertyOrientation).value_or(1));
  // Orientations 5 to 8 include a quarter turn, so 64x48 stored with orientation 6 is reported as
  // 48x64.
  if (orientation >= 5 && orientation <= 8) std::swap(width, height);
  return cg::Size{*width, *height};
}

// The size of the pixels as they lie in the file, orientation left out.
std::optional<cg::Size> KivImageCore::storedPixelSize(const std::string& fileName,
                                                      const std::string& folder) {
  auto path = filePath(fileName, folder);
  if (!path) return std::nullopt;
  if (!fnd::FileManager::fileExists(*path)) {
    fnd::print("File " + path->string() + " does not exist.");
    return std::nullopt;
  }
  auto props = firstImageProperties(*path);
  std::optional<double> width, height;
  if (props) {
    width = number(*props, cg::kImagePropertyPixelWidth);
    height = number(*props, cg::kImagePropertyPixelHeight);
  }
  // Unreadable properties and a missing width or height end in the same message.
  if (!width || !height) {
    fnd::print("Error loading image properties: The properties of the image at " + path->string() +
               " could not be loaded.");
    return std::nullopt;
  }
  return cg::Size{*width, *height};
}

}  // namespace mirvok
