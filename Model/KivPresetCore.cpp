#include "Model/KivPresetCore.h"

#include "Model/KivPreset.h"

namespace mirvok {
namespace {

bool isSpaceOrNewline(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && isSpaceOrNewline(s[b])) ++b;
  while (e > b && isSpaceOrNewline(s[e - 1])) --e;
  return s.substr(b, e - b);
}

}  // namespace

std::vector<TextLayerModel> KivPresetCore::legacyTextLayers(const KivPreset& preset) {
  std::string text = trimmed(preset.textOverlay().value_or(""));
  if (text.empty()) return {};
  TextLayerModel layer;
  layer.text = text;
  layer.styleId = preset.textStyle().value_or("none");
  layer.colorHex = "#FFFFFFFF";
  layer.rotation = 0;
  layer.scale = 1;
  layer.centerX = 0.5;
  layer.centerY = 0.5;
  layer.zIndex = 0;
  layer.alignment = 1;
  layer.positionPreset = preset.textPosition();
  layer.sizePreset = preset.textSize();
  layer.colorPreset = preset.textColor();
  layer.createdAt = fnd::Date::now();
  return {layer};
}

}  // namespace mirvok
