/*
 * Builds the default composition for an asset's first video track, carries one filtered frame from
 * a handler's thread to the waiting one, and supplies geometry for orienting and fitting frames. A
 * request stores its result once under its mutex, and wait() sleeps on the condition variable
 * until that has happened.
 */
#include "platform/av/VideoComposition.h"

#include <cmath>

namespace av {

void AsynchronousCIImageFilteringRequest::finishWithImage(const ci::Image& image,
                                                          std::shared_ptr<ci::Context> context) {
  std::lock_guard lock(mutex_);
  // The first finish wins; a later image or error is ignored, so finishing twice cannot change
  // what wait() returns.
  if (result_) return;
  result_ = Result{image, std::move(context), nullptr};
  finished_.notify_all();
}

void AsynchronousCIImageFilteringRequest::finishWithError(ErrorRef error) {
  std::lock_guard lock(mutex_);
  if (result_) return;
  if (!error) error = std::make_shared<AVError>(AVErrorCode::unknown, "composition: frame failed");
  result_ = Result{std::nullopt, nullptr, std::move(error)};
  finished_.notify_all();
}

AsynchronousCIImageFilteringRequest::Result AsynchronousCIImageFilteringRequest::wait() {
  std::unique_lock lock(mutex_);
  // The predicate covers a handler that finished before this call as well as spurious wakeups.
  finished_.wait(lock, [&] { return result_.has_value(); });
  return *result_;
}

std::shared_ptr<VideoComposition> VideoComposition::makeWithPropertiesOfAsset(
    const AssetRef& asset) {
  auto c = std::shared_ptr<VideoComposition>(new VideoComposition());
  const auto video = asset->tracksWithMediaType(MediaType::video);
  if (video.empty()) return c;
  const AssetTrackRef& track = video.front();
  c->renderSize_ = track->orientedNaturalSize();
  const Time d = track->minFrameDuration();
  // A zero or negative duration is no usable frame step, so the 1/30 s default stays.
  if (d.isNumeric() && d.value() >= 1) c->frameDuration_ = d;
  VideoCompositionInstruction instruction;
  instruction.timeRange = {Time::zero(), asset->duration()};
  instruction.layerInstructions.push_back({track->trackID(), track->preferredTransform()});
  c->instructions_.push_back(std::move(instruction));
  return c;
}

std::shared_ptr<VideoComposition> VideoComposition::makeWithAsset(const AssetRef& asset,
                                                                  FilteringHandler handler) {
  auto c = makeWithPropertiesOfAsset(asset);
  c->handler_ = std::move(handler);
  return c;
}

const std::shared_ptr<ci::Context>& VideoComposition::defaultContext() {
  static const std::shared_ptr<ci::Context> context = ci::Context::make();
  return context;
}

cg::AffineTransform bottomLeftTransform(const cg::AffineTransform& t, cg::Size size) {
  const cg::Rect box = t.apply(cg::Rect(0, 0, size.width, size.height));
  // The image is flipped into top-left coordinates, transformed, moved to the origin and flipped
  // back using the transformed height, which differs from the original after a quarter turn. With
  // an identity transform the two flips cancel.
  const cg::AffineTransform flipIn{1, 0, 0, -1, 0, size.height};
  const cg::AffineTransform flipOut{1, 0, 0, -1, 0, box.size.height};
  return flipIn.concatenating(t)
      .concatenating(cg::AffineTransform::translation(-box.minX(), -box.minY()))
      .concatenating(flipOut);
}

cg::Rect makeRectWithAspectRatioInsideRect(cg::Size aspect, const cg::Rect& bounds) {
  if (aspect.width <= 0 || aspect.height <= 0) return cg::Rect::null();
  // The smaller ratio makes both sides fit: 16 x 9 in 100 x 100 takes k = 6.25, giving 100 x 56.25
  // with 21.875 above and below.
  const double k = std::min(bounds.size.width / aspect.width, bounds.size.height / aspect.height);
  const double w = aspect.width * k, h = aspect.height * k;
  return cg::Rect(bounds.origin.x + (bounds.size.width - w) / 2,
                  bounds.origin.y + (bounds.size.height - h) / 2, w, h);
}

}  // namespace av
