/*
 * Turns a picture file into an upright bitmap with metadata and passes both to KivImageCore for
 * storage. importFile runs decode and the file writing on the serial import queue, then moves to
 * the main queue to save the record and report. decode chooses between the ordinary image source
 * and developRaw, and a refusal travels back as the string alternative of the result. Limits are
 * tested as early as each size is known: file size before reading, declared dimensions before
 * decoding, then the real bitmap.
 */
#include "home/ImageImporter.h"

#include <cmath>

#include "Model/KivImageCore.h"
#include "home/ImportPictureChecks.h"
#include "platform/coreimage/RAWFilter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/foundation/UUID.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/graphics/ImageSource.h"
#include "render/photo/RenderContext.h"

namespace mirvok {
namespace {

const cg::PropertyDictionary kSourceOptions{{cg::kImageSourceShouldCache, false}};

std::string name(const std::filesystem::path& file) { return file.filename().string(); }

// A missing or non-integer value counts as 1, the EXIF value for a picture that needs no turning.
int64_t orientationOf(const cg::PropertyDictionary& properties) {
  auto it = properties.find(cg::kImagePropertyOrientation);
  if (it == properties.end()) return 1;
  return it->second.integer().value_or(1);
}

// None covers both a missing key and a value that is not an integer; decode then skips the
// declared-size check and relies on the one made on the bitmap.
std::optional<int64_t> dimension(const cg::PropertyDictionary& p, const char* key) {
  auto it = p.find(key);
  return it == p.end() ? std::nullopt : it->second.integer();
}

// Dividing the limit avoids overflow in width × height for absurd declared sizes. With height
// 10000 the quotient is 12000, so 12000 × 10000 passes and 12001 × 10000 is refused. Zero or
// negative sizes are not over the limit, and testing them first also protects the division.
bool overPixelLimit(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width > ImageImporter::kMaxPixels / height;
}

// Why a picture over the pixel limit is refused, with its size and the limit.
std::string tooLarge(int64_t width, int64_t height) {
  // Multiplied as doubles, again so that huge sizes cannot overflow; 15000 × 10000 reads as 150
  // megapixels.
  const double megapixels = double(width) * double(height) / 1e6;
  return std::string(importReason::tooLarge) + ": " + std::to_string(width) + " × " +
         std::to_string(height) + " pixels (" + std::to_string(std::llround(megapixels)) +
         " megapixels); pictures up to " + std::to_string(ImageImporter::kMaxPixels / 1'000'000) +
         " megapixels can be imported";
}

// The RAW decoder's development at full size, with the metadata of the file's first image.
ImageImporter::DecodeResult developRaw(const std::filesystem::path& file,
                                       const std::vector<uint8_t>& bytes,
                                       const std::optional<std::string>& hint) {
  // Metadata comes from a separate image source. Failing to get it does not stop the development;
  // the photo just ends up without metadata.
  std::optional<cg::PropertyDictionary> metadata;
  if (auto source = cg::ImageSource::createWithData(bytes, kSourceOptions))
    metadata = source->copyProperties(0, kSourceOptions);
  if (!metadata) fnd::print("ℹ️ RAW: No metadata found via CGImageSourceCreateWithURL.");
  // A hint comes only from the small-preview rescue in decode and goes with the bytes; otherwise
  // the decoder opens the file by path, so the file must still exist at this point.
  auto filter = hint ? ci::RAWFilter::make(bytes, *hint) : ci::RAWFilter::make(file.string());
  if (!filter) {
    fnd::print("❌ RAW: Failed to create CIRAWFilter for URL: " + name(file));
    return importReason::notMedia;
  }
  const auto output = filter->outputImage();
  const cg::Rect extent = output ? output->extent() : cg::Rect();
  // Non-finite extents have to be rejected before the casts below, because converting such a
  // double to an integer is undefined.
  if (!output || !std::isfinite(extent.width()) || !std::isfinite(extent.height()) ||
      extent.width() <= 0 || extent.height() <= 0) {
    fnd::print("❌ RAW: Failed to render outputImage for " + name(file));
    return "the picture could not be developed";
  }
  // Checked before createCGImage, so no full-size bitmap is made for a picture that will be
  // refused.
  if (overPixelLimit(int64_t(extent.width()), int64_t(extent.height())))
    return tooLarge(int64_t(extent.width()), int64_t(extent.height()));
  auto bitmap = RenderContext::sharedContext()->createCGImage(*output, extent);
  if (!bitmap) {
    fnd::print("❌ RAW: Failed to render outputImage for " + name(file));
    return "the picture could not be developed";
  }
  if (!metadata || metadata->empty()) fnd::print("⚠️ RAW: No metadata will be saved!");
  // The developed bitmap is taken as upright: the orientation in the metadata is not applied here,
  // unlike in decode's ordinary path. An empty dictionary is returned as none.
  return ImageImporter::Decoded{ui::Image::make(*bitmap, 1, ui::Image::Orientation::up),
                                metadata && !metadata->empty() ? metadata : std::nullopt};
}

}  // namespace

// Judges by the free space at the time of the call, so ask right after the failed write. With 10
// MB left the answer is no space; with exactly 64 MB, or when the space cannot be queried, it is
// the caller's own reason.
std::string ImageImporter::writeFailure(const std::string& otherwise) {
  // Less than this left, and a write that failed is put down to the full disk.
  constexpr uintmax_t kFullDiskBytes = 64u << 20;
  std::error_code ec;
  const auto space = std::filesystem::space(KivImageCore::documentsDirectory(), ec);
  return !ec && space.available < kFullDiskBytes ? importReason::noSpace : otherwise;
}

const std::shared_ptr<fnd::DispatchQueue>& ImageImporter::importQueue() {
  static const auto queue =
      fnd::DispatchQueue::make("mirvok.importProcessing", fnd::QoS::userInitiated);
  return queue;
}

ImageImporter::DecodeResult ImageImporter::decode(const std::filesystem::path& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    fnd::print("Failed to create CGImageSource for " + name(file));
    return "the file could not be read";
  }
  if (size == 0) {
    fnd::print("Failed to create CGImageSource for " + name(file));
    return importReason::empty;
  }
  // Tested before the file is read into memory; a file of exactly the limit passes.
  if (size > kMaxFileBytes)
    return std::string(importReason::tooLarge) + ": files up to " +
           std::to_string(kMaxFileBytes >> 20) + " MB can be imported";
  std::vector<uint8_t> bytes;
  try {
    // Reading can still fail after the size was obtained, for instance when the file has been
    // removed in between.
    bytes = fnd::readData(file);
  } catch (const fnd::Error&) {
    fnd::print("Failed to create CGImageSource for " + name(file));
    return "the file could not be read";
  }
  const auto source = cg::ImageSource::createWithData(bytes, kSourceOptions);
  if (!source) {
    fnd::print("Failed to create CGImageSource for " + name(file));
    // RAW files the image source does not take are still tried by the RAW decoder.
    if (isRawImage(std::nullopt, file)) return developRaw(file, bytes, std::nullopt);
    return importReason::notMedia;
  }
  // The primary picture need not be the first one, so properties and pixels must both be read at
  // this index.
  const size_t index = source->primaryImageIndex();
  if (isRawImage(source->type(), file)) return developRaw(file, bytes, std::nullopt);

