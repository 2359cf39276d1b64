/*
 * Recolours a frame by handing eight band vectors to the shared HSL kernel. Both effects return
 * the input at their neutral setting, and otherwise build the bands and go through one helper.
 */
#include "render/video/HSLEffects.h"

#include "platform/coreimage/Vector.h"
#include "render/photo/MirvokHSLKernel.h"

namespace mirvok::hsl {
namespace {

// The kernel takes the image first, then the bands in order; without a kernel or an output the
// frame passes through.
ci::Image withBands(const ci::Image& image, const std::vector<ci::KernelArgument>& bands) {
  const auto& kernel = MirvokHSLKernel::shared().kernel();
  if (!kernel) return image;
  std::vector<ci::KernelArgument> args{image};
  args.insert(args.end(), bands.begin(), bands.end());
  const auto out = kernel->apply(image.extent(), args);
  return out ? *out : image;
}

}  // namespace

ci::Image effect(const ci::Image& image, const VideoEffectValues& v) {
  if (v.hsl == VideoEffectValues::neutralHSL()) return image;
  std::vector<ci::KernelArgument> bands;
  // Three values per band in one flat array: band 2 reads entries 6, 7 and 8.
  for (std::size_t b = 0; b < 8; ++b)
    bands.emplace_back(ci::Vector(v.hsl[b * 3] / 100.0f, v.hsl[b * 3 + 1] / 100.0f,
                                  v.hsl[b * 3 + 2] / 100.0f));
  return withBands(image, bands);
}

ci::Image skinTone(const ci::Image& image, const VideoEffectValues& v) {
  if (v.skinTone == 0) return image;
  std::vector<ci::KernelArgument> bands{ci::Vector(v.skinTone, 1, 1)};
  // The seven other bands get what `effect` would build from 0, 100, 100.
  bands.insert(bands.end(), 7, ci::Vector(0, 1, 1));
  return withBands(image, bands);
}

}  // namespace mirvok::hsl
