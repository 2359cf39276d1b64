/*
 * Turns a track's decoded frames into finished pictures. The constructor fixes the output size,
 * compose builds an image cropped to it, and render draws that image into a pooled buffer,
 * shrinking it when a smaller fit is given. compose takes the first path that applies: the frame
 * as it is, the preferred transform alone, the composition's handler, or an instruction's layer
 * transform.
 */
#include "platform/av/internal/Compositor.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Context.h"

namespace av {

namespace {

// The coded size of a video track's frames; the natural size when the track does not say.
cg::Size codedSize(const AssetTrack& track) {
  for (const FormatDescription& f : track.formatDescriptions())
    if (f.dimensions.width > 0 && f.dimensions.height > 0) return f.dimensions;
  return track.naturalSize();
}

}  // namespace

FrameCompositor::FrameCompositor(VideoCompositionRef composition, AssetTrackRef track, bool orient)
    : composition_(std::move(composition)), track_(std::move(track)), orient_(orient) {
  // Reads the members, as the parameters have been moved from. The coded size serves only when
  // there is neither a composition nor orient.
  if (composition_ && composition_->renderSize().width > 0 && composition_->renderSize().height > 0)
    size_ = composition_->renderSize();
  else
    size_ = orient_ || composition_ ? track_->orientedNaturalSize() : codedSize(*track_);
  // render casts the size to size_t, which cuts fractions off: 1079.6 must become 1080, not 1079.
  size_ = {std::round(size_.width), std::round(size_.height)};
}

FrameCompositor::Composed FrameCompositor::compose(const cg::PixelBuffer& source,
                                                   const Time& time) const {
  cg::Size sourceSize{double(source.width()), double(source.height())};
  ci::Image image = source.isPlanar() ? ci::Image::fromPixelBuffer(source)
                                      : ci::Image::fromCGImage(source.shareImage());
  const cg::Rect bounds(0, 0, size_.width, size_.height);
  if (!composition_ && !orient_) return {image.cropped(bounds), VideoComposition::defaultContext()};
  // Frames of non-square pixels are stretched to the natural size, which the preferred
  // transform and the composition's layer transforms are given in.
  const cg::Size natural = track_->naturalSize();
  if (natural.width > 0 && natural.height > 0 && sourceSize.width > 0 && sourceSize.height > 0) {
    // Only the ratio of the sides is matched; the height stays. 1440x1080 frames with a natural
    // size of 1920x1080 give 1.333, so the width becomes 1920.
    const double stretch = natural.width / natural.height * sourceSize.height / sourceSize.width;
    if (std::abs(stretch - 1) > 1e-9) {
      image = image.transformed(cg::AffineTransform::scale(stretch, 1));
      sourceSize.width *= stretch;
    }
  }
  if (!composition_) {
    image = image.transformed(bottomLeftTransform(track_->preferredTransform(), sourceSize));
    return {image.cropped(bounds), VideoComposition::defaultContext()};
  }
  // With a handler the instructions are not looked at. Its error is thrown to the caller before
  // r.image is read.
  if (composition_->handler()) {
    image = image.transformed(bottomLeftTransform(track_->preferredTransform(), sourceSize));
    auto request = std::make_shared<AsynchronousCIImageFilteringRequest>(image, time, size_);
    composition_->handler()(request);
    AsynchronousCIImageFilteringRequest::Result r = request->wait();
    if (r.error) throw *r.error;
    return {r.image->cropped(bounds),
            r.context ? r.context : VideoComposition::defaultContext()};
  }
  // Layer transform of the instruction at this time, in the render area's top-left coordinates.
  cg::AffineTransform t;
  for (const VideoCompositionInstruction& i : composition_->instructions()) {
    // The first match wins, and only its front layer counts. The preferred transform is not
    // applied on this path, so the layer transform has to carry any rotation.
    if (!i.layerInstructions.empty() && (i.timeRange.containsTime(time) || i.timeRange.isEmpty())) {
      t = i.layerInstructions.front().transform;
      break;
    }
  }
  // With a source height of 1080, a render height of 720 and no layer transform, the top edge goes
  // from 1080 to 0 to 720 and so stays at the top.
  const cg::AffineTransform flipIn{1, 0, 0, -1, 0, sourceSize.height};
  const cg::AffineTransform flipOut{1, 0, 0, -1, 0, size_.height};
  image = image.transformed(flipIn.concatenating(t).concatenating(flipOut));
  return {image.cropped(bounds), VideoComposition::defaultContext()};
}

std::shared_ptr<cg::PixelBuffer> FrameCompositor::render(const cg::PixelBuffer& source,
                                                         const Time& time,
                                                         cg::PixelBuffer::Format format,
                                                         cg::Size fit) {
  // Pools are kept between calls and replaced when format or size changes, with no lock here, so
  // calls on one compositor must not overlap.
  const auto buffer = [&](std::shared_ptr<cg::PixelBufferPool>& pool, cg::Size size) {
    const size_t w = size_t(size.width), h = size_t(size.height);
    if (!pool || pool->format() != format || pool->width() != w || pool->height() != h)
      pool = cg::PixelBufferPool::make(w, h, format,
                                       format == cg::PixelBuffer::Format::RGBAHalf64
                                           ? cg::ColorSpace::linearSRGB()
                                           : cg::ColorSpace::sRGB());
    auto out = pool ? pool->makePixelBuffer() : nullptr;
    if (!out)
      throw AVError(AVErrorCode::unknown, "compose frame: render size " + std::to_string(w) +
                                              "x" + std::to_string(h) + " not allowed");
    return out;
  };
  Composed c = compose(source, time);
  auto composed = buffer(pool_, size_);
  c.context->render(c.image, *composed, cg::Rect(0, 0, size_.width, size_.height));
  if (format != cg::PixelBuffer::Format::BGRA32 || !(fit.width > 0 && fit.height > 0))
    return composed;
  // The smaller ratio keeps the whole picture inside fit: 1920x1080 into 1280x1280 takes 0.667,
  // not 1.185, and gives 1280x720.
  const double k = std::min(fit.width / size_.width, fit.height / size_.height);
  if (!(k < 1)) return composed;
  // At least one pixel a side: 4000x2 into 100x100 has k = 0.025, which would round the height to
  // 0.
  const cg::Size out{std::max(1.0, std::round(size_.width * k)),
                     std::max(1.0, std::round(size_.height * k))};
  if (out == size_) return composed;
  // Scaled down from the composed 8-bit frame, which the render writes in one fused pass.
  auto fitted = buffer(fittedPool_, out);
  const cg::ImageRef picture = composed->shareImage();
  // A failed drawing gives the full-size frame, so a caller can get one larger than fit.
  if (!picture || !cg::drawImageFilling(*picture, fitted->bitmap())) return composed;
  return fitted;
}

}  // namespace av
