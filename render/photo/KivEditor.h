#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Model/TextLayerModel.h"
#include "Model/TextStyleDescriptor.h"
#include "platform/coreimage/Image.h"
#include "platform/graphics/ColorSpace.h"
#include "platform/graphics/Geometry.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Image.h"
#include "render/photo/StackEdits.h"
#include "render/photo/TextOverlayConfig.h"

namespace mirvok {

class KivImage;
class LAdjustments;

// A cropped picture at full resolution with its preview copy.
struct CroppedImage {
  std::shared_ptr<const ui::Image> originalImage;
  std::shared_ptr<const ui::Image> previewImage;
  double scale = 1;  // preview width / cropped width
};

// The edit state of one photo: look, adjustments, text layers, crop and the pictures it is
// rendered from. Shared by reference; changed on the main thread, read by its renders.
class KivEditor {
 public:
  using ImageRef = std::shared_ptr<const ui::Image>;

  // An editor for a picture that exists only in memory; the preview covers `previewSize`.
  static std::shared_ptr<KivEditor> make(ImageRef image, cg::Size previewSize);

  KivEditor(const KivEditor&) = delete;
  KivEditor& operator=(const KivEditor&) = delete;

  // The reference text size: (w × 0.05 + h × 0.03) × 0.5 of the cropped or full picture.
  double baseTextSize() const;

  // Text styles, by identifier (any unknown one, "none" included, takes the fallback style).
  static TextStyleDescriptor fontSpec(const std::string& forTextStyle);
  // The layer's colour by its colour preset.
  static ui::Color textColor(const TextLayerModel& layer);
  // The style's fixed tilt in radians.
  static double styleTilt(const std::string& forTextStyle);

  // The drawing description of a layer for the final composite, at base size `baseSize`;
  // nothing when the text is blank.
  std::optional<TextOverlayConfig> renderTextLayer(const TextLayerModel& layer,
                                                   double baseSize) const;
  // The description for on-canvas views and reflow measuring at `fontSize`, effects scaled by
  // `scale`; placed at the centre.
  std::optional<TextOverlayConfig> textRenderStyle(const TextLayerModel& layer, double fontSize,
                                                   double scale) const;
  // The description rasterised and filtered at `scale` pixels per point; nothing on failure.
  ImageRef renderTextImage(const TextOverlayConfig& config, double scale) const;
  // Every description drawn over the photo in order, rasterised at `bitmapScale`; writes
  // `renderedTextRect`. The photo itself when nothing can be rendered.
  ImageRef compositeTextLayers(const ImageRef& photo, const std::optional<ci::Image>& photoImage,
                               const std::vector<TextOverlayConfig>& configs,
                               const cg::ColorSpaceRef& colorSpace, double bitmapScale);

  // The rows of everything the edit changes, in display order.
  std::vector<StackEdits> appliedEdits() const;

  // A piece of text as reflow sees it: a paragraph of lines, or the blank lines between two.
  struct Paragraph {
    std::string text;
    friend bool operator==(const Paragraph&, const Paragraph&) = default;
  };
  struct BlankLines {
    int64_t count = 1;
    friend bool operator==(const BlankLines&, const BlankLines&) = default;
  };
  using TextReflowSegment = std::variant<Paragraph, BlankLines>;

  // The layer's text rewrapped to `maxWidth` points as its on-canvas view draws it; the
  // typed case is kept.
  std::string reflowText(const std::string& text, const TextLayerModel& layer, double fontSize,
                         double scale, double maxWidth) const;
  // One paragraph wrapped at word boundaries, measured with `measuringText` word for word.
  std::string wrapParagraph(const std::string& paragraph, const std::string& measuringText,
                            const cg::FontRef& font, std::optional<double> letterSpacing,
                            std::optional<cg::TextAlignment> alignment, double maxWidth,
                            std::optional<double> lineHeightMultiple) const;

  bool isPreviewRendering = false;
  std::shared_ptr<KivImage> originalKivImage;
  ImageRef originalImage;
  ImageRef previewImage;
  double scale = 1;
  cg::Size originalImageSize{0, 0};
  std::string selectedFilter = "NO FILTER";
  float filterIntensity = 1.0f;
  float currentFilterIntensity = 1.0f;
  std::optional<cg::Rect> renderedTextRect;
  std::vector<TextLayerModel> textLayers;
  std::shared_ptr<LAdjustments> adjustments;
  std::optional<CroppedImage> croppedImage;

 private:
  KivEditor();
  // The attributes shared by drawing and measuring: font, colour, kerning, paragraph style.
  cg::TextAttributes textAttributes(const cg::FontRef& font, const ui::Color& color,
                                    std::optional<double> letterSpacing,
                                    std::optional<cg::TextAlignment> alignment,
                                    std::optional<double> lineHeightMultiple) const;
  std::optional<TextOverlayConfig> describe(const TextLayerModel& layer, double fontBase,
                                            double effectScale) const;
  // Steps shared by rasterising and compositing: the filtered text image at `scale`.
  std::optional<ci::Image> filteredTextImage(const TextOverlayConfig& config, double scale) const;
};

// Splits text into paragraphs and the blank lines between them.
std::vector<KivEditor::TextReflowSegment> reflowSegments(const std::string& text);
// The words of text: pieces between white space and line breaks.
std::vector<std::string> reflowWords(const std::string& text);

// The text blended over the background by its blend mode; source-over when the mode is absent,
// normal, another mode, or its filter gives nothing.
ci::Image blendTextOverlay(const ci::Image& text, const ci::Image& background,
                           std::optional<cg::BlendMode> blendMode);

}  // namespace mirvok
