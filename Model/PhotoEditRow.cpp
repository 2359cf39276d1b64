/*
 * Moves a photo edit between the value record PresetParams and a managed row. The accessors reach
 * the HSL row and the text layers by relationship name. applyEdit copies the scalar fields through
 * the shared field tables, fills the HSL row, and then has replaceTextLayers rebuild the layers in
 * the same context. Neither of them saves, so the caller does that afterwards.
 */
#include "Model/PhotoEditRow.h"

#include "Model/EditRowFields.h"
#include "Model/HSL.h"
#include "Model/PresetParams.h"
#include "Model/TextLayer.h"
#include "platform/coredata/CoreDataError.h"
#include "platform/coredata/ManagedObjectContext.h"

namespace mirvok {

using namespace row_fields;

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
  // Thrown before the first write, so a row without a context keeps its old values.
  if (!context) throw cd::CoreDataError(entity().name() + ": an edit is written only in a context");
  setFilter(p.selectedFilter);
  writeFields(*this, kSharedFloats, p);
  writeFields(*this, kPhotoFloats, p);
  writeFields(*this, kSharedInts, p);
  writeFields(*this, kPhotoInts, p);
  auto hsl = this->hsl();
  // An existing HSL row is reused and overwritten; a new one is made and linked only the first
  // time.
  if (!hsl) {
    hsl = HSL::make(context);
    setHsl(hsl);
  }
  writeFields(*hsl, kHSLFloats, p);
  replaceTextLayers(p.textLayers, context);
}

void PhotoEditRow::replaceTextLayers(const std::vector<TextLayerModel>& layers,
                                     const std::shared_ptr<cd::ManagedObjectContext>& context) {
  // textLayers() returns its own vector of pointers, so deleting rows does not disturb this loop.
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
    // Clamped because the attribute is 16 bits wide: a zIndex of 40000 is stored as 32767 and the
    // save does not fail.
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
