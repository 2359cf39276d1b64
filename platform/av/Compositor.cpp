#include "platform/av/internal/Compositor.h"

#include <cmath>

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
  if (composition_ && composition_->renderSize().width > 0 && composition_->renderSize().height > 0)
    size_ = composition_->renderSize();
  else
    size_ = orient_ || composition_ ? track_->orientedNaturalSize() : codedSize(*track_);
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
    if (!i.layerInstructions.empty() && (i.timeRange.containsTime(time) || i.timeRange.isEmpty())) {
      t = i.layerInstructions.front().transform;
      break;
    }
  }
  const cg::AffineTransform flipIn{1, 0, 0, -1, 0, sourceSize.height};
  const cg::AffineTransform flipOut{1, 0, 0, -1, 0, size_.height};
  image = image.transformed(flipIn.concatenating(t).concatenating(flipOut));
  return {image.cropped(bounds), VideoComposition::defaultContext()};
}

std::shared_ptr<cg::PixelBuffer> FrameCompositor::render(const cg::PixelBuffer& source,
                                                         const Time& time,
                                                         cg::PixelBuffer::Format format) {
  Composed c = compose(source, time);
  if (!pool_ || pool_->format() != format)
    pool_ = cg::PixelBufferPool::make(size_t(size_.width), size_t(size_.height), format,
                                      format == cg::PixelBuffer::Format::RGBAHalf64
                                          ? cg::ColorSpace::linearSRGB()
                                          : cg::ColorSpace::sRGB());
  auto out = pool_->makePixelBuffer();
  if (!out)
    throw AVError(AVErrorCode::unknown, "compose frame: render size " +
                                            std::to_string(int(size_.width)) + "x" +
                                            std::to_string(int(size_.height)) + " not allowed");
  c.context->render(c.image, *out, cg::Rect(0, 0, size_.width, size_.height));
  return out;
}

}  // namespace av