  auto properties = source->copyProperties(index, kSourceOptions);
  if (properties) {
    const auto w = dimension(*properties, cg::kImagePropertyPixelWidth);
    const auto h = dimension(*properties, cg::kImagePropertyPixelHeight);
    // Refuses on the declared size before any pixels are decoded. Files that declare none are
    // caught by the same test on the finished bitmap.
    if (w && h && overPixelLimit(*w, *h)) return tooLarge(*w, *h);
  }
  const auto bitmap = source->createImage(index);
  if (!bitmap) {
    // A picture format whose picture cannot be read: unless the RAW decoder takes it, damaged.
    auto developed = developRaw(file, bytes, std::nullopt);
    // Whatever reason developRaw gave is replaced, since the image source had already recognised
    // the format.
    if (std::holds_alternative<std::string>(developed)) return std::string(kDamagedReason);
    return developed;
  }
  if (overPixelLimit(int64_t(bitmap->width()), int64_t(bitmap->height())))
    return tooLarge(int64_t(bitmap->width()), int64_t(bitmap->height()));
  // Once a hint is found, the development's result is final: if it fails, the import is refused
  // and the small bitmap is not used instead.
  if (auto hint = rawRescueTypeHint(int64_t(bitmap->width()), int64_t(bitmap->height()), bytes)) {
    fnd::print("Tiny decode for large file " + name(file) + " — rescuing via CIRAWFilter (" +
               *hint + ").");
    return developRaw(file, bytes, hint);
  }
  int64_t orientation = 1;
  std::optional<cg::PropertyDictionary> metadata;
  if (properties && !properties->empty()) {
    // The dictionary is kept as read, orientation included, while the picture itself is turned
    // upright below. Applying that stored value to the decoded picture would turn it a second
    // time.
    metadata = properties;
    orientation = orientationOf(*properties);
  } else {
    fnd::print("No metadata found.");
  }
  auto picture = uprightImage(bitmap, orientation, 1);
  if (!picture) return "the picture could not be decoded";
  return Decoded{std::move(picture), std::move(metadata)};
}

