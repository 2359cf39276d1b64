#pragma once

#include <memory>
#include <optional>

#include "platform/coreimage/Filter.h"
#include "platform/coreimage/Kernel.h"

namespace mirvok {

// A blur that averages only similar colours: within "inputRadius" pixels, the neighbours whose
// RGB distance to the centre pixel is at most "inputColorThreshold" of the largest distance.
class HomogeneousColorBlur final : public ci::Filter {
 public:
  static std::shared_ptr<HomogeneousColorBlur> make();
  std::optional<ci::Image> outputImage() const override;
  ci::FilterAttributes attributes() const override;

 private:
  HomogeneousColorBlur();
  std::shared_ptr<ci::Kernel> kernel_;
};

}  // namespace mirvok
