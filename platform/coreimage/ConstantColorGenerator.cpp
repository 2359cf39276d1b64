/*
 * Registers CIConstantColorGenerator, which needs no input image: its one parameter, black by
 * default, goes straight to Image::constantColor().
 */
#include "platform/coreimage/BuiltinFilters.h"

namespace ci {

namespace {

const FilterKeys kKeys{{"inputColor", KeyType::Color, Color::black(), {}, {}, "Color"}};

std::optional<Image> constantColor(const BuiltinFilterAccess& f) {
  return Image::constantColor(f.color("inputColor"));
}

}  // namespace

void addConstantColorGenerator(std::vector<FilterDefinition>& d) {
  d.push_back({"CIConstantColorGenerator", "Constant Color", kKeys, constantColor});
}

}  // namespace ci
