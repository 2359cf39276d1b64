#include "platform/uikit/Font.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace ui {

std::optional<Font> Font::named(std::string_view postScriptName, double size) {
  if (postScriptName.empty()) return std::nullopt;
  const std::string ps(postScriptName);
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(),
                                                                  FcPatternDestroy);
  FcPatternAddString(pattern.get(), FC_POSTSCRIPT_NAME,
                     reinterpret_cast<const FcChar8*>(ps.c_str()));
  std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> props(
      FcObjectSetBuild(FC_POSTSCRIPT_NAME, nullptr), FcObjectSetDestroy);
  std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
      FcFontList(nullptr, pattern.get(), props.get()), FcFontSetDestroy);
  if (!fonts || fonts->nfont == 0) return std::nullopt;
  return Font{ps, size, Weight::regular};
}

}  // namespace ui
