#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Image.h"

namespace mirvok {

// One style of the text picker: stored in text layers by id, mapped to a font by the renderer.
struct TextStyle {
  std::string id;
  std::string name;
  std::shared_ptr<const ui::Image> thumbImage;
  std::string defaultText;
  ui::Color themeColor;
};

// The picker's twenty styles, in order. The date styles' texts show `captureDate`, or now.
std::vector<TextStyle> makeTextStyles(std::optional<fnd::Date> captureDate);

// The text a date style ("analog", "date", "digital") shows for `date`; none for other styles.
std::optional<std::string> dateStyleText(std::string_view styleId, fnd::Date date);

// The style with that id; none for "none" or an unknown id.
const TextStyle* findTextStyle(const std::vector<TextStyle>& styles, std::string_view id);

}  // namespace mirvok
