/*
 * Turns picture names into images and keeps the results in three caches. A bundle lookup finds the
 * PNG file, the preview path scales and stores it, and the rotated and thumbnail paths build on
 * that work with caches of their own. Preloading runs the preview path name by name on a queue,
 * with a generation number that lets a newer request stop an older one. A memory warning empties
 * the caches, and later requests read the files again.
 */
#include "render/photo/TextureManager.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <cmath>
#include <numbers>
#include <system_error>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Logger.h"
#include "platform/graphics/Context.h"
#include "platform/uikit/ApplicationNotifications.h"
#include "render/photo/ImageUtilities.h"

namespace mirvok {
namespace {

constexpr size_t kMiB = 1048576;

// File systems hand back names in the form they were written (some decompose accents):
// compare in NFC.
std::string nfc(const std::string& text) {
  // ICU calls do nothing when the status they are given already holds a failure, so it must start
  // at zero. On failure the text comes back unchanged, and names then match only byte for byte.
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return text;
  icu::UnicodeString normalized = normalizer->normalize(icu::UnicodeString::fromUTF8(text), status);
  if (U_FAILURE(status)) return text;
  std::string out;
  normalized.toUTF8String(out);
  return out;
}

// Estimates memory as four bytes per unit of area, the figure the cache cost limits are measured
// against: 1200 × 300 gives 1440000. The clamp keeps a negative product from being converted to an
// unsigned size.
size_t costOf(const ui::Image& image) {
  const cg::Size s = image.size();
  return size_t(std::max(0.0, s.width * s.height * 4));
}

// The rotation angle of n quarter turns as a 32-bit float.
float quarterTurnAngle(int64_t n) { return float(n) * (std::numbers::pi_v<float> / 2); }

std::string number(int64_t v) { return std::to_string(v); }

}  // namespace

TextureManager& TextureManager::shared() {
  // A function-local static is built on the first call, and the language makes that safe when
  // several threads arrive together.
  static const std::shared_ptr<TextureManager> instance =
      make(fnd::Bundle::main().bundlePath(), fnd::NotificationCenter::defaultCenter(),
           fnd::DispatchQueue::global(fnd::QoS::utility));
  return *instance;
}

std::shared_ptr<TextureManager> TextureManager::make(
    std::filesystem::path bundleRoot, fnd::NotificationCenter& center,
    std::shared_ptr<fnd::DispatchQueue> preloadQueue) {
  // The manager has to be owned by a shared_ptr, because preload() calls weak_from_this(). The
  // constructor is private, so std::make_shared could not reach it.
  return std::shared_ptr<TextureManager>(
      new TextureManager(std::move(bundleRoot), center, std::move(preloadQueue)));
}

TextureManager::TextureManager(std::filesystem::path bundleRoot, fnd::NotificationCenter& center,
                               std::shared_ptr<fnd::DispatchQueue> preloadQueue)
    : bundleRoot_(std::move(bundleRoot)), preloadQueue_(std::move(preloadQueue)) {
  // Either limit can be the one that bites. A square 1200 × 1200 preview costs 5760000 bytes, so
  // about 25 of them fill the 140 MiB before the count of 30 is reached, while small pictures
  // reach the count first.
  cache.setTotalCostLimit(140 * kMiB);
  cache.setCountLimit(30);
  rotatedCache.setTotalCostLimit(40 * kMiB);
  rotatedCache.setCountLimit(8);
  thumbnailCache.setTotalCostLimit(48 * kMiB);
  thumbnailCache.setCountLimit(40);
  // The caches are thread-safe, so the handler needs no lock; the token unregisters it when
  // the manager goes.
  memoryWarning_ =
      center.addObserver(ui::kApplicationDidReceiveMemoryWarningNotification, nullptr, nullptr,
                         [this](const fnd::Notification&) { handleMemoryWarning(); });
}

TextureManager::~TextureManager() = default;

TextureManager::ImageRef TextureManager::loadBundlePicture(const std::string& name) {
  // The name becomes part of a path, so separators and dot names are refused and the lookup stays
  // directly inside bundleRoot_.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
    return nullptr;
  std::error_code ec;
  const std::filesystem::path direct = bundleRoot_ / (name + ".png");
  // The error_code overload returns false instead of throwing, so an unreadable path falls through
  // to the index.
  if (std::filesystem::is_regular_file(direct, ec)) return ui::Image::fromFile(direct.string());
  // The directory is listed once, on the first name that has no direct match. Files added
  // afterwards are found only by the direct path above. If the listing cannot be opened, the index
  // stays empty. Once built, index_ is only read, which is why the lookup below takes no lock.
  std::call_once(indexOnce_, [&] {
    std::error_code dirError;
    for (const auto& entry : std::filesystem::directory_iterator(bundleRoot_, dirError)) {
      const std::filesystem::path& p = entry.path();
      // When two files normalise to the same name, emplace keeps the first one listed.
      if (p.extension() == ".png") index_.emplace(nfc(p.stem().string()), p);
    }
  });
  auto it = index_.find(nfc(name));
  return it == index_.end() ? nullptr : ui::Image::fromFile(it->second.string());
}

TextureManager::ImageRef TextureManager::texture(const std::string& named, bool preview,
                                                 double maxDimension) {
  // thumbnail() looks up this same "_preview" key, so the two spellings must change together.
  const std::string key = named + "_" + "preview";
  if (preview)
    if (auto hit = cache.object(key)) return *hit;
  ImageRef picture = loadBundlePicture(named);
  if (!picture) {
    fnd::print("⚠️ TextureManager: texture '" + named + "' not found in assets");
    return nullptr;
  }
  const cg::Size size = picture->size();
  const size_t cost = costOf(*picture);
  if (!preview) {
    fnd::print("📦 TextureManager: Loaded FULL '" + named + "' (uncached, " +
               number(int64_t(cost / kMiB)) + " MB)");
    return picture;
  }
  const double longer = std::max(size.width, size.height);
  if (longer <= maxDimension) {
    cache.setObject(picture, key, cost);
    fnd::print("📦 TextureManager: Cached PREVIEW '" + named + "' (no scaling needed)");
    return picture;
  }
  // One factor serves both sides, which keeps the proportions: 2048 × 512 limited to 1200 gives
  // 0.5859375 and so 1200 × 300.
  const double f = maxDimension / longer;
  const double w = std::floor(size.width * f), h = std::floor(size.height * f);
  ImageRef scaled = scaledImage(picture, w, h);
  const size_t cost2 = size_t(w * h * 4);
  cache.setObject(scaled, key, cost2);
  // A zero cost would divide by zero, hence the test. For 2048 × 512 reduced to 1200 × 300 it is 1
  // - 1440000 / 4194304, logged as 65.
  const int64_t smaller = cost ? int64_t((1 - double(cost2) / double(cost)) * 100) : 0;
  fnd::print("📦 TextureManager: Cached PREVIEW '" + named + "' (" + number(int64_t(cost2 / kMiB)) +
             " MB, " + number(smaller) + "% smaller)");
  return scaled;
}

TextureManager::ImageRef TextureManager::rotatedTexture(const std::string& named,
                                                        int64_t quarterTurns, bool preview,
                                                        double maxDimension) {
  // Masking also brings negative turns into 0..3: -1 becomes 3 and 5 becomes 1, so equal rotations
  // share one cache key.
  const int64_t n = quarterTurns & 3;
  if (n == 0) return texture(named, preview, maxDimension);
  const std::string key = named + "_" + "preview" + "_rot" + number(n);
  if (preview)
    if (auto hit = rotatedCache.object(key)) return *hit;
  ImageRef base = texture(named, preview, maxDimension);
  if (!base) return nullptr;
  ImageRef turned = rotatedPicture(*base, quarterTurnAngle(n));
  // A failed turn falls back to the upright picture and returns before the cache is touched, so
  // the next request tries again.
  if (!turned || !(turned->size().width > 0) || !(turned->size().height > 0)) return base;
  if (preview) {
    rotatedCache.setObject(turned, key, costOf(*turned));
    fnd::print("🔄 TextureManager: Cached ROTATED PREVIEW '" + named + "' rot=" + number(n * 90) +
               "°");
  }
  return turned;
}

TextureManager::ImageRef TextureManager::thumbnail(const std::string& named, int64_t rotation) {
  const int64_t n = rotation & 3;
  const std::string key = named + "_thumb_rot" + number(n);
  if (auto hit = thumbnailCache.object(key)) return *hit;
  ImageRef source;
  // A cached preview saves reading the file; the full picture is loaded only when there is none.
  if (auto cached = cache.object(named + "_preview")) source = *cached;
  if (!source) source = loadBundlePicture(named);
  if (!source) return nullptr;
  const cg::Size size = source->size();
  const double longer = std::max(size.width, size.height);
  // Scaling comes before turning, so fewer pixels are rotated. A quarter turn only swaps the
  // sides, and the cap of 640 still holds.
  if (longer > 640)
    source = scaledImage(source, std::floor(640 / longer * size.width),
                         std::floor(640 / longer * size.height));
  if (n != 0) {
    ImageRef turned = rotatedPicture(*source, quarterTurnAngle(n));
    if (turned && turned->size().width > 0 && turned->size().height > 0) source = turned;
  }
  thumbnailCache.setObject(source, key, costOf(*source));
  return source;
}

void TextureManager::waitForPreloads() { preloads_->wait(); }

void TextureManager::preload(const std::vector<std::string>& names) {
  std::vector<std::string> kept;
  for (const auto& name : names)
    if (!name.empty()) kept.push_back(name);
  // Raising the generation makes every request queued earlier out of date. An empty list does so
  // too, and thus just stops the earlier work.
  const int64_t generation = preloadLock_.withLock([&] { return ++preloadGeneration_; });
  preloadQueue_->async(preloads_, [weak = weak_from_this(), kept = std::move(kept), generation] {
    for (const auto& name : kept) {
      // The job holds the manager only while it handles one name, so queued work does not keep it
      // alive; once it is gone, the rest is dropped.
      auto self = weak.lock();
      if (!self) return;
      // Checked before each name: a load already under way finishes and stays cached, and the
      // names after it are skipped.
      if (self->preloadLock_.withLock([&] { return self->preloadGeneration_; }) != generation)
        return;
      (void)self->texture(name, true, 1200);
    }
  });
}

void TextureManager::handleMemoryWarning() {
  // Only the caches' references go; a picture that a caller still holds stays valid.
  rotatedCache.removeAllObjects();
  thumbnailCache.removeAllObjects();
  cache.removeAllObjects();
  fnd::print("⚠️ TextureManager: Memory warning - cleared caches");
}

TextureManager::ImageRef TextureManager::scaledImage(const ImageRef& image, double width,
                                                     double height) {
  if (!image) return image;
  const size_t w = size_t(std::max(0.0, std::floor(width)));
  const size_t h = size_t(std::max(0.0, std::floor(height)));
  cg::ImageRef bitmap = cgImage(*image);
  if (bitmap) {
    // The new bitmap takes over the pixel format and colour space of the source, with sRGB
    // standing in when the source has none.
    auto context = cg::Context::makeBitmap(
        w, h, bitmap->format(),
        bitmap->colorSpace() ? bitmap->colorSpace() : cg::ColorSpace::sRGB());
    if (!context) return image;
    context->setInterpolationQuality(cg::InterpolationQuality::High);
    context->drawImage(cg::Rect(0, 0, double(w), double(h)), *bitmap);
    cg::ImageRef out = context->makeImage();
    if (!out) return image;
    ImageRef result = uiImage(*out, image->scale(), image->orientation());
    return result ? result : image;
  }
  // A picture without a bitmap of its own is drawn through a renderer instead.
  cg::ImageRenderer renderer({width, height}, {image->scale(), false});
  cg::ImageRef out = renderer.image(
      [&](cg::Context& ctx) { drawImage(ctx, *image, cg::Rect(0, 0, width, height)); });
  ImageRef result = out ? uiImage(*out, image->scale()) : nullptr;
  return result ? result : image;
}

}  // namespace mirvok
