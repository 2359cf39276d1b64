#include "render/photo/RendererWarmUp.h"

#include "Model/LegacyPresetRecipe.h"
#include "platform/coreimage/Filter.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Logger.h"
#include "platform/gpu/Device.h"
#include "platform/graphics/ImageSource.h"
#include "render/photo/LAdjustments.h"
#include "render/photo/LFilter.h"
#include "render/photo/PhotoKernels.h"
#include "render/photo/RenderContext.h"

namespace mirvok {
namespace {

// The chain values of a preset, over a fresh adjustment set.
std::shared_ptr<LAdjustments> adjustmentsOf(const PresetParams& p) {
  auto a = LAdjustments::make();
  a->brightness = p.brightness, a->contrast = p.contrast, a->cromatic = p.cromatic;
  a->filmBlur = p.filmBlur, a->focus = p.focus, a->grainAmount = p.grainAmount;
  a->grainColor = p.grainColor, a->grainSize = p.grainSize, a->highlight = p.highlight;
  a->loRes = p.loRes, a->motionAngle = p.motionAngle, a->motionRadius = p.motionRadius;
  a->saturation = p.saturation, a->shadow = p.shadow, a->sharpen = p.sharpen;
  a->skinTone = p.skinTone, a->smearIntensity = p.smearIntensity, a->smearRadius = p.smearRadius;
  a->halationSpread = p.halationSpread, a->halationAmount = p.halationAmount;
  a->shoulder = p.shoulder, a->tint = p.tint, a->vibrance = p.vibrance, a->vignette = p.vignette;
  a->whiteBalance = p.whiteBalance, a->colorToneID = p.colorToneID;
  a->colorToneIntensity = p.colorToneIntensity;
  return a;
}

// A bundle picture as a premultiplied sRGB picture.
std::shared_ptr<const ui::Image> pictureOf(const cg::ImageRef& image) {
  const auto rgba = image->converted(cg::PixelFormat::rgba8(), cg::ColorSpace::sRGB());
  if (!rgba) return nullptr;
  std::vector<uint8_t> px;
  px.reserve(rgba->width() * rgba->height() * 4);
  for (size_t y = 0; y < rgba->height(); ++y)
    px.insert(px.end(), rgba->row(y), rgba->row(y) + rgba->width() * 4);
  return ui::Image::make(int64_t(rgba->width()), int64_t(rgba->height()), std::move(px));
}

void renderAndDrop(const ci::Image& image, const cg::Rect& rect,
                   const std::shared_ptr<ci::Context>& context) {
  if (rect.isEmpty() || rect.isInfinite()) return;
  (void)context->createCGImage(image, rect);
}

}  // namespace

const std::vector<std::string>& kernelWarmUpNames() {
  static const std::vector<std::string> names{
      "chromaticAberration", "fisheye",        "interlaceComb", "handheldDVRowComb",
      "vhsWobble",           "vhsSignal",      "dustParticles", "exposureFlicker",
      "dvDetails",           "shoulderRolloff"};
  return names;
}

std::vector<ci::KernelArgument> kernelWarmUpArguments(const std::string& name, const ci::Image& g) {
  const ci::Vector v(64, 64);
  if (name == "chromaticAberration") return {g, v, 0.5f, 1.0f};
  if (name == "fisheye") return {g, v, 0.5f};
  if (name == "interlaceComb") return {g, g, 4.0f, 0.5f};
  if (name == "handheldDVRowComb") return {g, g, 0.5f};
  if (name == "vhsWobble") return {g, v, 0.5f, 0.0f};
  if (name == "vhsSignal") return {g, 0.5f, 0.0f};
  if (name == "dustParticles") return {g, g, 0.5f, 0.0f, 0.0f};
  if (name == "exposureFlicker") return {g, 0.5f, 0.0f, 0.0f, 0.3f, 0.0f, 64.0f};
  if (name == "dvDetails") return {g, v, 0.5f};
  if (name == "shoulderRolloff") return {g, 0.5f};
  return {g};
}

void warmUpKernels() {
  registerPhotoKernels();
  auto generator = ci::Filter::make("CIConstantColorGenerator");
  if (!generator) return;
  generator->setValue(ci::Color{0.5, 0.5, 0.5, 1}, "inputColor");
  const auto colour = generator->outputImage();
  if (!colour) return;
  const cg::Rect square{{0, 0}, {64, 64}};
  const ci::Image grey = colour->cropped(square);
  const auto library = gpu::defaultLibraryData();
  if (!library) return;
  for (const std::string& name : kernelWarmUpNames()) {
    std::shared_ptr<ci::Kernel> kernel;
    try {
      kernel = ci::Kernel::make(name, *library);
    } catch (const fnd::Error&) {
      continue;
    }
    (void)kernel->apply(
        square, [](int, const cg::Rect& d) { return d; }, kernelWarmUpArguments(name, grey));
  }
  renderAndDrop(grey, square, RenderContext::videoContext());
}

void warmUpRenderer(const std::function<void()>& completion, const KernelHealthReader& health) {
  auto finish = [&completion] {
    if (completion) fnd::DispatchQueue::main()->async(completion);
  };
  if (health) {
    const KernelHealthStatus status = health();
    if (!status.ok || !status.failed.empty()) fnd::print("[KernelHealth] " + status.summary);
  }
  if (const auto& device = RenderContext::device()) {
    auto buffer = device->makeCommandQueue()->makeCommandBuffer();
    buffer->commit();
    buffer->waitUntilCompleted();
  }
  const cg::ImageRef placeholder = bundlePicture("dummy-img");
  const auto picture = placeholder ? pictureOf(placeholder) : nullptr;
  if (!picture) return finish();
  // Detached presets only: nothing here touches the records or their store.
  std::vector<LegacyPresetRecipe> presets;
  auto first = LegacyPresetRecipe::firstGroup();
  for (size_t i = 0; i < first.size() && i < 2; ++i) presets.push_back(first[i]);
  auto second = LegacyPresetRecipe::secondGroup();
  if (!second.empty()) presets.push_back(second.front());
  const cg::Rect extent{{0, 0}, {double(picture->pixelWidth()), double(picture->pixelHeight())}};
  for (const LegacyPresetRecipe& preset : presets) {
    auto adjustments = adjustmentsOf(preset.params);
    const ci::Image look = renderLook(preset.params.selectedFilter, picture,
                                      preset.params.filterIntensity, *adjustments);
    renderAndDrop(look.cropped(extent), extent, RenderContext::sharedContext());
  }
  warmUpKernels();
  finish();
}

void warmUpRendererInBackground(std::function<void()> completion, KernelHealthReader health) {
  fnd::DispatchQueue::global(fnd::QoS::utility)
      ->async([completion = std::move(completion), health = std::move(health)] {
        warmUpRenderer(completion, health);
      });
}

}  // namespace mirvok
