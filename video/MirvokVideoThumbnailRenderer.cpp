/*
 * Grabs one frame of a video, optionally crops and edits it, and saves it as a small JPEG. Both
 * render functions block on the generator, pass the bitmap through drawOnBlack and writeJPEG by
 * way of writeThumbnail, and report through complete. The edited path adds a crop, the preset look
 * and a second rasterisation in between. Failures to grab or write are logged, and a failure on
 * any of these paths reaches the caller as an empty optional.
 */
#include "video/MirvokVideoThumbnailRenderer.h"

#include <cmath>

#include "platform/foundation/Error.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Logger.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageDestination.h"
#include "platform/graphics/ImageProperties.h"
#include "render/photo/RenderContext.h"
#include "video/VideoLitePresetRenderer.h"

namespace mirvok::MirvokVideoThumbnailRenderer {
namespace fs = std::filesystem;
namespace {

constexpr double kMaxShortSide = 600;
constexpr double kJPEGQuality = 0.9;
constexpr int kLookAttempts = 4;

// The validity test comes first, so seconds() is read only from a valid time. For example, -1/1
// becomes zero and 3/1 stays as it is.
av::Time requestTime(av::Time time) {
  return time.isValid() && time.seconds() >= 0 ? time : av::Time::zero();
}

// Posts instead of calling, so the completion never runs inside the function that finishes the
// work. The file is moved into the closure, because the caller's locals are gone by the time it
// runs.
void complete(FileCompletion completion, std::optional<fs::path> file) {
  fnd::DispatchQueue::main()->async(
      [completion = std::move(completion), file = std::move(file)] { completion(file); });
}

std::string describe(const std::exception& e) {
  const auto* error = dynamic_cast<const fnd::Error*>(&e);
  return error ? error->localizedDescription() : std::string(e.what());
}

// The name is fixed, so a second thumbnail in the same folder replaces the first. The folder has
// to exist already, as nothing here creates it.
std::optional<fs::path> writeThumbnail(const cg::ImageRef& frame, const fs::path& folder) {
  const fs::path file = folder / "thumb.jpg";
  if (!writeJPEG(drawOnBlack(frame, kMaxShortSide), file, kJPEGQuality)) return std::nullopt;
  return file;
}


}  // namespace

const std::shared_ptr<fnd::DispatchQueue>& queue() {
  // The shared pointer is allocated once and never freed, so the reference handed out stays valid
  // even while static objects are destroyed at exit.
  static const auto* q = new std::shared_ptr<fnd::DispatchQueue>(
      fnd::DispatchQueue::make("com.mirvok.video.thumbnail-render", fnd::QoS::userInitiated));
  return *q;
}

void extractFirstFrame(const fnd::URL& url, std::function<void(std::optional<ci::Image>)> completion) {
  auto generator = av::AssetImageGenerator::make(av::Asset::make(url));
  generator->setAppliesPreferredTrackTransform(true);
  generator->setRequestedTimeToleranceBefore(av::Time::zero());
  // With no tolerance before and one second (600/600) after, a clip whose first frame starts
  // slightly late still yields a picture.
  generator->setRequestedTimeToleranceAfter(av::Time(600, 600));
  generator->setMaximumSize({480, 480});
  // The grab blocks, hence the background queue. Generator and completion are captured by value,
  // which keeps both alive after this function has returned.
  fnd::DispatchQueue::global(fnd::QoS::userInitiated)->async([generator, completion] {
    std::optional<ci::Image> frame;
    try {
      frame = ci::Image::fromCGImage(generator->copyCGImage(av::Time::zero()));
    } catch (const std::exception& e) {
      fnd::print("MirvokVideoThumbnailRenderer.extractFirstFrame failed: " + describe(e));
    }
    fnd::DispatchQueue::main()->async([completion, frame] { completion(frame); });
  });
}

void render(const av::AssetImageGenerator& generator, av::Time time, const fs::path& folder,
            FileCompletion completion) {
  cg::ImageRef frame;
  try {
    frame = generator.copyCGImage(requestTime(time));
  } catch (const std::exception& e) {
    fnd::print("MirvokVideoThumbnailRenderer.render failed: " + describe(e));
    return complete(std::move(completion), std::nullopt);
  }
  complete(std::move(completion), writeThumbnail(frame, folder));
}

cg::Size editedCropSize(const VideoCrop& crop, cg::Size frame) {
  const double cw = crop.cropBoxSize.width, ch = crop.cropBoxSize.height;
  const double bw = crop.imageViewBoundsSize.width;
  const double s = std::sqrt(crop.a * crop.a + crop.c * crop.c);
  if (cw > 1 && ch > 1 && bw > 1 && s > 0.0001 && frame.width > 1) {
    const double w = cw * frame.width / (bw * s);
    return {w, w * ch / cw};
  }
  return frame;
}

void renderEdited(const av::AssetImageGenerator& generator, av::Time time,
                  const std::optional<VideoCrop>& crop, const PresetParams& params,
                  double naturalLongSide, const fs::path& folder, FileCompletion completion) {
  cg::ImageRef grabbed;
  try {
    grabbed = generator.copyCGImage(requestTime(time));
  } catch (const std::exception& e) {
    fnd::print("MirvokVideoThumbnailRenderer.renderEdited failed: " + describe(e));
    return complete(std::move(completion), std::nullopt);
  }
  ci::Image frame = ci::Image::fromCGImage(grabbed);
  if (crop) {
    const cg::Size size = editedCropSize(*crop, frame.extent().size);
    frame = cropVideoFrame(frame, *crop, size.width, size.height);
  }
  const double longest = std::max(frame.extent().width(), frame.extent().height());
  // Measured after the crop: a cut of 48 × 24 with a natural long side of 96 renders at scale 0.5.
  // An empty side on either hand falls back to 1.
  const float scale =
      longest > 0 && naturalLongSide > 0 ? float(longest / naturalLongSide) : 1.0f;

  std::optional<LitePresetResult> result;
  {
    RenderScaleScope scope(scale);
    // A failed look is tried again, four times at most. The body runs at least once, so result
    // holds a value below.
    for (int attempt = 0; attempt < kLookAttempts; ++attempt) {
      result = applyLitePreset(params, frame);
      if (!result->lookFailed) break;
    }
  }
  if (result->lookFailed) return complete(std::move(completion), std::nullopt);

  cg::Rect rect = result->image.extent();
  // A bitmap needs a finite, non-empty rectangle, so the frame's own extent stands in when the
  // edited image has none.
  if (rect.isEmpty() || rect.isInfinite()) rect = frame.extent();
  const cg::ImageRef bitmap = RenderContext::sharedContext()->createCGImage(result->image, rect);
  if (!bitmap) return complete(std::move(completion), std::nullopt);
  complete(std::move(completion), writeThumbnail(bitmap, folder));
}

cg::ImageRef drawOnBlack(const cg::ImageRef& image, double maxShortSide) {
  const double w = double(image->width()), h = double(image->height());
  const double m = std::min(w, h);
  const double f = m <= maxShortSide ? 1.0 : maxShortSide / m;
  const size_t outW = size_t(std::max(1.0, std::round(w * f)));
  // For 1920 × 1080 the factor is 600 / 1080, which gives 1067 × 600 after rounding. The floor of
  // 1 keeps a side from rounding to zero.
  const size_t outH = size_t(std::max(1.0, std::round(h * f)));
  auto context = cg::Context::makeBitmap(outW, outH, cg::PixelFormat::rgba8(cg::AlphaInfo::NoneSkipLast),
                                         RenderContext::deviceRGBColorSpace());
  if (!context) return image;
  context->setInterpolationQuality(cg::InterpolationQuality::High);
  // The bitmap has no alpha channel and neither has JPEG, so transparent parts must be laid over
  // black before the image is drawn.
  context->setFillColor(cg::Color{0, 0, 0, 1, nullptr});
  const cg::Rect all(0, 0, double(outW), double(outH));
  context->fill(all);
  context->drawImage(all, *image);
  auto out = context->makeImage();
  return out ? out : image;
}

bool writeJPEG(const cg::ImageRef& image, const fs::path& destination, double quality) {
  auto encoder = cg::ImageDestination::createWithData("public.jpeg", 1);
  encoder->addImage(image, {{cg::kImageDestinationLossyCompressionQuality, quality}});
  if (!encoder->finalize() || encoder->data().empty()) return false;
  try {
    fnd::writeAtomically(destination, encoder->data());
  } catch (const fnd::Error& e) {
    fnd::print("MirvokVideoThumbnailRenderer write failed: " + e.localizedDescription());
    return false;
  }
  return true;
}

}  // namespace mirvok::MirvokVideoThumbnailRenderer
