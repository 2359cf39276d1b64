#include "Model/PhotoEditRow.h"

#include "Model/HSL.h"
#include "Model/PresetParams.h"
#include "Model/TextLayer.h"
#include "platform/coredata/CoreDataError.h"
#include "platform/coredata/ManagedObjectContext.h"

namespace mirvok {

std::shared_ptr<HSL> PhotoEditRow::hsl() const { return objectAs<HSL>("hsl"); }

void PhotoEditRow::setHsl(const std::shared_ptr<HSL>& hsl) { setObject("hsl", hsl); }

std::vector<std::shared_ptr<TextLayer>> PhotoEditRow::textLayers() const {
  return objectsAs<TextLayer>("textLayers");
}

void PhotoEditRow::addToTextLayers(const std::shared_ptr<TextLayer>& layer) {
  addObject("textLayers", layer);
}

void PhotoEditRow::removeFromTextLayers(const std::shared_ptr<TextLayer>& layer) {
  removeObject("textLayers", layer);
}

void PhotoEditRow::applyEdit(const PresetParams& p) {
  auto context = managedObjectContext();
  if (!context) throw cd::CoreDataError(entity().name() + ": an edit is written only in a context");
  setFilter(p.selectedFilter);
  setFilterIntensity(p.filterIntensity);
  setChromaticID(clampedToInt16(p.videoChromaticID));
  setBrightness(p.brightness);
  setContrast(p.contrast);
  setCromatic(p.cromatic);
  setFilmBlur(p.filmBlur);
  setFocus(p.focus);
  setGrainAmount(p.grainAmount);
  setHighlight(p.highlight);
  setLoRes(p.loRes);
  setMotionAngle(p.motionAngle);
  setMotionRadius(p.motionRadius);
  setSaturation(p.saturation);
  setShadow(p.shadow);
  setSharpen(p.sharpen);
  setSkinTone(p.skinTone);
  setSmearIntensity(p.smearIntensity);
  setSmearRadius(p.smearRadius);
  setHalationAmount(p.halationAmount);
  setHalationSpread(p.halationSpread);
  setShoulder(p.shoulder);
  setStraighten(p.straighten);
  setTint(p.tint);
  setVibrance(p.vibrance);
  setVignette(p.vignette);
  setWhiteBalance(p.whiteBalance);
  setGrainColor(clampedToInt16(p.grainColor));
  setGrainSize(clampedToInt16(p.grainSize));
  setTextureDigitalID(clampedToInt16(p.textureDigitalID));
  setTextureDustID(clampedToInt16(p.textureDustID));
  setTextureEdgeID(clampedToInt16(p.textureEdgeID));
  setTextureLightID(clampedToInt16(p.textureLightID));
  setTexturePaperID(clampedToInt16(p.texturePaperID));
  setTextureDigitalIntensity(p.textureDigitalIntensity);
  setTextureDustIntensity(p.textureDustIntensity);
  setTextureLightIntensity(p.textureLightIntensity);
  setTexturePaperIntensity(p.texturePaperIntensity);
  setTextureEdgeInset(p.textureEdgeInset);
  setTextureDigitalRotation(clampedToInt16(p.textureDigitalRotation));
  setTextureDustRotation(clampedToInt16(p.textureDustRotation));
  setTextureEdgeRotation(clampedToInt16(p.textureEdgeRotation));
  setTextureLightRotation(clampedToInt16(p.textureLightRotation));
  setTexturePaperRotation(clampedToInt16(p.texturePaperRotation));
  setColorToneID(clampedToInt16(p.colorToneID));
  setColorToneIntensity(p.colorToneIntensity);
  auto hsl = this->hsl();
  if (!hsl) {
    hsl = HSL::make(context);
    setHsl(hsl);
  }
  hsl->setHslRedHue(p.hslRedHue);
  hsl->setHslOrangeHue(p.hslOrangeHue);
  hsl->setHslYellowHue(p.hslYellowHue);
  hsl->setHslGreenHue(p.hslGreenHue);
  hsl->setHslAquaHue(p.hslAquaHue);
  hsl->setHslBlueHue(p.hslBlueHue);
  hsl->setHslPurpleHue(p.hslPurpleHue);
  hsl->setHslMagentaHue(p.hslMagentaHue);
  hsl->setHslRedLightness(p.hslRedLightness);
  hsl->setHslOrangeLightness(p.hslOrangeLightness);
  hsl->setHslYellowLightness(p.hslYellowLightness);
  hsl->setHslGreenLightness(p.hslGreenLightness);
  hsl->setHslAquaLightness(p.hslAquaLightness);
  hsl->setHslBlueLightness(p.hslBlueLightness);
  hsl->setHslPurpleLightness(p.hslPurpleLightness);
  hsl->setHslMagentaLightness(p.hslMagentaLightness);
  hsl->setHslRedSaturation(p.hslRedSaturation);
  hsl->setHslOrangeSaturation(p.hslOrangeSaturation);
  hsl->setHslYellowSaturation(p.hslYellowSaturation);
  hsl->setHslGreenSaturation(p.hslGreenSaturation);
  hsl->setHslAquaSaturation(p.hslAquaSaturation);
  hsl->setHslBlueSaturation(p.hslBlueSaturation);
  hsl->setHslPurpleSaturation(p.hslPurpleSaturation);
  hsl->setHslMagentaSaturation(p.hslMagentaSaturation);
  replaceTextLayers(p.textLayers, context);
}

void PhotoEditRow::replaceTextLayers(const std::vector<TextLayerModel>& layers,
                                     const std::shared_ptr<cd::ManagedObjectContext>& context) {
  for (const auto& old : textLayers()) context->deleteObject(old);
  for (const auto& layer : layers) {
    auto row = TextLayer::make(context);
    row->setId(layer.id);
    row->setText(layer.text);
    row->setStyleId(layer.styleId);
    row->setColorHex(layer.colorHex);
    row->setRotation(float(layer.rotation));
    row->setScale(float(layer.scale));
    row->setCenterX(float(layer.centerX));
    row->setCenterY(float(layer.centerY));
    row->setZIndex(clampedToInt16(layer.zIndex));
    row->setAlignment(clampedToInt16(layer.alignment));
    row->setPositionPreset(clampedToInt16(layer.positionPreset));
    row->setSizePreset(clampedToInt16(layer.sizePreset));
    row->setColorPreset(clampedToInt16(layer.colorPreset));
    row->setCreatedAt(layer.createdAt);
    addToTextLayers(row);
  }
}

}  // namespace mirvok