void ImageImporter::importFile(const std::filesystem::path& file, bool deleteSourceWhenDone,
                               Completion completion) {
  // The caller's completion, after the decoded file was removed when asked.
  auto finish = [file, deleteSourceWhenDone, completion](bool saved, std::string failure) {
    // Removal waits until the outcome is known because decoding may open the file by path more
    // than once. A failed removal is ignored and does not change the reported result.
    if (deleteSourceWhenDone) {
      std::error_code ec;
      std::filesystem::remove(file, ec);
    }
    if (completion) completion(saved, failure);
  };
  importQueue()->async([file, finish] {
    auto result = decode(file);
    if (auto* reason = std::get_if<std::string>(&result)) {
      // The reason is copied into the block, as result is destroyed when this one returns.
      fnd::DispatchQueue::main()->async([finish, reason = *reason] { finish(false, reason); });
      return;
    }
    auto decoded = std::get<Decoded>(std::move(result));
    auto files = KivImageCore::makeImageFiles(*decoded.picture);
    decoded.picture.reset();  // the bitmap is in its files now
    fnd::DispatchQueue::main()->async(
        [finish, files = std::move(files), metadata = std::move(decoded.metadata)] {
          // Missing files mean the write on the import queue failed, and only this case is checked
          // against a full disk.
          if (!files) return finish(false, writeFailure("its files could not be written"));
          if (!KivImageCore::saveImportedImage(*files, metadata))
            return finish(false, "it could not be saved");
          finish(true, "");
        });
  });
}

// For process 4321 the path ends in import-staging/4321. An error in creating the folder is not
// reported here; it shows up when the copy into it fails.
std::filesystem::path ImageImporter::stagingFolder() {
  // Asked for each time: the container may change under tests.
  // One folder per process: a start-up sweep keeps it while its process runs.
  auto folder = fnd::FileManager::temporaryDirectory() / "import-staging" /
                std::to_string(fnd::ProcessInfo::processIdentifier());
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder;
}

// The caller owns the copy; passing deleteSourceWhenDone to importFile has it removed after the
// import.
std::optional<std::filesystem::path> ImageImporter::makeStagingCopy(
    const std::filesystem::path& source) {
  std::string fileName = fnd::UUID().uuidString();
  const std::string extension = source.extension().string();
  // The extension is kept because isRawImage is given the path as well as the type. "a.dng"
  // becomes "<UUID>.dng", while a name ending in a bare dot yields just "." and gets no extension.
  if (extension.size() > 1) fileName += extension;
  const auto copy = stagingFolder() / fileName;
  try {
    fnd::FileManager::copyItem(source, copy);
  } catch (const fnd::Error& e) {
    fnd::print("Import staging copy failed: " + e.localizedDescription());
    return std::nullopt;
  }
  return copy;
}

}  // namespace mirvok
