/*
 * Gives the same bytes to the crop state decoder and then to the aspect ratio reader, so input
 * refused by the first still reaches the second.
 */
#include <string>

#include "Model/AspectRatio.h"
#include "Model/CropperState.h"
#include "fuzz/FuzzTargets.h"

namespace mirvok::fuzz {

int cropperState(const uint8_t* data, size_t size) {
  const fnd::Data bytes(data, data + size);
  if (const auto state = CropperState::decode(bytes)) {
    if (!state->isUsable()) fail("a crop state read back is not usable");
    const fnd::Data text = state->encoded();
    const auto again = CropperState::decode(text);
    if (!again) fail("a crop state's JSON is not read back");
    if (again->encoded() != text) fail("a crop state changes through its JSON");
    if (const auto out = state->croppedPixelSize({4000, 3000})) {
      // Sorting the sides makes the limits hold for either orientation: 3000 by 60000 and 60000 by
      // 3000 both fail on the longer side.
      const double shorter = std::min(out->width, out->height);
      const double longer = std::max(out->width, out->height);
      if (shorter > 12800 || longer > 51200) fail("a crop state asks for a picture past the limits");
    }
  }
  try {
    const AspectRatio ratio = AspectRatio::fromJSON(fnd::parseJSON(bytes));
    if (AspectRatio::fromDescription(ratio.description()) != ratio)
      fail("an aspect ratio changes through its text");
    // Having no lock value is fine. The negated test also catches NaN, which a plain "<= 0" would
    // let through.
    if (const auto value = ratio.lockValue(); value && !(*value > 0))
      fail("an aspect ratio locks to a value that is not positive");
  } catch (const fnd::JSONError&) {
  }
  return 0;
}

}  // namespace mirvok::fuzz
