/*
 * Sets up an editor for an in-memory picture, with a preview and the adjustments' input, and
 * derives the reference text size from the picture's dimensions.
 */
#include "render/photo/KivEditor.h"

#include "Model/KivImage.h"
#include "render/photo/ImageUtilities.h"
#include "render/photo/LAdjustments.h"

namespace mirvok {

KivEditor::KivEditor() : adjustments(LAdjustments::make()) {}

std::shared_ptr<KivEditor> KivEditor::make(ImageRef image, cg::Size previewSize) {
  std::shared_ptr<KivEditor> editor(new KivEditor());
  editor->originalKivImage = KivImage::make(nullptr);
  editor->originalImage = image;
  if (!image) return editor;
  const cg::Size size = image->size();
  // The larger ratio makes the preview cover the requested size: 4000 × 3000 for 1000 × 1000 gives
  // k = 1/3, so about 1333 × 1000.
  const double k = (size.width > 0 && size.height > 0)
                       ? std::max(previewSize.width / size.width, previewSize.height / size.height)
                       : 1;
  // An upright picture at the preview size is its own preview: no same-size redraw.
  const bool same = k == 1 && image->orientation() == ui::Image::Orientation::up;
  ImageRef preview = same ? image : resized(*image, {size.width * k, size.height * k});
  // When resizing fails, the full picture serves as preview, and the scale below, taken from the
  // actual preview, becomes 1.
  editor->previewImage = preview ? preview : image;
  editor->originalImageSize = size;
  editor->scale = size.width > 0 ? editor->previewImage->size().width / size.width : 1;
  editor->adjustments->inputImage = image;
  editor->adjustments->inputImageSize = size;
  return editor;
}

// A 4000 × 3000 picture gives (200 + 90) × 0.5 = 145.
double KivEditor::baseTextSize() const {
  cg::Size s = originalImageSize;
  if (croppedImage && croppedImage->originalImage)
    s = croppedImage->originalImage->size();
  else if (originalImage && originalImage->size().width > 0)
    s = originalImage->size();
  return (s.width * 0.05 + s.height * 0.03) * 0.5;
}

}  // namespace mirvok
