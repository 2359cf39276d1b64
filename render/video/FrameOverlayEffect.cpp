/*
 * Renders the overlay row that an effect's role and the current values select: camera motion, a
 * film gate or a looping bundle clip. The timed apply() first lets setFrameLocked() react to a
 * changed row, dropping the old readers and opening a new clip, and then branches on the row's
 * kind. For a clip, clipPath() folds the time into the loop, overlayFrame() decodes up to it, and
 * composite() grades and blends the picture. A spare reader is opened in the background for
 * restarts at the clip's beginning. The instance's mutex guards reader state, the link and the
 * last shake; methods ending in Locked expect it to be held already.
 */
#include "render/video/FrameOverlayEffect.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "platform/coreimage/Value.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/URL.h"
#include "render/photo/LFilter.h"
#include "render/photo/RenderContext.h"
#include "render/video/ChromaticEffect.h"
#include "render/video/VideoKernelHealth.h"

namespace mirvok {
namespace {

constexpr double kPi = std::numbers::pi;

bool drawable(const cg::Rect& r) { return !r.isEmpty() && !r.isInfinite(); }
// NaN becomes 0, as std::clamp would return it unchanged.
double clamp01(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }
// Region callback for kernels that read each input at the output's own position.
cg::Rect sameRect(int, const cg::Rect& r) { return r; }

// Repeatable pseudo-random value from 0 to 1. The float version and hash64() give different
// sequences, so swapping them changes the motion. Subtracting the floor also brings negative
// values into range: -0.25 becomes 0.75.
float hash32(float v) {
  const float x = std::sin(v) * 43758.547f;
  return x - std::floor(x);
}
double hash64(double v) {
  const double x = std::sin(v) * 43758.5453;
  return x - std::floor(x);
}

// Mixes the bits so that neighbouring inputs, such as successive loop passes, give unrelated
// results. Unsigned overflow wraps and is part of the mixing.
std::uint64_t splitMix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The frame clamped, moved by R(q) z (p − m) + m + d about its centre m, and cut back.
ci::Image frameTransform(const ci::Image& image, double dx, double dy, double zoom, double q) {
  const cg::Rect e = image.extent();
  const double mx = e.midX(), my = e.midY();
  const auto t = cg::AffineTransform::translation(-mx, -my)
                     .concatenating(cg::AffineTransform::scale(zoom, zoom))
                     .concatenating(cg::AffineTransform::rotation(q))
                     .concatenating(cg::AffineTransform::translation(mx + dx, my + dy));
  // Clamping fills borders exposed by the move with repeated edge pixels instead of transparency.
  return image.clampedToExtent().transformed(t).cropped(e);
}

ci::Image colorMatrix(const ci::Image& image, const ci::Vector& r, const ci::Vector& g,
                      const ci::Vector& b, const ci::Vector& a, const ci::Vector& bias) {
  return image.applyingFilter("CIColorMatrix", {{"inputRVector", r},
                                                {"inputGVector", g},
                                                {"inputBVector", b},
                                                {"inputAVector", a},
                                                {"inputBiasVector", bias}});
}

// Alpha is multiplied by zero and then biased to 1, while the colours pass unchanged.
ci::Image opaque(const ci::Image& image) {
  return colorMatrix(image, ci::Vector(1, 0, 0, 0), ci::Vector(0, 1, 0, 0), ci::Vector(0, 0, 1, 0),
                     ci::Vector(0, 0, 0, 0), ci::Vector(0, 0, 0, 1));
}

ci::Image blendWithMask(const ci::Image& input, const ci::Image& background, const ci::Image& mask,
                        const char* filter = "CIBlendWithMask") {
  return input.applyingFilter(filter,
                              {{"inputBackgroundImage", background}, {"inputMaskImage", mask}});
}

}  // namespace

// The cache is shared by all instances. A missing picture is stored as none, so it is looked up
// once. The reference stays valid after the lock is released, because map entries do not move and
// none is erased or changed.
const std::optional<ci::Image>& VideoFrameOverlayEffect::bundleOverlay(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, std::optional<ci::Image>> images;
  std::lock_guard lock(mutex);
  auto it = images.find(name);
  if (it == images.end()) {
    const cg::ImageRef picture = bundlePicture(name);
    it = images.emplace(name, picture ? std::optional<ci::Image>(ci::Image::fromCGImage(picture))
                                      : std::nullopt)
             .first;
  }
  return it->second;
}

// The strength for apply(); the archive role has none here and takes its opacity from
// archiveIntensity instead.
double VideoFrameOverlayEffect::inset(const VideoEffectValues& v) const {
  return role_ == Role::frame ? v.edgeInset : role_ == Role::distortion ? v.distortionIntensity : 0;
}

// Instances must be owned by a shared_ptr, since prewarmLocked() calls weak_from_this().
std::shared_ptr<VideoFrameOverlayEffect> VideoFrameOverlayEffect::make(Role role) {
  return std::shared_ptr<VideoFrameOverlayEffect>(new VideoFrameOverlayEffect(role));
}

VideoFrameOverlayEffect::~VideoFrameOverlayEffect() {
  std::lock_guard lock(mutex_);
  tearDownLocked();
}

// The link is weak, so it does not keep the other effect alive and mutual links form no ownership
// cycle.
void VideoFrameOverlayEffect::setLinkedJitterEffect(std::weak_ptr<VideoFrameOverlayEffect> e) {
  std::lock_guard lock(mutex_);
  linkedJitter_ = std::move(e);
}

std::optional<FrameOverlay> VideoFrameOverlayEffect::rowFor(const VideoEffectValues& v) const {
  switch (role_) {
    case Role::frame: return FrameOverlay::find(FrameOverlayCategory::frames, v.frameID);
    case Role::distortion:
      return FrameOverlay::find(FrameOverlayCategory::distortion, v.distortionID);
    case Role::archive: {
      auto row = FrameOverlay::find(FrameOverlayCategory::archive, v.archiveID);
      // The archive role handles clip rows alone: id 6 passes, while id 1, a dustParticles row,
      // yields none and leaves the frame unchanged.
      if (row && row->kind != FrameOverlayKind::video) row.reset();
      return row;
    }
  }
  return std::nullopt;
}

// --- Clip readers -------------------------------------------------------------------------

void VideoFrameOverlayEffect::setFrameLocked(const std::optional<FrameOverlay>& row) {
  if (!row && !currentFrame_) return;
  // The same row keeps its readers and position, which lets consecutive frames continue decoding.
  if (row && currentFrame_ && row->id == currentFrame_->id &&
      row->category == currentFrame_->category)
    return;
  // From here on all state belongs to the previous row and is cleared, the shake included. A
  // lastPTS_ of -1 means that nothing has been decoded from the current reader.
  currentFrame_ = row;
  jitterLast_ = {};
  jitterLastSeed_.reset();
  tearDownLocked();
  lastFrame_.reset();
  lastPTS_ = -1;
  overlayDurationSec_ = overlayFrameDurationSec_ = 0;
  // Rows without a clip stop here with a duration of 0, which makes clipPath() return the frame as
  // it came.
  const auto path = row && row->kind == FrameOverlayKind::video ? row->bundleURL() : std::nullopt;
  if (!path) return;
  const auto asset = av::Asset::make(fnd::URL::fileURL(*path));
  const double d = asset->duration().seconds();
  // An indefinite or invalid duration counts as 0 and so disables the clip.
  overlayDurationSec_ = std::isfinite(d) && d > 0 ? d : 0;
  const auto tracks = asset->tracksWithMediaType(av::MediaType::video);
  const float rate = tracks.empty() ? 0 : tracks.front()->nominalFrameRate();
  // A missing or implausible rate falls back to 24 frames a second. The value decides how far
  // overlayFrame() tolerates a step back.
  overlayFrameDurationSec_ = rate > 1 ? 1.0 / rate : 1.0 / 24;
  openReaderLocked(0);
}

void VideoFrameOverlayEffect::tearDownLocked() {
  // The new generation makes a background open that is still running discard its reader when it
  // finishes.
  ++readerGeneration_;
  if (main_) main_->reader->cancelReading();
  if (warm_) warm_->reader->cancelReading();
  main_.reset();
  warm_.reset();
}

// Uses nothing of the instance, so the background task can call it without the lock. Each failure
// gives nullopt, and the clip is then not read.
std::optional<VideoFrameOverlayEffect::Pair> VideoFrameOverlayEffect::makeReader(
    const std::string& path, double start, double duration) {
  const auto asset = av::Asset::make(fnd::URL::fileURL(path));
  const auto tracks = asset->tracksWithMediaType(av::MediaType::video);
  if (tracks.empty()) {
    fnd::print("[FrameOverlay] Ingen videotrack i " + fnd::URL::fileURL(path).lastPathComponent());
    return std::nullopt;
  }
  std::shared_ptr<av::AssetReader> reader;
  try {
    reader = av::AssetReader::make(asset);
  } catch (const fnd::Error& e) {
    fnd::print("[FrameOverlay] AVAssetReader-fel: " + e.localizedDescription());
    return std::nullopt;
  }
  auto output = av::AssetReaderTrackOutput::make(tracks.front(), cg::PixelBuffer::Format::BGRA32);
  // Keeps the start at least a millisecond before the end; with a duration of 0 it becomes 0.
  start = std::max(0.0, std::min(start, duration - 0.001));
  // The range and the output have to be set before startReading(); a reader accepts neither
  // afterwards.
  if (start > 0.001)
    reader->setTimeRange({av::Time::withSeconds(start, 600), av::Time::positiveInfinity()});
  if (!reader->canAddOutput(output)) return std::nullopt;
  reader->addOutput(output);
  if (!reader->startReading()) {
    const auto error = reader->error();
    fnd::print(std::string("[FrameOverlay] startReading misslyckades: ") +
               (error ? error->localizedDescription() : "?"));
    return std::nullopt;
  }
  return Pair{reader, output};
}

void VideoFrameOverlayEffect::openReaderLocked(double t) {
  const auto path = currentFrame_ ? currentFrame_->bundleURL() : std::nullopt;
  if (!path) return;
  // A start at the beginning takes the spare reader if there is one and orders the next. The spare
  // is counted as an open here, when it comes into use, not when it was prepared.
  if (t <= 0.001 && warm_) {
    main_ = std::move(warm_);
    warm_.reset();
    ++openCount_;
    prewarmLocked(*path);
    return;
  }
  main_ = makeReader(*path, t, overlayDurationSec_);
  if (main_) ++openCount_;
  // A reader opened further into the clip orders no spare.
  if (main_ && t <= 0.001) prewarmLocked(*path);
}

void VideoFrameOverlayEffect::prewarmLocked(const std::string& path) {
  // At most one spare exists or is being opened at a time.
  if (warmInFlight_ || warm_) return;
  warmInFlight_ = true;
  // Copied while the lock is held, because the task runs without it.
  const std::uint64_t generation = readerGeneration_;
  const double duration = overlayDurationSec_;
  fnd::DispatchQueue::global(fnd::QoS::userInitiated)
      ->async([weak = weak_from_this(), path, generation, duration] {
        // Opening happens before the lock is taken, so rendering is not held up by it.
        auto pair = makeReader(path, 0, duration);
        const auto self = weak.lock();
        if (!self) {
          if (pair) pair->reader->cancelReading();
          return;
        }
        // Declared after self, so the mutex is released before self goes. If self is the last
        // owner, the destructor runs here and locks the same mutex.
        std::lock_guard lock(self->mutex_);
        self->warmInFlight_ = false;
        // If the row changed during the open, say from generation 3 to 4, the reader belongs to
        // the old clip and is cancelled.
        if (pair && generation == self->readerGeneration_ && !self->warm_) {
          self->warm_ = std::move(pair);
        } else if (pair) {
          pair->reader->cancelReading();
        }
      });
}

// Gives the first picture at or after x, within a millisecond, by decoding forward. The lock is
// held throughout, so calls on one effect decode in turn.
std::optional<ci::Image> VideoFrameOverlayEffect::overlayFrame(double x) {
  std::lock_guard lock(mutex_);
  if (lastPTS_ >= 0 && x + 0.001 < lastPTS_) {
    // A small step back keeps the current picture: at 24 frames a second up to 0.0625 s, so going
    // from 2.00 to 1.95 reuses it, while 1.50 reopens the clip at that time.
    if (lastPTS_ - x <= 1.5 * std::max(overlayFrameDurationSec_, 1.0 / 60) && lastFrame_)
      return lastFrame_;
    if (main_) main_->reader->cancelReading();
    main_.reset();
    lastPTS_ = -1;
    openReaderLocked(x);
  }
  int restarts = 0;
  while (main_ && lastPTS_ < x - 0.001) {
    const auto sample = main_->reader->status() == av::AssetReader::Status::reading
                            ? main_->output->copyNextSampleBuffer()
                            : nullptr;
    // No sample means the clip ended or reading failed, so reading starts again from 0. The fourth
    // time within one call ends the loop, which keeps a broken clip from spinning forever.
    if (!sample) {
      main_->reader->cancelReading();
      main_.reset();
      lastPTS_ = -1;
      if (++restarts > 3) break;
      openReaderLocked(0);
      continue;
    }
    const double pts = sample->presentationTimeStamp().seconds();
    // A sample without a valid time or picture is skipped and the position stays.
    if (!std::isfinite(pts) || !sample->imageBuffer()) continue;
    lastFrame_ = ci::Image::fromPixelBuffer(*sample->imageBuffer());
    lastPTS_ = pts;
  }
  // May be an older picture if reading stopped, or none if nothing was ever decoded.
  return lastFrame_;
}

double VideoFrameOverlayEffect::overlayDurationSec() const {
  std::lock_guard lock(mutex_);
  return overlayDurationSec_;
}

int VideoFrameOverlayEffect::readerOpenCount() const {
  std::lock_guard lock(mutex_);
  return openCount_;
}

// --- Per frame -----------------------------------------------------------------------------

ci::Image VideoFrameOverlayEffect::apply(const ci::Image& image, std::uint64_t seed,
                                         const VideoEffectValues& values) {
  const auto row = rowFor(values);
  // A clip needs a real time, which this overload does not have.
  if (row && row->kind == FrameOverlayKind::video) return image;
  // The seed stands in for the time at 600 ticks a second: 1200 becomes 2 s.
  return apply(image, seed, av::Time(static_cast<std::int64_t>(seed), 600), values);
}

ci::Image VideoFrameOverlayEffect::apply(const ci::Image& image, std::uint64_t seed, av::Time time,
                                         const VideoEffectValues& v) {
  const auto row = rowFor(v);
  {
    std::lock_guard lock(mutex_);
    // Runs before the early return, so that switching to "NONE" also closes the old clip's
    // readers.
    setFrameLocked(row);
  }
  if (!row || row->id == 0) return image;
  const double s = inset(v);
  const double seconds = time.seconds();
  // The motion looks get 0 for an invalid time; clipPath() receives the original time and checks
  // it itself.
  const double t = std::isfinite(seconds) ? seconds : 0;
  switch (row->kind) {
    case FrameOverlayKind::jitter: return jitter(image, seed, s);
    case FrameOverlayKind::handheldShake: return handheld(image, s, t);
    case FrameOverlayKind::filmWeave: return filmWeave(image, s, t);
    case FrameOverlayKind::handheldUnstabilized: return handheldUnstabilized(image, s, t);
    case FrameOverlayKind::strip:
    case FrameOverlayKind::eightMM:
    case FrameOverlayKind::roundedFrame:
    case FrameOverlayKind::superEight: return filmGate(image, *row, s, t, v);
    case FrameOverlayKind::srctcBurnin: return image;
    // Kinds with neither a branch nor a clip also end up here and come back unchanged, since their
    // duration is 0.
    default: return clipPath(image, time, v);
  }
}

ci::Image VideoFrameOverlayEffect::clipPath(const ci::Image& image, av::Time time,
                                            const VideoEffectValues& v) {
  const double d = overlayDurationSec();
  const double t = time.seconds();
  // The row exists: apply() has already returned when there was none.
  const FrameOverlay row = *rowFor(v);
  const double opacity = role_ == Role::archive ? v.archiveIntensity : 1.0;
  if (!(d > 0) || (row.blendMode == FrameOverlayBlendMode::screen && opacity < 0.001) ||
      !std::isfinite(t))
    return image;
  // With a clip of 10 s, t = 25 gives 5, and t = -3 gives -3, corrected to 7.
  double c = std::fmod(t, d);
  if (c < 0) c += d;
  const auto picture = overlayFrame(c);
  const cg::Rect e = image.extent();
  if (!picture || !drawable(e)) return image;
  ci::Image p = *picture;
  const cg::Rect pe = p.extent();
  if (pe.width() > 0 && pe.height() > 0) {
    if (row.loopVariation) {
      // The number of the loop pass, 2 for t = 25 and d = 10. It is the sole source of the
      // variation, so a pass looks the same whenever it is rendered.
      const auto n = static_cast<std::uint64_t>(std::max(std::floor(t / d), 0.0));
      // Upright, mirrored, turned by 180 degrees and flipped; none of these swaps width and
      // height.
      static constexpr int kOrientations[4] = {1, 2, 3, 4};
      p = p.oriented(kOrientations[splitMix(n + 0x3C6EF372FE94F82Aull) & 3]);
      const cg::Rect oe = p.extent();
      if (oe.width() > 0 && oe.height() > 0) {
        // Covers the frame with 12% to spare, which leaves room to shift the cut. A 1440 by 1080
        // clip on 1920 by 1080 becomes about 2150 by 1613, with 230 pixels spare across and 533
        // down.
        const double k = 1.12 * std::max(e.width() / oe.width(), e.height() / oe.height());
        p = p.transformed(cg::AffineTransform::scale(k, k));
        const cg::Rect se = p.extent();
        const std::uint64_t h2 = splitMix(n + 0xDAA66D2C7DDF743Full);
        // Two separate 16-bit parts give fractions from 0 to just under 1. The picture moves by at
        // most its excess, so it still covers the frame.
        const double fx = double(h2 & 0xFFFF) / 65536, fy = double((h2 >> 16) & 0xFFFF) / 65536;
        const double ex = std::max(0.0, se.width() - e.width());
        const double ey = std::max(0.0, se.height() - e.height());
        p = p.transformed(cg::AffineTransform::translation(e.minX() - fx * ex - se.minX(),
                                                           e.minY() - fy * ey - se.minY()));
      }
    } else {
      // Without variation the clip fills the frame and is centred.
      const double k = std::max(e.width() / pe.width(), e.height() / pe.height());
      p = p.transformed(cg::AffineTransform::scale(k, k));
      const cg::Rect se = p.extent();
      p = p.transformed(cg::AffineTransform::translation(e.midX() - se.midX(), e.midY() - se.midY()));
    }
  }
  // Strength shrinks the picture about the frame's centre, to 0.65 at 0.5 and 0.3 at 1. The
  // archive role has strength 0 and keeps the full size.
  const double u = 1 - 0.7 * clamp01(inset(v));
  if (u < 0.9999)
    p = p.transformed(cg::AffineTransform::translation(-e.midX(), -e.midY())
                          .concatenating(cg::AffineTransform::scale(u, u))
                          .concatenating(cg::AffineTransform::translation(e.midX(), e.midY())));
  return composite(p, image, v);
}

// Applies the overlay look to the picture's solid parts and keeps its transparency. Without a
// look, or when a result has no usable extent, the picture comes back ungraded.
ci::Image VideoFrameOverlayEffect::gradeOverlay(const ci::Image& picture,
                                                const VideoEffectValues& v) const {
  ci::Image p = picture;
  const double a = std::min(double(v.overlayLookIntensity), 1.0);
  if (v.overlayLook && a > 0.001 && drawable(p.extent())) {
    const cg::Rect pe = p.extent();
    // The look gets plain colours: premultiplied ones would be darker wherever the picture is
    // partly transparent.
    const ci::Image o = opaque(p.unpremultiplyingAlpha());
    const ci::Image looked = v.overlayLook->applyToVideoFrame(o);
    if (drawable(looked.extent())) {
      const ci::Image g = opaque(looked.cropped(pe));
      // The mask value is a · (4 · alpha - 2.8), clamped: zero up to an alpha of 0.7, and for
      // solid pixels 1 at a = 1 or 0.6 at a = 0.5. Soft edges therefore keep their own colours.
      const ci::Image m =
          colorMatrix(p, ci::Vector(0, 0, 0, 4 * a), ci::Vector(0, 0, 0, 4 * a),
                      ci::Vector(0, 0, 0, 4 * a), ci::Vector(0, 0, 0, 1),
                      ci::Vector(-2.8 * a, -2.8 * a, -2.8 * a, 0))
              .applyingFilter("CIColorClamp", {{"inputMinComponents", ci::Vector(0, 0, 0, 0)},
                                               {"inputMaxComponents", ci::Vector(1, 1, 1, 1)}});
      const ci::Image graded = blendWithMask(g, o, m);
      // Grading made the picture opaque, so the original alpha is put back.
      const ci::Image restored =
          blendWithMask(graded, ci::Image::constantColor(ci::Color::clear()), p,
                        "CIBlendWithAlphaMask");
      if (!restored.isEmpty()) p = restored.cropped(pe);
    }
  }
  return p;
}

ci::Image VideoFrameOverlayEffect::composite(const ci::Image& picture, const ci::Image& frame,
                                             const VideoEffectValues& v) const {
  const ci::Image p = gradeOverlay(picture, v);
  const FrameOverlay row = *rowFor(v);
  switch (row.blendMode) {
    case FrameOverlayBlendMode::sourceOver: {
      // Triples the alpha up to 1: 0.2 becomes 0.6, and from a third upwards the overlay is solid.
      const ci::Image boosted =
          colorMatrix(p, ci::Vector(1, 0, 0, 0), ci::Vector(0, 1, 0, 0), ci::Vector(0, 0, 1, 0),
                      ci::Vector(0, 0, 0, 3), ci::Vector(0, 0, 0, 0))
              .applyingFilter("CIColorClamp", {{"inputMinComponents", ci::Vector(0, 0, 0, 0)},
                                               {"inputMaxComponents", ci::Vector(1, 1, 1, 1)}});
      return boosted.composited(frame);
    }
    case FrameOverlayBlendMode::multiply:
    case FrameOverlayBlendMode::overlay:
    case FrameOverlayBlendMode::softLight: {
      const char* name = row.blendMode == FrameOverlayBlendMode::multiply ? "CIMultiplyBlendMode"
                         : row.blendMode == FrameOverlayBlendMode::overlay ? "CIOverlayBlendMode"
                                                                           : "CISoftLightBlendMode";
      const ci::Image out = p.applyingFilter(name, {{"inputBackgroundImage", frame}});
      return out.isEmpty() ? frame : out;
    }
    case FrameOverlayBlendMode::screen: return screenComposite(p, frame, v);
  }
  return frame;
}

ci::Image VideoFrameOverlayEffect::screenComposite(const ci::Image& p, const ci::Image& f,
                                                   const VideoEffectValues& v) const {
  const cg::Rect e = f.extent();
  if (!drawable(e)) return f;
  const double opacity = role_ == Role::archive ? v.archiveIntensity : 1.0;
  const double chroma = role_ == Role::archive ? v.glowSaturation : 1.0;
  // Gain from 0 to 3: opacity 0.5 gives 1.5. Values above 1 count as 1.
  const float k = opacity >= 1 ? 3.0f : float(3 * std::max(opacity, 0.0));
  // Falls from 1 at no saturation to 0.6 at full saturation.
  const float q = chroma >= 1 ? 0.6f : float(1 - 0.4 * std::max(chroma, 0.0));
  const auto& kernel = VideoKernelHealth::sharedKernel("screenOverlay");
  if (kernel) {
    const auto row = rowFor(v);
    const auto bp = row ? row->screenBlackPoint : std::array<float, 3>{0, 0, 0};
    // The arguments are matched by position, so their order has to follow the kernel's parameters.
    const auto out = kernel->apply(e, sameRect,
                                   {f, p, k, ci::Vector(bp[0], bp[1], bp[2]), q,
                                    ci::Vector(0.5, 0.5, 1.0, 5.0 / 3), 0.1f});
    return out ? out->cropped(e) : f;
  }
  // Without the kernel a plain screen blend is used, with neither black point nor q. The gain is
  // capped at 1, so opacity dims the clip just below a third: 0.2 gives 0.6.
  const double m = std::min(double(k), 1.0);
  const ci::Image scaled = colorMatrix(p, ci::Vector(m, 0, 0, 0), ci::Vector(0, m, 0, 0),
                                       ci::Vector(0, 0, m, 0), ci::Vector(0, 0, 0, 1),
                                       ci::Vector(0, 0, 0, 0));
  const ci::Image out = scaled.applyingFilter("CIScreenBlendMode", {{"inputBackgroundImage", f}});
  return (out.isEmpty() ? f : out).cropped(e);
}

// --- Camera motion -------------------------------------------------------------------------

double VideoFrameOverlayEffect::valueNoise(double a, double k) {
  // Smooth noise from -1 to 1: hashes at whole steps, eased between them. Each step ends on the
  // value the next begins with, so there is no jump. Different k read different places of the hash
  // and give separate tracks.
  const double c = std::floor(a), f = a - c;
  const double d0 = hash64((c + k) * 12.9898), d1 = hash64((c + 1 + k) * 12.9898);
  return (d0 + f * f * (3 - 2 * f) * (d1 - d0)) * 2 - 1;
}

VideoFrameOverlayEffect::Shake VideoFrameOverlayEffect::jitterShake() const {
  std::lock_guard lock(mutex_);
  return jitterLast_;
}

ci::Image VideoFrameOverlayEffect::jitter(const ci::Image& image, std::uint64_t seed, double strength) {
  const cg::Rect e = image.extent();
  if (!drawable(e)) return image;
  const float s = float(clamp01(strength));
  Shake shift;
  {
    std::lock_guard lock(mutex_);
    // The stored shake is cleared too, so that a gate linked to this effect stops moving with it.
    if (s < 0.001f) {
      jitterLast_ = {};
      jitterLastSeed_.reset();
      return image;
    }
    // After a jump of more than 600 in either direction the old shake no longer counts.
    // Subtracting the smaller from the larger keeps the unsigned difference from wrapping.
    if (jitterLastSeed_ && (seed > *jitterLastSeed_ ? seed - *jitterLastSeed_
                                                    : *jitterLastSeed_ - seed) > 600)
      jitterLast_ = {};
    // A float holds 24-bit integers exactly, so the mask keeps nearby seeds distinct at this
    // conversion.
    const float b = float(seed & 0xFFFFFF) * 0.0001f;
    float nx = 1.2f * s * (hash32(7.31f * b + 100) - 0.5f), ny = 3 * s * (hash32(7.31f * b) - 0.5f);
    // On top of the basic shake come rarer and larger kicks, with chances of 20%, 5% and 1.5% at
    // full strength. If all coincide, y reaches 1.5 + 3.5 + 7 + 12 = 24 and x 9.6.
    if (hash32(11.71f * b) < 0.2f * s)
      nx += 2.8f * s * (hash32(13.13f * b + 100) - 0.5f), ny += 7 * s * (hash32(13.13f * b) - 0.5f);
    if (hash32(17.37f * b) < 0.05f * s)
      nx += 5.6f * s * (hash32(19.71f * b + 100) - 0.5f), ny += 14 * s * (hash32(19.71f * b) - 0.5f);
    if (hash32(23.79f * b) < 0.015f * s)
      nx += 9.6f * s * (hash32(29.31f * b + 100) - 0.5f), ny += 24 * s * (hash32(29.31f * b) - 0.5f);
    // Blends in 30% of the previous shake, so the result depends on the frames rendered before and
    // not on the seed alone.
    jitterLast_ = {0.3 * jitterLast_.x + 0.7 * nx, 0.3 * jitterLast_.y + 0.7 * ny};
    jitterLastSeed_ = seed;
    shift = jitterLast_;
  }
  const double r = RenderContext::currentScale();
  // Leaves 36 pixels a side at full strength and scale 1, more than the largest shake of 24. A
  // short side of 1080 gives a zoom of 1.067.
  const double zoom = 1 + 2 * std::max(14.4 * s * r, 36 * s * r) / std::min(e.width(), e.height());
  return frameTransform(image, r * shift.x, r * shift.y, zoom, 0);
}

ci::Image VideoFrameOverlayEffect::handheld(const ci::Image& image, double strength, double t) {
  const cg::Rect e = image.extent();
  if (!drawable(e) || std::isnan(strength) || strength < 0.001) return image;
  const double s = std::min(strength, 1.0);
  const double a = s * 0.2625 + 0.05, v = s * 0.4875 + 0.1, r0 = s * 0.135 + 0.02;
  const double trail = s <= 0.5 ? 0.2 + 1.2 * s : 0.8 + 0.4 * (s - 0.5);
  const double w = e.width(), h = e.height();
  // Amplitudes scale with the frame width, so the motion looks alike at each size: 1520 pixels at
  // full strength give C = 17.5. D is the largest rotation in radians.
  const double C = w / 380 * a * 14, D = r0 * 2.2 * kPi / 180, speed = (v * 1.5 + 0.5) * 4;
  const double P = t / 2.2, n = std::floor(P);
  double calm = 0;
  // About one in five windows of 2.2 s is calmer. The damping rises from 0 to 0.85 and back
  // between 15% and 85% of the window, so the motion does not jump at its ends.
  if (hash32(float(n) * 17.71f) < 0.2f) {
    const double o = (P - n - 0.15) / 0.7;
    if (o < 1) calm = std::sin(kPi * std::max(o, 0.0)) * 0.85;
  }
  const double Q = C * (1 - calm), Rq = D * (1 - calm);
  // One sixtieth of a second up to half strength, growing to two at full strength.
  const double lag = (std::max(s - 0.5, 0.0) * 2 + 1) / 60;
  // The pose is a pure function of time, so the earlier one can be computed without keeping a
  // previous frame. The weights here, in dy and in q add up to at most 1, so C and D are upper
  // limits.
  auto dx = [&](double u) {
    const double g = speed * u;
    return Q * (0.6 * std::sin(g) + 0.25 * std::sin(2.7 * g) + 0.12 * std::sin(5.3 * g));
  };
  auto dy = [&](double u) {
    const double g = speed * u;
    return Q * (0.55 * std::cos(1.3 * g) + 0.25 * std::cos(3.1 * g) + 0.1 * std::cos(6.1 * g));
  };
  auto q = [&](double u) {
    const double g = speed * u;
    return Rq * (0.7 * std::sin(1.7 * g) + 0.3 * std::sin(4.3 * g));
  };
  // Margin on each side for the largest shift plus the distance a corner travels at the largest
  // rotation.
  const double zoom = (D * std::hypot(w, h) / 2 + C) * 2 / w + 1;
  const ci::Image current = frameTransform(image, dx(t), dy(t), zoom, q(t));
  // The same picture in its earlier pose, not an earlier picture.
  const ci::Image lagging = frameTransform(image, dx(t - lag), dy(t - lag), zoom, q(t - lag));
  const double motion = std::hypot(dx(t) - dx(t - lag), dy(t) - dy(t - lag)) +
                        std::hypot(w, h) / 2 * std::abs(q(t) - q(t - lag)) * 0.5;
  const double reference = C * 1.4 * (lag * 60);
  // For a tiny reference the division would exaggerate, so the motion in pixels is used directly.
  const double x = reference >= 0.5 ? motion / reference : 2 * motion;
  const auto& kernel = VideoKernelHealth::sharedKernel("handheldDVRowComb");
  if (!kernel) return current.cropped(e);
  // The lagging pose is mixed in by at most 0.5, with more motion giving more trail. The last
  // argument grows with the height: 1 at 480 and 2 at 1080.
  const auto out = kernel->apply(
      e, sameRect,
      {current, lagging, float(0.5 * std::min(trail + 0.45 * std::min(x, 1.0), 1.0)),
       float(std::max(std::round(h / 480), 1.0))});
  return (out ? *out : current).cropped(e);
}

ci::Image VideoFrameOverlayEffect::filmWeave(const ci::Image& image, double strength, double t) {
  const cg::Rect e = image.extent();
  if (!drawable(e) || std::isnan(strength) || strength < 0.001) return image;
  const double s = std::min(strength, 1.0);
  const double w = e.width(), h = e.height();
  const double v = s * 0.3 + 0.3, A = w / 380 * (s * 0.7 + 0.3) * 5;
  const double Rw = (s * 0.5 + 0.3) * 0.4 * kPi / 180, k = (s * 0.6 + 0.2) * 1.2 + 0.4;
  // A pure function of time; sines with unrelated frequencies keep the drift from repeating
  // visibly.
  const double g = t * (v * 1.5 + 0.5) * 0.45 * 2 * kPi;
  const double dx = A * (0.65 * std::sin(g) + 0.25 * std::sin(0.37 * g) + 0.12 * std::sin(2.3 * g));
  const double dy =
      k * A * (0.55 * std::cos(1.4 * g) + 0.25 * std::cos(0.71 * g) + 0.08 * std::sin(3.1 * g));
  const double q = Rw * (0.75 * std::sin(0.6 * g) + 0.2 * std::sin(2.1 * g));
  // 1.02 and 0.88 · k are the sums of the weights in dx and dy, so the larger one gives the widest
  // shift. They must follow if those weights change. At full strength k is 1.36 and the vertical
  // one wins with 1.20.
  const double zoom = (std::hypot(w, h) / 2 * Rw + A * std::max(0.88 * k, 1.02)) * 2 / w + 1;
  return frameTransform(image, dx, dy, zoom, q);
}

ci::Image VideoFrameOverlayEffect::handheldUnstabilized(const ci::Image& image, double strength,
                                                        double t) {
  const cg::Rect e = image.extent();
  if (!drawable(e) || std::isnan(strength) || strength < 0.001) return image;
  const double s = std::min(strength, 1.0);
  const double w = e.width(), h = e.height();
  const double v = s * 0.52 + 0.6, A = w / 380 * (s * 0.2405 + 0.08) * 12;
  const double Ru = (s * 0.26 + 0.1) * 0.9 * kPi / 180;
  // Jolts are held for a step and then jump, 24 times a second at the lowest strength and 47.4 at
  // the highest.
  const double ee = t * 11 * v, f = t * 17 * v, n = std::floor(t * (s * 23.4 + 24));
  auto K = [n](double c) { return hash64((n + c) * 12.9898) * 2 - 1; };
  // Two smooth tracks and the stepped jolt, with weights that add up to 1. The shift stays within
  // A across and 1.15 · A down, the value the zoom below allows for.
  const double dx = A * (0.45 * valueNoise(ee, 23.7) + 0.25 * valueNoise(f, 37.1) + 0.3 * K(53.9));
  const double dy = 1.15 * A *
                    (0.45 * valueNoise(1.13 * ee, 79.7) + 0.25 * valueNoise(0.91 * f, 91.1) +
                     0.3 * K(103.9));
  const double q = Ru * (0.7 * valueNoise(7 * v * t, 131.7) + 0.3 * K(149.3));
  const double zoom = (1.15 * A + Ru * std::hypot(w, h) / 2) * 2 / w + 1;
  return frameTransform(image, dx, dy, zoom, q);
}

}  // namespace mirvok
