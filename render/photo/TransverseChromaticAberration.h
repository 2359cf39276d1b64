#pragma once

#include <memory>
#include <optional>

#include "platform/coreimage/Filter.h"
#include "platform/coreimage/Kernel.h"

namespace mirvok {

// Colour fringes that grow towards the corners: red, green and blue are each averaged along
// the direction from the centre, green reaching 1.5 and blue 2 times as far as red.
class TransverseChromaticAberration final : public ci::Filter {
 public:
  static std::shared_ptr<TransverseChromaticAberration> make();
  std::optional<ci::Image> outputImage() const override;
  ci::FilterAttributes attributes() const override;

 private:
  TransverseChromaticAberration();
  std::shared_ptr<ci::Kernel> transverseChromaticAberrationKernel_;
};

}  // namespace mirvok
