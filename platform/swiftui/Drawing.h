#pragma once

// Conversions of kit values for drawing in hosted views (internal to the library).
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"

namespace sui::detail {

cg::Color toCG(const ui::Color& c, ui::UserInterfaceStyle style);
cg::FontRef toCG(const ui::Font& f);

}  // namespace sui::detail
