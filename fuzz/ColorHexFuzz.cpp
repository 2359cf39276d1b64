/*
 * Runs one text through three hex colour readers and, for two of them, checks that an accepted
 * colour survives being written and read again. A refused text passes, as there is no colour to
 * check.
 */
#include <string>

#include "Model/TextLayerModel.h"
#include "fuzz/FuzzTargets.h"
#include "platform/uikit/Color.h"
#include "render/photo/ImageUtilities.h"

namespace mirvok::fuzz {

int colorHex(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)TextLayerModel::parseColorHex(text);
  if (const auto color = colorFromHex(text)) {
    const std::string hex = hexString(*color);
    const auto again = colorFromHex(hex);
    if (!again) fail("a text layer colour's hex is not read back");
    if (hexString(*again) != hex) fail("a text layer colour's hex reads back as another colour");
    // Equal hex alone would not show this, since two slightly different colours can round to the
    // same digits.
    if (again->rgba() != color->rgba()) fail("a text layer colour changes through its hex");
  }
  if (const auto color = ui::Color::fromHex(text)) {
    const std::string hex = hexString(*color);
    const auto again = ui::Color::fromHex(hex);
    if (!again) fail("a colour's hex is not read back");
    if (again->rgba() != color->rgba()) fail("a colour changes through its hex");
  }
  return 0;
}

}  // namespace mirvok::fuzz
