/*
 * Fills an editor's state from a stored row or a preset, and governs how long its pictures stay in
 * memory. For a stored photo make() keeps the source and normally decodes just a preview; the full
 * picture comes in through loadOriginalImageIfNeeded or adoptOriginal and leaves through
 * releaseOriginal. The original is referenced twice, by originalImage and adjustments->inputImage,
 * so both have to be set and dropped together. Edit values pass through the editor_fields tables
 * and are checked before the first write.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "Model/HSL.h"
#include "Model/KivImage.h"
#include "Model/KivImageCore.h"
#include "Model/PictureBitmaps.h"
#include "Model/PresetParams.h"
#include "Model/TextLayer.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Logger.h"
#include "platform/graphics/ImageSource.h"
#include "render/photo/ImageUtilities.h"
#include "render/photo/KivEditor.h"
#include "render/photo/KivEditorFields.h"
#include "render/photo/LAdjustments.h"

namespace mirvok {
namespace {

using namespace editor_fields;

// The factor by which a picture of `size` covers `previewSize`; 1 for an empty picture.
double fillFactor(cg::Size size, cg::Size previewSize) {
  // The negated tests also catch NaN, and keep a zero side out of the division.
  if (!(size.width > 0) || !(size.height > 0)) return 1;
  // The larger ratio makes both sides reach previewSize: 4000 x 3000 for 660 x 660 gives
  // max(0.165, 0.22) = 0.22, so 880 x 660.
  return std::max(previewSize.width / size.width, previewSize.height / size.height);
}

// The picture redrawn by its fill factor; the picture itself when it is upright and of that
// size, or when redrawing yields nothing.
KivEditor::ImageRef previewOf(const KivEditor::ImageRef& image, cg::Size previewSize) {
  if (!image) return nullptr;
  const cg::Size size = image->size();
  const double k = fillFactor(size, previewSize);
  if (k == 1 && image->orientation() == ui::Image::Orientation::up) return image;
  auto preview = resized(*image, {size.width * k, size.height * k});
  return preview ? preview : image;
}

// The scale of a preview against a picture of the given width, such as 880 / 4000 = 0.22; 1 when
// either is missing or has no width.
double widthRatio(const KivEditor::ImageRef& preview, double width) {
  if (!preview || !(width > 0) || !(preview->size().width > 0)) return 1;
  return preview->size().width / width;
}

std::optional<CroppedImage> croppedFrom(const KivEditor::ImageRef& picture, cg::Size previewSize) {
  if (!picture || !(picture->size().width > 0)) return std::nullopt;
  auto preview = previewOf(picture, previewSize);
  return CroppedImage{picture, preview, widthRatio(preview, picture->size().width)};
}

KivEditor::ImageRef decodedPicture(const fnd::Data& data) {
  auto source = cg::ImageSource::createWithData(data);
  if (!source) return nullptr;
  auto bitmap = source->createImage(0);
  return makePicture(std::move(bitmap));
}

// All-blank text gives an empty string, which migrateLegacyTextOverlay takes as no overlay. In "
// hello \n" the kept indexes run from 2 to 6, so 5 characters are copied.
std::string trimmed(const std::string& text) {
  const char* space = " \t\n\r\v\f";
  const auto first = text.find_first_not_of(space);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

void requireFinite(float value, const char* what) {
  if (!std::isfinite(value))
    throw KivEditorError(std::string("KivEditor: refusing a non-finite ") + what);
}

}  // namespace

// The checks come ahead of the first assignment, so a throw leaves the editor as it was. make()
// sets straighten, currentFilterIntensity and the text layers itself.
void readRowValues(KivEditor& editor, const KivImage& row) {
  for (const auto& f : kFloatFields) requireFinite(f.row.read(row), "stored edit value");
  requireFinite(row.filterIntensity(), "look intensity");
  auto hsl = row.hsl();
  if (hsl)
    for (const auto& f : kHSLFields) requireFinite(f.row.read(*hsl), "HSL value");

  LAdjustments& a = *editor.adjustments;
  const PresetParams neutral;
  for (const auto& f : kFloatFields) a.*f.adjustment = f.row.read(row);
  for (const auto& f : kIntFields) a.*f.adjustment = f.row.read(row);
  // Without an HSL row the fields get the defaults of PresetParams, so values from an earlier row
  // don't linger.
  for (const auto& f : kHSLFields) a.*f.adjustment = hsl ? f.row.read(*hsl) : neutral.*f.row.param;
  editor.selectedFilter = row.filter().value_or("NO FILTER");
  editor.filterIntensity = row.filterIntensity();
  editor.textOverlay = row.textOverlay().value_or("");
  editor.textPosition = row.textPosition();
  editor.textSize = row.textSize();
  editor.textColorPreset = row.textColor();
  editor.textStyle = row.textStyle().value_or("none");
}

// Asks for the longer side after the fill factor, rounded up so the preview doesn't fall short.
// Capping the factor at 1 keeps a small file at its own size: 300 x 200 for 660 x 660 has factor
// 3.3 but asks for 300.
KivEditor::ImageRef KivEditor::decodePreview(const KivImageSource& source, cg::Size pixelSize,
                                             cg::Size previewSize) {
  const double k = fillFactor(pixelSize, previewSize);
  const double maxPixelSize =
      std::ceil(std::max(pixelSize.width, pixelSize.height) * std::min(k, 1.0));
  return KivImageCore::downsampledImage(source.fileName, source.folder, maxPixelSize);
}

// Needs originalImageSize to be set already, since the scale is taken from its width; a null
// preview gives scale 1.
void KivEditor::takePreview(ImageRef preview) {
  previewPending = false;
  previewImage = std::move(preview);
  scale = widthRatio(previewImage, originalImageSize.width);
}

std::shared_ptr<KivEditor> KivEditor::make(const std::shared_ptr<KivImage>& kivImage,
                                           bool skipImages, bool valuesOnly, cg::Size previewSize,
                                           PreviewDecode decode) {
  std::shared_ptr<KivEditor> editor(new KivEditor());
  editor->originalKivImage = kivImage;
  const KivImage& row = *kivImage;

  // Either flag leaves originalSource null, and then the whole block below is skipped.
  if (!skipImages && !valuesOnly) editor->originalSource = KivImageSource::make(row);
  if (const auto& source = editor->originalSource) {
    auto pixelSize = KivImageCore::imagePixelSize(source->fileName, source->folder);
    if (pixelSize && pixelSize->width > 0 && pixelSize->height > 0) {
      // Only the preview is decoded; the full picture waits for a full-resolution render.
      editor->originalImageSize = *pixelSize;
      editor->adjustments->inputImageSize = *pixelSize;
      if (decode == PreviewDecode::now) {
        editor->takePreview(decodePreview(*source, *pixelSize, previewSize));
      } else {
        editor->previewPending = true;
        // Until the preview is in, the scale it will have.
        editor->scale = std::min(fillFactor(*pixelSize, previewSize), 1.0);
      }
    } else {
      // Without a usable pixel size the whole picture is loaded now, and preview, size and scale
      // are taken from it. If that yields nothing, the size is 0 x 0 and the scale 1.
      auto picture = source->loadUprightImage();
      editor->originalImage = picture;
      editor->previewImage = previewOf(picture, previewSize);
      editor->originalImageSize = picture ? picture->size() : cg::Size{0, 0};
      editor->scale = picture ? widthRatio(editor->previewImage, picture->size().width) : 1;
      editor->adjustments->inputImage = picture;
      editor->adjustments->inputImageSize = editor->originalImageSize;
    }
  }

  readRowValues(*editor, row);
  editor->adjustments->straighten = row.straighten();
  editor->currentFilterIntensity = row.filterIntensity();
  // Order matters: readRowValues has filled the legacy overlay fields, and the migration adds a
  // layer only when loadTextLayers found none.
  editor->loadTextLayers(row);
  editor->migrateLegacyTextOverlay();

  // skipImages has no say here: crop and mask are loaded unless valuesOnly is set.
  if (!valuesOnly) {
    if (auto folder = row.folderName()) {
      // An absent or empty name means no file.
      auto load = [&](const std::optional<std::string>& name) -> ImageRef {
        if (!name || name->empty()) return nullptr;
        return KivImageCore::loadImage(*name, *folder);
      };
      editor->croppedImage = croppedFrom(load(row.croppedImageURL()), previewSize);
      // maskInvert and the visMask picture are read only along with a mask that loaded.
      if (auto mask = load(row.maskImageURL())) {
        editor->tempMaskImage = mask;
        editor->tempMaskInvert = row.maskInvert();
        editor->tempVisMaskImage = load(row.visMaskImageURL());
        fnd::print("maskImg loaded from coredata");
      }
    } else if (auto data = row.croppedImage()) {
      editor->croppedImage = croppedFrom(decodedPicture(*data), previewSize);
    }
  }
  return editor;
}

// All checks run first, so a refused preset changes nothing. The pictures and
// currentFilterIntensity are left alone.
void KivEditor::apply(const PresetParams& p) {
  for (const auto& f : kFloatFields) requireFinite(p.*f.row.param, "preset value");
  for (const auto& f : kHSLFields) requireFinite(p.*f.row.param, "HSL value");
  requireFinite(p.filterIntensity, "look intensity");
  requireFinite(p.straighten, "straighten value");

  selectedFilter = p.selectedFilter;
  filterIntensity = p.filterIntensity;
  textLayers = p.textLayers;
  sortTextLayersByZIndex(textLayers);
  // The preset's layers replace the single legacy overlay, so its fields go back to their empty
  // settings.
  textOverlay.clear();
  textStyle = "none";
  textPosition = 0;
  textSize = 1;
  textColorPreset = 0;
  LAdjustments& a = *adjustments;
  for (const auto& f : kFloatFields) a.*f.adjustment = p.*f.row.param;
  for (const auto& f : kIntFields) a.*f.adjustment = p.*f.row.param;
  for (const auto& f : kHSLFields) a.*f.adjustment = p.*f.row.param;
  a.straighten = p.straighten;
}

// The selected look, its intensity and originalSource stay; the adjustment values go, because the
// whole set is replaced.
void KivEditor::resetAll() {
  previewPending = false;
  originalImage = nullptr;
  previewImage = nullptr;
  croppedImage.reset();
  adjustments = LAdjustments::make();
  textLayers.clear();
  tempMaskImage = nullptr;
  tempVisMaskImage = nullptr;
}

// Unlike resetAll, this keeps the adjustment set and its values.
void KivEditor::releaseImages() {
  previewPending = false;
  originalImage = nullptr;
  previewImage = nullptr;
  croppedImage.reset();
  textLayers.clear();
  // The adjustment set's copy of the picture and a waiting mask are pictures too.
  adjustments->inputImage = nullptr;
  tempMaskImage = nullptr;
  tempVisMaskImage = nullptr;
}

// Without a source the picture couldn't be loaded again, so an in-memory original stays.
void KivEditor::releaseOriginal() {
  if (!originalSource) return;
  originalImage = nullptr;
  adjustments->inputImage = nullptr;
}

// Returns the picture at hand, or loads it from the source and shares it with the adjustments. A
// failed load changes nothing, so the result may be null and a later call tries again.
KivEditor::ImageRef KivEditor::loadOriginalImageIfNeeded() {
  if ((!originalImage || !(originalImage->size().width > 0)) && originalSource) {
    if (auto picture = originalSource->loadUprightImage()) {
      originalImage = picture;
      adjustments->inputImage = picture;
    }
  }
  return originalImage;
}

// The size must equal originalImageSize, because the scale and adjustments->inputImageSize were
// derived from it; any other picture is ignored.
void KivEditor::adoptOriginal(const ImageRef& picture) {
  if (!originalSource || !picture || picture->pixelWidth() <= 0 ||
      picture->size() != originalImageSize)
    return;
  originalImage = picture;
  adjustments->inputImage = picture;
}

void KivEditor::loadTextLayers(const KivImage& from) {
  textLayers.clear();
  if (!from.managedObjectContext()) return;
  textLayers = textLayerModels(from.textLayers());
  sortTextLayersByZIndex(textLayers);
}

// Turns the old single overlay into a layer. textOverlay itself isn't cleared, so the check for
// existing layers is what prevents a second copy if this runs again.
void KivEditor::migrateLegacyTextOverlay() {
  if (!textLayers.empty()) return;
  const std::string text = trimmed(textOverlay);
  if (text.empty()) return;
  TextLayerModel layer;
  layer.text = text;
  layer.styleId = textStyle;
  layer.colorHex = "#FFFFFFFF";
  layer.rotation = 0;
  layer.scale = 1;
  layer.centerX = 0.5;
  layer.centerY = 0.5;
  layer.zIndex = 0;
  layer.alignment = 1;  // centre
  layer.positionPreset = textPosition;
  layer.sizePreset = textSize;
  layer.colorPreset = textColorPreset;
  layer.createdAt = fnd::Date::now();
  textLayers.push_back(std::move(layer));
}

}  // namespace mirvok
