#include "Model/MirvokModel.h"

#include "Model/EditFolder.h"
#include "Model/HSL.h"
#include "Model/KivFavorite.h"
#include "Model/KivImage.h"
#include "Model/KivPreset.h"
#include "Model/MirvokVideo.h"
#include "Model/MirvokVideoPreset.h"
#include "Model/TextLayer.h"
#include "platform/coredata/CoreDataError.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/coredata/PersistentStoreCoordinator.h"

namespace mirvok {
namespace {

using cd::AttributeDescription;
using cd::DeleteRule;
using cd::RelationshipDescription;

const std::vector<AttributeDescription> kPhotoEdit = {
    {"filter", cd::AttributeType::String, cd::Value()},
    {"filterIntensity", cd::AttributeType::Float, cd::Value(1.0)},
    {"brightness", cd::AttributeType::Float, cd::Value(0.0)},
    {"contrast", cd::AttributeType::Float, cd::Value(1.0)},
    {"cromatic", cd::AttributeType::Float, cd::Value(0.0)},
    {"filmBlur", cd::AttributeType::Float, cd::Value(0.0)},
    {"focus", cd::AttributeType::Float, cd::Value(0.0)},
    {"grainAmount", cd::AttributeType::Float, cd::Value(0.0)},
    {"highlight", cd::AttributeType::Float, cd::Value(1.0)},
    {"loRes", cd::AttributeType::Float, cd::Value(0.0)},
    {"motionAngle", cd::AttributeType::Float, cd::Value(0.0)},
    {"motionRadius", cd::AttributeType::Float, cd::Value(0.0)},
    {"saturation", cd::AttributeType::Float, cd::Value(1.0)},
    {"shadow", cd::AttributeType::Float, cd::Value(0.0)},
    {"sharpen", cd::AttributeType::Float, cd::Value(0.0)},
    {"skinTone", cd::AttributeType::Float, cd::Value(0.0)},
    {"smearIntensity", cd::AttributeType::Float, cd::Value(0.0)},
    {"smearRadius", cd::AttributeType::Float, cd::Value(10.0)},
    {"halationAmount", cd::AttributeType::Float, cd::Value(0.0)},
    {"halationSpread", cd::AttributeType::Float, cd::Value(25.0)},
    {"shoulder", cd::AttributeType::Float, cd::Value(0.0)},
    {"straighten", cd::AttributeType::Float, cd::Value(0.0)},
    {"tint", cd::AttributeType::Float, cd::Value(0.0)},
    {"vibrance", cd::AttributeType::Float, cd::Value(0.0)},
    {"vignette", cd::AttributeType::Float, cd::Value(0.0)},
    {"whiteBalance", cd::AttributeType::Float, cd::Value(6500.0)},
    {"grainColor", cd::AttributeType::Integer16, cd::Value(int64_t(0))},
    {"grainSize", cd::AttributeType::Integer16, cd::Value(int64_t(1))},
    {"chromaticID", cd::AttributeType::Integer16, cd::Value(int64_t(1))},
    {"textureDigitalID", cd::AttributeType::Integer16, cd::Value(int64_t(0))},
    {"textureDustID", cd::AttributeType::Integer16, cd::Value(int64_t(0))},
    {"textureEdgeID", cd::AttributeType::Integer16, cd::Value(int64_t(0))},
    {"textureLightID", cd::AttributeType::Integer16, cd::Value(int64_t(0))},
    {"texturePaperID", cd::AttributeType::Integer16, cd::Value(int64_t(0))},
    {"textureDigitalIntensity", cd::AttributeType::Float, cd::Value(1.0)},
    {"textureDustIntensity", cd::AttributeType::Float, cd::Value(1.0)},
    {"textureLightIntensity", cd::AttributeType::Float, cd::Value(1.0)},
    {"texturePaperIntensity", cd::AttributeType::Float, cd::Value(0.0)},
    {"textureEdgeInset", cd::AttributeType::Float, cd::Value(0.0)},
    {"textureDigitalRotation", cd::AttributeType::Integer16, cd::Value(int64_t(0))},
    {"textureDustRotation", cd::AttributeType::Integer16, cd::Value(int64_t(0))},
    {"textureEdgeRotation", cd::AttributeType::Integer16, cd::Value(int64_t(0))},
    {"textureLightRotation", cd::AttributeType::Integer16, cd::Value(int64_t(0))},
    {"texturePaperRotation", cd::AttributeType::Integer16, cd::Value(int64_t(0))},
    {"colorToneID", cd::AttributeType::Integer16, cd::Value(int64_t(0))},
    {"colorToneIntensity", cd::AttributeType::Float, cd::Value(0.0)},
    {"textOverlay", cd::AttributeType::String, cd::Value()},
    {"textStyle", cd::AttributeType::String, cd::Value()},
    {"textPosition", cd::AttributeType::Integer16, cd::Value(int64_t(0))},
    {"textSize", cd::AttributeType::Integer16, cd::Value(int64_t(0))},
    {"textColor", cd::AttributeType::Integer16, cd::Value(int64_t(0))},
};

const std::vector<AttributeDescription> kVideoEdit = {
    {"selectedFilterId", cd::AttributeType::String, cd::Value()},
    {"filterIntensity", cd::AttributeType::Float, cd::Value(1.0)},
    {"brightness", cd::AttributeType::Float, cd::Value(0.0)},
    {"contrast", cd::AttributeType::Float, cd::Value(1.0)},
    {"filmBlur", cd::AttributeType::Float, cd::Value(0.0)},
    {"focus", cd::AttributeType::Float, cd::Value(0.0)},
    {"grainAmount", cd::AttributeType::Float, cd::Value(0.0)},
    {"highlight", cd::AttributeType::Float, cd::Value(1.0)},
    {"loRes", cd::AttributeType::Float, cd::Value(0.0)},
    {"saturation", cd::AttributeType::Float, cd::Value(1.0)},
    {"shadow", cd::AttributeType::Float, cd::Value(0.0)},
    {"sharpen", cd::AttributeType::Float, cd::Value(0.0)},
    {"skinTone", cd::AttributeType::Float, cd::Value(0.0)},
    {"smearIntensity", cd::AttributeType::Float, cd::Value(0.0)},
    {"smearRadius", cd::AttributeType::Float, cd::Value(10.0)},
    {"halationAmount", cd::AttributeType::Float, cd::Value(0.0)},
    {"halationSpread", cd::AttributeType::Float, cd::Value(25.0)},
    {"shoulder", cd::AttributeType::Float, cd::Value(0.0)},
    {"tint", cd::AttributeType::Float, cd::Value(0.0)},
    {"vibrance", cd::AttributeType::Float, cd::Value(0.0)},
    {"vignette", cd::AttributeType::Float, cd::Value(0.0)},
    {"whiteBalance", cd::AttributeType::Float, cd::Value(6500.0)},
    {"exposurePulseIntensity", cd::AttributeType::Float, cd::Value(0.0)},
    {"frameRateStep", cd::AttributeType::Float, cd::Value(0.0)},
    {"colorToneIntensity", cd::AttributeType::Float, cd::Value(0.0)},
    {"chromatic", cd::AttributeType::Float, cd::Value(0.0)},
    {"chromaticID", cd::AttributeType::Integer16, cd::Value(int64_t(1))},
    {"grainColor", cd::AttributeType::Integer16, cd::Value(int64_t(0))},
    {"grainSize", cd::AttributeType::Integer16, cd::Value(int64_t(1))},
    {"colorToneID", cd::AttributeType::Integer16, cd::Value(int64_t(0))},
    {"archiveID", cd::AttributeType::Integer16, cd::Value(int64_t(0))},
    {"distortionID", cd::AttributeType::Integer16, cd::Value(int64_t(0))},
    {"displayID", cd::AttributeType::Integer16, cd::Value(int64_t(0))},
    {"frameID", cd::AttributeType::Integer16, cd::Value(int64_t(0))},
    {"archiveIntensity", cd::AttributeType::Float, cd::Value(0.5)},
    {"distortionIntensity", cd::AttributeType::Float, cd::Value(0.5)},
    {"displayIntensity", cd::AttributeType::Float, cd::Value(0.5)},
    {"edgeInset", cd::AttributeType::Float, cd::Value(1.0)},
    {"hslRedHue", cd::AttributeType::Float, cd::Value(0.0)},
    {"hslOrangeHue", cd::AttributeType::Float, cd::Value(0.0)},
    {"hslYellowHue", cd::AttributeType::Float, cd::Value(0.0)},
    {"hslGreenHue", cd::AttributeType::Float, cd::Value(0.0)},
    {"hslAquaHue", cd::AttributeType::Float, cd::Value(0.0)},
    {"hslBlueHue", cd::AttributeType::Float, cd::Value(0.0)},
    {"hslPurpleHue", cd::AttributeType::Float, cd::Value(0.0)},
    {"hslMagentaHue", cd::AttributeType::Float, cd::Value(0.0)},
    {"hslRedLightness", cd::AttributeType::Float, cd::Value(100.0)},
    {"hslOrangeLightness", cd::AttributeType::Float, cd::Value(100.0)},
    {"hslYellowLightness", cd::AttributeType::Float, cd::Value(100.0)},
    {"hslGreenLightness", cd::AttributeType::Float, cd::Value(100.0)},
    {"hslAquaLightness", cd::AttributeType::Float, cd::Value(100.0)},
    {"hslBlueLightness", cd::AttributeType::Float, cd::Value(100.0)},
    {"hslPurpleLightness", cd::AttributeType::Float, cd::Value(100.0)},
    {"hslMagentaLightness", cd::AttributeType::Float, cd::Value(100.0)},
    {"hslRedSaturation", cd::AttributeType::Float, cd::Value(100.0)},
    {"hslOrangeSaturation", cd::AttributeType::Float, cd::Value(100.0)},
    {"hslYellowSaturation", cd::AttributeType::Float, cd::Value(100.0)},
    {"hslGreenSaturation", cd::AttributeType::Float, cd::Value(100.0)},
    {"hslAquaSaturation", cd::AttributeType::Float, cd::Value(100.0)},
    {"hslBlueSaturation", cd::AttributeType::Float, cd::Value(100.0)},
    {"hslPurpleSaturation", cd::AttributeType::Float, cd::Value(100.0)},
    {"hslMagentaSaturation", cd::AttributeType::Float, cd::Value(100.0)},
};

const std::vector<AttributeDescription> kHSL = {
    {"hslRedHue", cd::AttributeType::Float, cd::Value(0.0)},
    {"hslOrangeHue", cd::AttributeType::Float, cd::Value(0.0)},
    {"hslYellowHue", cd::AttributeType::Float, cd::Value(0.0)},
    {"hslGreenHue", cd::AttributeType::Float, cd::Value(0.0)},
    {"hslAquaHue", cd::AttributeType::Float, cd::Value(0.0)},
    {"hslBlueHue", cd::AttributeType::Float, cd::Value(0.0)},
    {"hslPurpleHue", cd::AttributeType::Float, cd::Value(0.0)},
    {"hslMagentaHue", cd::AttributeType::Float, cd::Value(0.0)},
    {"hslRedLightness", cd::AttributeType::Float, cd::Value(100.0)},
    {"hslOrangeLightness", cd::AttributeType::Float, cd::Value(100.0)},
    {"hslYellowLightness", cd::AttributeType::Float, cd::Value(100.0)},
    {"hslGreenLightness", cd::AttributeType::Float, cd::Value(100.0)},
    {"hslAquaLightness", cd::AttributeType::Float, cd::Value(100.0)},
    {"hslBlueLightness", cd::AttributeType::Float, cd::Value(100.0)},
    {"hslPurpleLightness", cd::AttributeType::Float, cd::Value(100.0)},
    {"hslMagentaLightness", cd::AttributeType::Float, cd::Value(100.0)},
    {"hslRedSaturation", cd::AttributeType::Float, cd::Value(100.0)},
    {"hslOrangeSaturation", cd::AttributeType::Float, cd::Value(100.0)},
    {"hslYellowSaturation", cd::AttributeType::Float, cd::Value(100.0)},
    {"hslGreenSaturation", cd::AttributeType::Float, cd::Value(100.0)},
    {"hslAquaSaturation", cd::AttributeType::Float, cd::Value(100.0)},
    {"hslBlueSaturation", cd::AttributeType::Float, cd::Value(100.0)},
    {"hslPurpleSaturation", cd::AttributeType::Float, cd::Value(100.0)},
    {"hslMagentaSaturation", cd::AttributeType::Float, cd::Value(100.0)},
};

template <class T>
cd::EntityDescription& addEntity(
    cd::ManagedObjectModel& model, std::string name,
    std::initializer_list<const std::vector<AttributeDescription>*> groups) {
  auto& e = model.addEntity(std::move(name));
  for (const auto* group : groups)
    for (const auto& a : *group) e.addAttribute(a);
  e.setInstanceFactory([](const cd::EntityDescription& d) { return std::make_shared<T>(d); });
  return e;
}

std::shared_ptr<const cd::ManagedObjectModel> build() {
  auto model = std::make_shared<cd::ManagedObjectModel>(MirvokModel::kVersion);
  const std::vector<AttributeDescription> image = {
      {"created_at", cd::AttributeType::Date, cd::Value(), true, false, true},
      {"folderName", cd::AttributeType::String, cd::Value()},
      {"originalImageURL", cd::AttributeType::String, cd::Value()},
      {"processedImageURL", cd::AttributeType::String, cd::Value()},
      {"thumbnailFileName", cd::AttributeType::String, cd::Value()},
      {"croppedImageURL", cd::AttributeType::String, cd::Value()},
      {"maskImageURL", cd::AttributeType::String, cd::Value()},
      {"visMaskImageURL", cd::AttributeType::String, cd::Value()},
      {"maskInvert", cd::AttributeType::Boolean, cd::Value()},
      {"metadata", cd::AttributeType::Transformable, cd::Value()},
      {"originalImage", cd::AttributeType::Binary, cd::Value()},
      {"processedImage", cd::AttributeType::Binary, cd::Value()},
      {"croppedImage", cd::AttributeType::Binary, cd::Value()},
  };
  const std::vector<AttributeDescription> preset = {
      {"presetName", cd::AttributeType::String, cd::Value()},
      {"source", cd::AttributeType::String, cd::Value()},
      {"catalogID", cd::AttributeType::String, cd::Value(), true, false, true},
      {"created_at", cd::AttributeType::Date, cd::Value(), true, false, true},
      {"thumbnailImage", cd::AttributeType::Binary, cd::Value()},
  };
  const std::vector<AttributeDescription> video = {
      {"id", cd::AttributeType::UUID, cd::Value()},
      {"folderName", cd::AttributeType::String, cd::Value()},
      {"sourceType", cd::AttributeType::Integer16, cd::Value(int64_t(0))},
      {"photosAssetLocalIdentifier", cd::AttributeType::String, cd::Value()},
      {"originalFileName", cd::AttributeType::String, cd::Value()},
      {"originalFileExt", cd::AttributeType::String, cd::Value()},
      {"created_at", cd::AttributeType::Date, cd::Value(), true, false, true},
      {"updated_at", cd::AttributeType::Date, cd::Value()},
      {"captureDate", cd::AttributeType::Date, cd::Value()},
      {"metadata", cd::AttributeType::Transformable, cd::Value()},
      {"videoDurationSeconds", cd::AttributeType::Double, cd::Value(0.0)},
      {"trimStart", cd::AttributeType::Double, cd::Value(0.0)},
      {"trimEnd", cd::AttributeType::Double, cd::Value(0.0)},
      {"frameRate", cd::AttributeType::Float, cd::Value(0.0)},
      {"naturalWidthPx", cd::AttributeType::Integer32, cd::Value(int64_t(0))},
      {"naturalHeightPx", cd::AttributeType::Integer32, cd::Value(int64_t(0))},
      {"preferredTransformAngleDeg", cd::AttributeType::Integer16, cd::Value(int64_t(0))},
      {"hasAudio", cd::AttributeType::Boolean, cd::Value()},
      {"cropperState", cd::AttributeType::Binary, cd::Value()},
      {"thumbnailFileName", cd::AttributeType::String, cd::Value()},
      {"thumbnailUpdatedAt", cd::AttributeType::Date, cd::Value()},
  };
  const std::vector<AttributeDescription> videoPreset = {
      {"presetName", cd::AttributeType::String, cd::Value()},
      {"source", cd::AttributeType::String, cd::Value()},
      {"catalogID", cd::AttributeType::String, cd::Value(), true, false, true},
      {"created_at", cd::AttributeType::Date, cd::Value(), true, false, true},
  };
  const std::vector<AttributeDescription> text = {
      {"id", cd::AttributeType::UUID, cd::Value()},
      {"text", cd::AttributeType::String, cd::Value()},
      {"styleId", cd::AttributeType::String, cd::Value()},
      {"colorHex", cd::AttributeType::String, cd::Value()},
      {"rotation", cd::AttributeType::Float, cd::Value(0.0)},
      {"scale", cd::AttributeType::Float, cd::Value(1.0)},
      {"centerX", cd::AttributeType::Float, cd::Value(0.5)},
      {"centerY", cd::AttributeType::Float, cd::Value(0.5)},
      {"zIndex", cd::AttributeType::Integer16, cd::Value(int64_t(0))},
      {"alignment", cd::AttributeType::Integer16, cd::Value(int64_t(1))},
      {"positionPreset", cd::AttributeType::Integer16, cd::Value(int64_t(0))},
      {"sizePreset", cd::AttributeType::Integer16, cd::Value(int64_t(1))},
      {"colorPreset", cd::AttributeType::Integer16, cd::Value(int64_t(0))},
      {"createdAt", cd::AttributeType::Date, cd::Value()},
  };
  const std::vector<AttributeDescription> folder = {
      {"id", cd::AttributeType::UUID, cd::Value()},
      {"name", cd::AttributeType::String, cd::Value()},
      {"sortIndex", cd::AttributeType::Integer32, cd::Value(int64_t(0))},
      {"createdAt", cd::AttributeType::Date, cd::Value()},
      {"updatedAt", cd::AttributeType::Date, cd::Value()},
  };
  const std::vector<AttributeDescription> favorite = {
      {"filterId", cd::AttributeType::String, cd::Value()},
      {"created_at", cd::AttributeType::Date, cd::Value(), true, false, true},
  };

  addEntity<KivImage>(*model, "KivImage", {&kPhotoEdit, &image})
      .addRelationship({"hsl", "HSL", "kivImage", false, false, DeleteRule::Cascade})
      .addRelationship({"textLayers", "TextLayer", "image", true, false, DeleteRule::Cascade});
  addEntity<KivPreset>(*model, "KivPreset", {&kPhotoEdit, &preset})
      .addRelationship({"hsl", "HSL", "preset", false, false, DeleteRule::Cascade})
      .addRelationship({"textLayers", "TextLayer", "preset", true, false, DeleteRule::Cascade})
      .addRelationship({"folders", "EditFolder", "photoEdits", true, false, DeleteRule::Nullify});
  addEntity<KivFavorite>(*model, "KivFavorite", {&favorite});
  addEntity<HSL>(*model, "HSL", {&kHSL})
      .addRelationship({"kivImage", "KivImage", "hsl"})
      .addRelationship({"preset", "KivPreset", "hsl"});
  addEntity<TextLayer>(*model, "TextLayer", {&text})
      .addRelationship({"image", "KivImage", "textLayers"})
      .addRelationship({"preset", "KivPreset", "textLayers"});
  addEntity<EditFolder>(*model, "EditFolder", {&folder})
      .addRelationship({"photoEdits", "KivPreset", "folders", true, true, DeleteRule::Nullify})
      .addRelationship(
          {"videoEdits", "MirvokVideoPreset", "folders", true, true, DeleteRule::Nullify});
  addEntity<MirvokVideo>(*model, "MirvokVideo", {&kVideoEdit, &video});
  addEntity<MirvokVideoPreset>(*model, "MirvokVideoPreset", {&kVideoEdit, &videoPreset})
      .addRelationship({"folders", "EditFolder", "videoEdits", true, false, DeleteRule::Nullify});
  model->finish();
  return model;
}

}  // namespace

const std::shared_ptr<const cd::ManagedObjectModel>& MirvokModel::shared() {
  // Never destroyed: background renders still making rows while the process exits read it.
  static const auto* model = new std::shared_ptr<const cd::ManagedObjectModel>(build());
  return *model;
}

std::shared_ptr<cd::ManagedObject> MirvokModel::makeRow(
    const std::shared_ptr<cd::ManagedObjectContext>& context, std::string_view entityName) {
  if (!context) return shared()->entityNamed(entityName).makeInstance();
  auto coordinator = context->persistentStoreCoordinator();
  if (!coordinator || &coordinator->managedObjectModel() != shared().get())
    throw cd::CoreDataError(std::string(entityName) + ": the context is not of the mirvok model");
  return context->insertNewObject(entityName);
}

}  // namespace mirvok
