/*
 * Turns source video frames into edited ones and builds the composition that does this during
 * playback or export. renderFrame takes one settings snapshot, then runs frame-rate reduction,
 * scaling, crop, look and effects in that order. reduceFrameRate and renderFrame work as a pair:
 * the first decides whether a time bucket already has an output, the second stores the output once
 * the effects have run. Both use the FrameRateState in the FrameContext, which has to stay the
 * same object from frame to frame. The sizing functions serve both makeVideoComposition and
 * renderFrame, so that the render size and the frames follow the same preview and crop rules.
 */
#include "render/video/VideoFramePipeline.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "platform/coreimage/Kernel.h"
#include "platform/coreimage/Value.h"
#include "render/photo/RenderContext.h"

namespace mirvok {
namespace {

// mix(a, b, ratio) on all four channels.
void motionBlurBlendRow(const ci::ColorKernelRow& row) {
  // The ratio is the kernel's third argument but the first that is not an image, hence args[0].
  const float r = row.args[0];
  for (int i = 0; i < row.n * 4; ++i) row.out[i] = row.in[0][i] * (1 - r) + row.in[1][i] * r;
}

// The static initialiser registers the row function and builds the kernel once, on first use;
// blendFrames still tests the pointer for null.
const std::shared_ptr<ci::ColorKernel>& motionBlurBlend() {
  static const std::shared_ptr<ci::ColorKernel> kernel = [] {
    using T = ci::KernelArgType;
    ci::KernelRegistry::registerColorKernel("motionBlurBlend", {T::Image, T::Image, T::Float},
                                            motionBlurBlendRow);
    return ci::ColorKernel::make(
        "kernel vec4 motionBlurBlend(__sample a, __sample b, float ratio) {\n"
        "  return mix(a, b, ratio);\n}\n");
  }();
  return kernel;
}

bool drawable(const cg::Rect& r) { return !r.isEmpty() && !r.isInfinite(); }

ci::Image scaled(const ci::Image& image, float g) {
  // Written as !(g < 0.999f) so that a NaN factor also returns the image unscaled.
  if (!(g < 0.999f) || !drawable(image.extent())) return image;
  return image.samplingLinear().transformed(cg::AffineTransform::scale(g, g));
}

std::optional<double> width(const std::optional<cg::Size>& s) {
  return s ? std::optional<double>(s->width) : std::nullopt;
}

// Either finished is set and nothing more needs rendering, or base is the picture to render.
// bucket has a meaning only when cache is true.
struct Reduced {
  std::optional<ci::Image> finished;  // the bucket's cached output
  ci::Image base;
  long bucket = -1;
  bool cache = false;
};

Reduced reduceFrameRate(const ci::Image& source, av::Time time, const FrameSettings& s,
                        const FrameContext& frame) {
  const double t = time.seconds();
  // Without a usable target rate the source passes through and the state stays untouched. The
  // finite check also guards the cast to long further down.
  if (!s.targetFPS || *s.targetFPS < 1 || !std::isfinite(t)) return {std::nullopt, source};
  FrameRateState& st = *frame.state;
  const double fps = *s.targetFPS;
  // A new generation means the cached output was made with old settings. Dropping it lets a change
  // show at once, even while time stays in the same bucket.
  if (s.cacheGeneration != st.lastSeenGeneration) {
    st.lastSeenGeneration = s.cacheGeneration;
    st.lastBucket = -1;
    st.cachedOutput.reset();
    st.motionBlurBuffer.clear();
    st.lastBufferTime = -1;
  }
  // Blending needs source frames no longer than half a bucket. At 12 fps that is 1/24 s, so a 60
  // fps source is buffered; at 24 fps the limit is 1/48 s and a 30 fps source is not. An unknown
  // duration counts as short enough.
  if (!frame.sourceFrameDuration || *frame.sourceFrameDuration <= 0.5 / fps) {
    // A jump of more than one and a half buckets in either direction is taken as a seek, so
    // pictures from the old position do not bleed into the new one.
    if (st.lastBufferTime >= 0 && std::abs(t - st.lastBufferTime) > 1.5 / fps)
      st.motionBlurBuffer.clear();
    // The same time rendered twice in a row is stored once; a duplicate would weigh double in the
    // blend.
    if (t != st.lastBufferTime) {
      st.motionBlurBuffer.push_back({t, source});
      st.lastBufferTime = t;
    }
    std::erase_if(st.motionBlurBuffer,
                  [&](const FrameRateState::Entry& e) { return e.time < t - 0.5 / fps; });
  }
  // At 12 fps, t = 0.05 gives 0.6 and bucket 0, t = 0.1 gives 1.2 and bucket 1.
  const long bucket = static_cast<long>(t * fps);
  // Tested after the buffering above, so frames that reuse the cached output still count in the
  // blend of the next bucket.
  if (bucket == st.lastBucket && st.cachedOutput) return {st.cachedOutput, source};
  ci::Image base = source;
  // With fewer than two buffered frames there is nothing to average and the source itself is the
  // base.
  if (st.motionBlurBuffer.size() >= 2) {
    std::vector<ci::Image> images;
    for (const auto& e : st.motionBlurBuffer) images.push_back(e.image);
    base = blendFrames(images);
  }
  return {std::nullopt, base, bucket, true};
}

// What the effects read of a snapshot: its values and the look they may overlay.
VideoEffectValues effectValues(const FrameSettings& s) {
  VideoEffectValues values = s.values;
  values.overlayLook = s.current;
  values.overlayLookIntensity = s.intensity;
  return values;
}

}  // namespace

std::optional<cg::Size> clampedPreviewSize(const std::optional<cg::Size>& preview,
                                           const std::optional<cg::Size>& source) {
  if (!preview || !source || !(source->width > 1) || !(source->height > 1)) return std::nullopt;
  return cg::Size{std::min(source->width, preview->width), std::min(source->height, preview->height)};
}

float previewScale(const std::optional<cg::Size>& preview, const cg::Rect& extent) {
  if (!preview || !drawable(extent) || !(extent.width() > 1)) return 1.0f;
  const float g = std::min(static_cast<float>(preview->width / extent.width()), 1.0f);
  // A NaN width ratio passes through std::min unchanged, because the comparison with it is false,
  // and ends here as 0.1.
  return std::isnan(g) || g < 0.1f ? 0.1f : g;
}

// A crop target decides the size when there is one, then the preview size, then the composition's
// own size. The crop counts only if it is usable and the source size is known.
cg::Size compositionRenderSize(const FrameSettings& s, const std::optional<cg::Size>& preview,
                               const std::optional<cg::Size>& source, cg::Size own) {
  const auto target = s.crop && s.crop->isUsable() && source
                          ? cropTargetSize(s.crop, s.cropSourcePixelSize, std::nullopt,
                                           cg::Rect({0, 0}, *source))
                          : std::nullopt;
  if (!target) {
    if (preview) return *preview;
    // A movie's sides are even for its 4:2:0 picture; a side of the picture that is odd or not
    // whole loses its last part rather than gaining a black one.
    const auto even = [](double v) {
      // 1081.4 rounds to 1081 and becomes 1080; 607.6 rounds to 608 and stays.
      const double r = std::round(v);
      return std::fmod(r, 2.0) != 0 ? r - 1 : r;
    };
    // A side below 2 keeps the size as it is, since rounding 1 down to even would give 0.
    return own.width >= 2 && own.height >= 2 ? cg::Size{even(own.width), even(own.height)} : own;
  }
  if (preview && source && source->width > 1) {
    // The crop size before the export's even rounding, scaled as the preview is.
    const auto exact = cropTargetSize(s.crop, s.cropSourcePixelSize, source->width,
                                      cg::Rect({0, 0}, *source));
    // One factor, taken from the widths, scales both sides and so keeps the crop's proportions: a
    // 960-wide preview of a 1920-wide source halves them.
    const double f = preview->width / source->width;
    return {exact->width * f, exact->height * f};
  }
  return *target;
}

ci::Image applyVideoLook(const VideoFilterApplying& look, const ci::Image& image,
                         float intensity) {
  const ci::Image looked = look.applyToVideoFrame(image);
  if (!drawable(looked.extent())) return image;
  if (intensity >= 0.999f) return looked;
  const double x = std::isnan(intensity) || intensity < 0 ? 0.0 : intensity;
  // The matrix multiplies the look's alpha by x, and compositing then lets 1 - x of an opaque
  // look's backdrop through.
  return looked.applyingFilter("CIColorMatrix", {{"inputAVector", ci::Vector(0, 0, 0, x)}})
      .composited(image);
}

// Keeps a running average: before step i, acc is the mean of i frames, so the next one enters with
// weight 1/(i+1). Three frames get the ratios 1/2 and 1/3, which leaves a third for each.
ci::Image blendFrames(const std::vector<ci::Image>& images) {
  if (images.empty()) return ci::Image::empty();
  if (images.size() == 1 || !motionBlurBlend()) return images.front();
  ci::Image acc = images.front();
  for (std::size_t i = 1; i < images.size(); ++i) {
    // The kernel runs just where both pictures exist, so acc shrinks to the overlap. A frame
    // without overlap is skipped, while the later ratios still count its index.
    const cg::Rect r = acc.extent().intersection(images[i].extent());
    if (!drawable(r)) continue;
    auto out = motionBlurBlend()->apply(r, {acc, images[i], 1.0f / float(i + 1)});
    if (out) acc = *out;
  }
  return acc.cropped(images.front().extent());
}

ci::Image renderFrame(const ci::Image& source, av::Time time, const FrameContext& frame) {
  // Holding the snapshot keeps the settings alive and consistent for the whole frame, even if the
  // holder is updated meanwhile.
  const std::shared_ptr<const FrameSettings> snap = frame.holder->snapshot();
  const FrameSettings& s = *snap;
  const cg::Rect e0 = source.extent();
  const float g = previewScale(frame.clampedPreviewSize, e0);
  const auto crop = s.crop && s.crop->isUsable() ? s.crop : std::nullopt;
  // The target is worked out from the unscaled extent e0, with the preview width passed along;
  // without a target, cut leaves the image whole.
  const auto cropSize =
      cropTargetSize(crop, s.cropSourcePixelSize, width(frame.clampedPreviewSize), e0);
  auto cut = [&](const ci::Image& image) {
    return cropSize ? cropVideoFrame(image, *crop, cropSize->width, cropSize->height) : image;
  };

  // Returns before the frame-rate step, so showing the original neither reads nor changes the
  // cached bucket.
  if (s.showOriginal) return cut(scaled(source, g));

  const Reduced reduced = reduceFrameRate(source, time, s, frame);
  // The cached output already has scale, crop, look and effects in it; running any of them again
  // would apply them twice.
  if (reduced.finished) return *reduced.finished;
  const ci::Image base = cut(scaled(reduced.base, g));
  const cg::Rect e = base.extent();
  ci::Image image = s.current ? applyVideoLook(*s.current, base, s.intensity) : base;
  if (!s.effects.empty()) {
    const bool preview = frame.clampedPreviewSize.has_value();
    // A pinned seed holds seeded effects still in a preview. Otherwise the raw time value, such as
    // 1234 for 1234/600 s, gives each frame time its own seed.
    const std::uint64_t seed = s.pinnedFrameSeed && preview
                                   ? *s.pinnedFrameSeed
                                   : static_cast<std::uint64_t>(time.value());
    const VideoEffectValues values = effectValues(s);
    // Effects read the scale from RenderContext rather than from an argument. It must be back at 1
    // afterwards, or later users of the context would see the preview's factor.
    RenderContext::setCurrentScale(g);
    // Cropping after each effect stops one that enlarges its output from passing a bigger extent
    // to the next.
    for (const auto& effect : s.effects) image = effect->apply(image, seed, time, values).cropped(e);
    RenderContext::setCurrentScale(1.0f);
  }
  // Stored only here, after the last effect, because reduceFrameRate hands the cached image out as
  // a finished frame.
  if (reduced.cache) {
    frame.state->lastBucket = reduced.bucket;
    frame.state->cachedOutput = image;
  }
  return image;
}

void prepareFrames(const FilterHolder& holder, cg::Size size) {
  const std::shared_ptr<const FrameSettings> s = holder.snapshot();
  // renderFrame applies no effects while the original is shown, so there is nothing to prepare.
  if (s->showOriginal) return;
  const VideoEffectValues values = effectValues(*s);
  const cg::Rect extent(0, 0, size.width, size.height);
  for (const auto& effect : s->effects) effect->prepare(extent, values);
}

// The preview and render sizes are fixed from the settings as they are at this call, while
// renderFrame takes a new snapshot per frame. A changed preview size therefore needs a new
// composition.
std::shared_ptr<av::VideoComposition> makeVideoComposition(const av::AssetRef& asset,
                                                           std::shared_ptr<FilterHolder> holder,
                                                           std::shared_ptr<ci::Context> context) {
  if (!context) context = RenderContext::sharedContext();
  const auto tracks = asset->tracksWithMediaType(av::MediaType::video);
  const av::AssetTrackRef track = tracks.empty() ? nullptr : tracks.front();
  const auto oriented = track ? std::optional<cg::Size>(track->orientedNaturalSize()) : std::nullopt;
  const auto settings = holder->snapshot();
  FrameContext frame{holder, context, clampedPreviewSize(settings->previewRenderSize, oriented),
                     std::make_shared<FrameRateState>(), std::nullopt};
  const av::Time minDuration = track ? track->minFrameDuration() : av::Time::invalid();
  const bool usable = minDuration.isNumeric() && minDuration.value() >= 1;
  if (usable) frame.sourceFrameDuration = minDuration.seconds();

  // The handler copies the FrameContext, which keeps holder, context and state alive as long as
  // the composition; the copy points to the same FrameRateState for every request.
  auto composition = av::VideoComposition::makeWithAsset(
      asset, [frame](const std::shared_ptr<av::AsynchronousCIImageFilteringRequest>& request) {
        request->finishWithImage(
            renderFrame(request->sourceImage(), request->compositionTime(), frame), frame.context);
      });
  if (usable) {
    composition->setFrameDuration(minDuration);
  } else if (track && track->nominalFrameRate() > 0) {
    // The rate is kept to hundredths of a frame: 29.97 becomes 100/2997 s.
    composition->setFrameDuration(
        av::Time(100, static_cast<std::int32_t>(std::round(track->nominalFrameRate() * 100))));
  }
  // Previews run at 30 fps at most, so a 60 fps source gets 1/30 s per frame; an export keeps the
  // source's duration.
  if (frame.clampedPreviewSize && composition->frameDuration().seconds() < 1.0 / 30)
    composition->setFrameDuration(av::Time(1, 30));
  composition->setColorPrimaries("ITU_R_709_2");
  composition->setColorTransferFunction("ITU_R_709_2");
  composition->setColorYCbCrMatrix("ITU_R_709_2");
  composition->setRenderSize(
      compositionRenderSize(*settings, frame.clampedPreviewSize, oriented, composition->renderSize()));
  return composition;
}

// The lookup is exact and case-sensitive. The table holds makers, not looks, so a call constructs
// just the look it returns.
std::shared_ptr<const VideoFilterApplying> videoFilter(const std::string& code) {
  using Make = std::function<std::shared_ptr<const VideoFilterApplying>()>;
  const ci::Image none = ci::Image::empty();
  // The null pointer argument serves only to deduce the type L; it is never dereferenced.
  auto look = [&]<class L>(L*) -> Make {
    return [none] { return std::make_shared<const L>(none); };
  };
#define MIRVOK_LOOK(code, type) {code, look(static_cast<type*>(nullptr))}
  const std::map<std::string, Make> table{
      MIRVOK_LOOK("BR01", LFilter_Bright_White_1), MIRVOK_LOOK("BR02", LFilter_BR02),
      MIRVOK_LOOK("BR03", LFilter_BR03), MIRVOK_LOOK("BR04", LFilter_BR04),
      MIRVOK_LOOK("BW01", LFilter_BW001), MIRVOK_LOOK("BW02", LFilter_BW002),
      MIRVOK_LOOK("BW03", LFilter_BW003), MIRVOK_LOOK("BW04", LFilter_BW004),
      MIRVOK_LOOK("BW05", LFilter_BW005), MIRVOK_LOOK("BW06", LFilter_BW006),
      MIRVOK_LOOK("BW07", LFilter_BW007), MIRVOK_LOOK("BW08", LFilter_BW008),
      MIRVOK_LOOK("NOE01", LFilter_No_edit_1), MIRVOK_LOOK("NOE02", LFilter_No_edit_2),
      MIRVOK_LOOK("NOE03", LFilter_No_edit_3), MIRVOK_LOOK("MW01", LFilter_Moody_White_1),
      MIRVOK_LOOK("MW02", LFilter_Moody_White_2), MIRVOK_LOOK("MW03", LFilter_Moody_White_3),
      MIRVOK_LOOK("MDY04", LFilter_MDY04), MIRVOK_LOOK("WG01", LFilter_Warm_Glow_1),
      MIRVOK_LOOK("WRM02", LFilter_WRM02), MIRVOK_LOOK("WRM03", LFilter_WRM03),
      MIRVOK_LOOK("WRM04", LFilter_WRM04), MIRVOK_LOOK("VI01", LFilter_VI001),
      MIRVOK_LOOK("VI02", LFilter_VI002), MIRVOK_LOOK("VI03", LFilter_VI003),
      MIRVOK_LOOK("VI04", LFilter_VI004), MIRVOK_LOOK("VI05", LFilter_VI005),
      MIRVOK_LOOK("VI06", LFilter_VI006), MIRVOK_LOOK("CFLM01", LFilter_CFLM001),
      MIRVOK_LOOK("CFLM02", LFilter_CFLM002), MIRVOK_LOOK("CFLM03", LFilter_CFLM003),
      MIRVOK_LOOK("CFLM04", LFilter_CFLM004), MIRVOK_LOOK("CFLM05", LFilter_CFLM005),
      MIRVOK_LOOK("CFLM06", LFilter_CFLM006), MIRVOK_LOOK("CFLM07", LFilter_CFLM007),
      MIRVOK_LOOK("CFLM08", LFilter_CFLM008), MIRVOK_LOOK("CFLM09", LFilter_CFLM009),
      MIRVOK_LOOK("FLM01", LFilter_FLM001), MIRVOK_LOOK("FLM02", LFilter_FLM002),
      MIRVOK_LOOK("FLM03", LFilter_FLM003), MIRVOK_LOOK("FLM04", LFilter_FLM004),
      MIRVOK_LOOK("FLM05", LFilter_FLM005), MIRVOK_LOOK("FLM06", LFilter_FLM006),
      MIRVOK_LOOK("FLM07", LFilter_FLM007), MIRVOK_LOOK("CH01", LFilter_CH001),
      MIRVOK_LOOK("CH02", LFilter_CH002), MIRVOK_LOOK("CH03", LFilter_CH003)};
#undef MIRVOK_LOOK
  const auto it = table.find(code);
  return it == table.end() ? nullptr : it->second();
}

}  // namespace mirvok
