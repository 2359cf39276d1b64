#pragma once

#include <memory>
#include <optional>

#include "platform/coreimage/Filter.h"
#include "platform/coreimage/Kernel.h"

namespace mirvok {

// Hue, saturation and value changes per colour band, the bands chosen by the pixel's HSV hue
// and blended smoothly between neighbouring band centres. Each band shift "input<Band>Shift"
// is (hue shift on the 0…1 scale, saturation factor, value factor); (0, 1, 1) leaves the band.
class MultiBandHSV final : public ci::Filter {
 public:
  static std::shared_ptr<MultiBandHSV> make();
  std::optional<ci::Image> outputImage() const override;
  ci::FilterAttributes attributes() const override;

  // The kernel source assembled with the band centres.
  static std::string kernelSource();

 private:
  MultiBandHSV();
  std::shared_ptr<ci::ColorKernel> multiBandHSVKernel_;
};

}  // namespace mirvok
