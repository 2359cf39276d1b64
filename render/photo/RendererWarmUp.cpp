/*
 * Runs the slow first-time work of rendering ahead of need and throws the results away. The order
 * is fixed: report the kernel self-test, send an empty command buffer to the device, render a few
 * preset previews, build the kernels, then queue the completion on the main queue. Only the
 * installed self-test reader is shared between threads, and a mutex guards it.
 */
#include "render/photo/RendererWarmUp.h"

#include <mutex>

#include "Model/KivImage.h"
#include "Model/PictureBitmaps.h"
#include "platform/coreimage/Filter.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Logger.h"
#include "platform/gpu/Device.h"
#include "platform/graphics/ImageSource.h"
#include "render/photo/KivEditor.h"
#include "render/photo/PhotoKernels.h"
#include "render/photo/Presets.h"
#include "render/photo/RenderContext.h"

namespace mirvok {
namespace {

std::mutex healthMutex;
KernelHealthReader installedHealth;

// Returns a copy made under the lock, so the reader is called with the mutex free and may itself
// install another one.
KernelHealthReader healthReader(const KernelHealthReader& given) {
  if (given) return given;
  std::lock_guard lock(healthMutex);
  return installedHealth;
}

// The bitmap is dropped on purpose; having rendered it is the whole effect. Rectangles without a
// finite area are skipped.
void renderAndDrop(const ci::Image& image, const cg::Rect& rect,
                   const std::shared_ptr<ci::Context>& context) {
  if (rect.isEmpty() || rect.isInfinite()) return;
  (void)context->createCGImage(image, rect);
}

}  // namespace

void installKernelHealthReader(KernelHealthReader reader) {
  std::lock_guard lock(healthMutex);
  installedHealth = std::move(reader);
}

const std::vector<std::string>& kernelWarmUpNames() {
  static const std::vector<std::string> names{
      "chromaticAberration", "fisheye",        "interlaceComb", "handheldDVRowComb",
      "vhsWobble",           "vhsSignal",      "dustParticles", "exposureFlicker",
      "dvDetails",           "shoulderRolloff"};
  return names;
}

// Count, order and types have to match each kernel's parameters. A name added to
// kernelWarmUpNames() needs a row here too, or it is applied with the picture alone.
std::vector<ci::KernelArgument> kernelWarmUpArguments(const std::string& name, const ci::Image& g) {
  // The same 64 × 64 as the square the kernels are applied to.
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
  // The generator's colour has no bounds; cropping gives it a finite extent that can be rendered.
  const ci::Image grey = colour->cropped(square);
  const auto library = gpu::defaultLibraryData();
  if (!library) return;
  for (const std::string& name : kernelWarmUpNames()) {
    std::shared_ptr<ci::Kernel> kernel;
    // The try sits inside the loop, so a kernel that cannot be built is passed over and the others
    // still get their turn.
    try {
      kernel = ci::Kernel::make(name, *library);
    } catch (const fnd::Error&) {
      continue;
    }
    (void)kernel->apply(
        square, [](int, const cg::Rect& d) { return d; }, kernelWarmUpArguments(name, grey));
  }
  // The kernels' results are not rendered. This draws the plain grey square, which also creates
  // the video context if nothing has used it yet.
  renderAndDrop(grey, square, RenderContext::videoContext());
}

void warmUpRenderer(const std::function<void()>& completion, const KernelHealthReader& health) {
  // Shared by the early return and the normal end, so the completion is queued in both cases.
  auto finish = [&completion] {
    if (completion) fnd::DispatchQueue::main()->async(completion);
  };
  if (const KernelHealthReader reader = healthReader(health)) {
    const KernelHealthStatus status = reader();
    // Either sign of failure is enough: a status with ok set but a kernel listed in `failed` is
    // printed as well.
    if (!status.ok || !status.failed.empty()) fnd::print("[KernelHealth] " + status.summary);
  }
  if (const auto& device = RenderContext::device()) {
    auto buffer = device->makeCommandQueue()->makeCommandBuffer();
    buffer->commit();
    buffer->waitUntilCompleted();
  }
  // Without this picture the warm-up ends here, before the previews and the kernels.
  const cg::ImageRef placeholder = bundlePicture("dummy-img");
  const auto picture = placeholder ? makePicture(*placeholder) : nullptr;
  if (!picture) return finish();
  // A record of the model in no context: the editors never reach the store, which may still
  // be opening while the app launches.
  const auto presets = Presets::make(KivImage::make(nullptr), picture->size());
  // Two presets from the first group and one from the second make three; a shorter group simply
  // gives fewer.
  std::vector<Preset> taken = presets->presetsFirstGroup();
  if (taken.size() > 2) taken.resize(2);
  if (auto second = presets->presetsSecondGroup(); !second.empty())
    taken.push_back(std::move(second.front()));
  for (const Preset& preset : taken) {
    preset.editor->originalImage = picture;
    preset.editor->previewImage = picture;
    (void)preset.editor->renderPreviewImage(true);
  }
  // Lets go of these presets before the kernels are built, so that whatever only they kept alive
  // is freed first.
  taken.clear();
  warmUpKernels();
  finish();
}

void warmUpRendererInBackground(std::function<void()> completion, KernelHealthReader health) {
  // The job owns both functions, because warmUpRenderer() takes them by reference and the caller's
  // arguments are gone by the time it runs.
  fnd::DispatchQueue::global(fnd::QoS::utility)
      ->async([completion = std::move(completion), health = std::move(health)] {
        warmUpRenderer(completion, health);
      });
}

}  // namespace mirvok
