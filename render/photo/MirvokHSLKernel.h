#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/coreimage/Kernel.h"

namespace mirvok {

// The per-band HSL colour kernel shared by the photo and video paths: bands chosen by the
// pixel's HSV hue, the edit done in OKLab/OKLCH and weighted by chroma. Arguments: the image
// and eight band vectors (hue shift in turns, chroma factor, lightness factor) for red,
// orange, yellow, green, aqua, blue, purple and magenta; (0, 1, 1) is the identity.
class MirvokHSLKernel {
 public:
  // The process-wide holder, compiled once on first use.
  static const MirvokHSLKernel& shared();

  // Null when the kernel source did not compile (then the effects return their input).
  const std::shared_ptr<ci::ColorKernel>& kernel() const { return kernel_; }

  // The kernel source text: the band centres, the conversions and the kernel "mirvokHSL".
  static std::string source();
  // HSV hue (0…1) of each band's reference colour, red … magenta.
  static const std::array<float, 8>& bandCentres();

 private:
  MirvokHSLKernel();
  std::shared_ptr<ci::ColorKernel> kernel_;
};

}  // namespace mirvok
