#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Model/KivImageSource.h"
#include "Model/TextLayerModel.h"
#include "Model/TextStyleDescriptor.h"
#include "platform/coreimage/Image.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/ColorSpace.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PropertyValue.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Image.h"
#include "render/photo/StackEdits.h"
#include "render/photo/TextOverlayConfig.h"

namespace mirvok {

class KivImage;
class KivEditor;
class LAdjustments;
struct PresetParams;

// A cropped picture at full resolution with its preview copy.
struct CroppedImage {
  std::shared_ptr<const ui::Image> originalImage;
  std::shared_ptr<const ui::Image> previewImage;
  double scale = 1;  // preview width / cropped width
};

// A value the editor refuses (a non-finite number).
class KivEditorError : public fnd::Error {
 public:
  using fnd::Error::Error;
};

// Where the editor records its analytics events; the app's analytics installs it.
class KivEditorAnalytics {
 public:
  virtual ~KivEditorAnalytics() = default;
  // "saveToMirvok" after a save is written, "exportToStory" before a Stories share.
  virtual void logEditEvent(const std::string& name, const KivEditor& editor) = 0;
  // After every save; only the user's first one has an effect.
  virtual void logFirstSave() = 0;
};

// The edit state of one photo: look, adjustments, text layers, crop and the pictures it is
// rendered from. Shared by reference; changed on the main thread, read by its renders.
class KivEditor : public std::enable_shared_from_this<KivEditor> {
 public:
  using ImageRef = std::shared_ptr<const ui::Image>;

  // An editor for a picture that exists only in memory; the preview covers `previewSize`.
  static std::shared_ptr<KivEditor> make(ImageRef image, cg::Size previewSize);

  // When a stored photo's preview is decoded: while the editor is made, or later, off the
  // main thread, by decodePreview and then takePreview (previewPending until then).
  enum class PreviewDecode { now, later };

  // An editor for a stored photo. `skipImages` loads no picture; `valuesOnly` loads no
  // picture, crop or mask. A stored picture is not decoded at full size: only its pixel size
  // and a preview covering `previewSize` are read.
  static std::shared_ptr<KivEditor> make(const std::shared_ptr<KivImage>& kivImage, bool skipImages,
                                         bool valuesOnly, cg::Size previewSize,
                                         PreviewDecode decode = PreviewDecode::now);

  // The preview of a stored photo of `pixelSize` covering `previewSize`; any thread.
  static ImageRef decodePreview(const KivImageSource& source, cg::Size pixelSize,
                                cg::Size previewSize);
  // Takes the preview decodePreview made for this editor's photo; main thread.
  void takePreview(ImageRef preview);

  KivEditor(const KivEditor&) = delete;
  KivEditor& operator=(const KivEditor&) = delete;

  // Replaces the edit values with the preset's; pictures, crop and mask stay. Throws
  // fnd::Error (nothing changed) when a value is not finite.
  void apply(const PresetParams& presetParams);
  // Drops the pictures, crop, mask, text layers and adjustment values; the look stays.
  void resetAll();
  // Drops the pictures (the adjustment set's input and a waiting mask included), crop and text
  // layers; the other edit values stay.
  void releaseImages();
  // Drops a full-resolution picture that can be read again from `originalSource`.
  void releaseOriginal();
  // The full-resolution picture, read from `originalSource` when not loaded.
  ImageRef loadOriginalImageIfNeeded();
  // Takes `picture`, `originalSource` decoded upright elsewhere, as the loaded original when it
  // has the original's size, so that full-resolution renders do not decode it again.
  void adoptOriginal(const ImageRef& picture);
  // The row's text layers, by ascending zIndex; none for a row outside a store.
  void loadTextLayers(const KivImage& from);
  // The legacy single text overlay as one centred layer, when there is no layer.
  void migrateLegacyTextOverlay();

  // Renders. A preview renders from the screen-size copy; a full-resolution render from the
  // full picture (loaded for the render and dropped again for a stored photo). Nothing when
  // the render engine refuses the render (a tile past its limit).
  ImageRef renderPreviewImage(bool includeText);
  ImageRef renderFullResolutionImage(bool includeText);
  // The full-resolution render with its text written to `path` as a JPEG with `properties`
  // (cg::ImageDestination's). Where the render draws the look and adjustments alone into sRGB,
  // each strip of the file is encoded as soon as its rows are rendered, so the rendered picture
  // is never held whole. The written picture's size; none, with the reason in `error`, when
  // nothing is rendered or written: no file is left then.
  std::optional<cg::Size> writeFullResolutionJPEG(const std::string& path,
                                                  const cg::PropertyDictionary& properties,
                                                  std::string& error);
  // Seconds after a full-resolution render, and after a save's files are written, at which the
  // memory freed meanwhile goes back to the system: time for the caller to encode the picture.
  static constexpr double kFreedMemoryDelay = 3;
  // The picture a full-resolution render reads (loaded when it is not), and the colour space
  // it renders into.
  ImageRef fullResolutionSource(cg::ColorSpaceRef& space);
  // Look and adjustments over the picture, below the texture limit; the (downscaled) picture
  // itself when nothing renders.
  ImageRef applyEdit(const ImageRef& image, const cg::ColorSpaceRef& colorSpace);
  ImageRef composeTexturesAndText(const ImageRef& image, bool isFullResolution, bool includeText,
                                  const cg::ColorSpaceRef& colorSpace);
  // 16384 when the device supports the Apple 3 family, else 8192 (also without a device).
  static int64_t maxTextureSize();
  // The picture scaled down so that neither side exceeds the limit, with a console line.
  static ImageRef downscaleForMetalTextureLimit(const ImageRef& image);
  static ImageRef downscaleForMetalTextureLimit(const ImageRef& image, int64_t maxTextureSize);
  // The size a w × h picture is scaled to for `maxTextureSize`; nothing when it fits.
  static std::optional<std::pair<int64_t, int64_t>> textureLimitedSize(int64_t w, int64_t h,
                                                                       int64_t maxTextureSize);
  static std::string textureLimitLogLine(int64_t w, int64_t h, int64_t toW, int64_t toH);
  // `rect` of the image rendered straight into a picture's pixels when they come out sRGB;
  // null for other colour spaces or sizes (makeCGImage then).
  static ImageRef renderedPicture(const ci::Image& image, const cg::Rect& rect,
                                  const cg::ColorSpaceRef& colorSpace);
  // `rect` of the image on the shared context: its default format without a colour space,
  // 8-bit RGBA in the space otherwise (Display P3 for an HDR space).
  static cg::ImageRef makeCGImage(const ci::Image& image, const cg::Rect& rect,
                                  const cg::ColorSpaceRef& colorSpace);

  // Writes the edit into `originalKivImage` with a full-resolution render of it. The values are
  // written on the main queue, the picture is rendered on a background queue, then its files are
  // written and the record saved on the main queue; `completion` runs on the main queue with
  // whether the record was saved (false when the editor was gone before the save ran).
  // A photo without a picture is refused: nothing is written and `completion` gets false.
  void saveEdit(std::function<void(bool saved)> completion = nullptr);
  // As saveEdit; `completion` also gets the full-resolution picture the save rendered (null
  // when nothing was saved), so a caller that needs that picture does not render it again.
  void saveEditKeepingPicture(std::function<void(bool saved, ImageRef picture)> completion);
  // Waits for the saves' renders and file writes, and the Stories shares' renders and PNGs,
  // still running on workers; what they then queue for the main queue is left to it.
  static void waitForSavesInFlight();
  // Whether there is a picture to render: loaded, cropped, or a stored file whose size was read.
  bool hasPicture() const;
  // Takes the edit of another stored photo and saves it into this photo, then resets this
  // editor. Throws fnd::Error (nothing changed) for a non-finite value in the row.
  void copyEdit(const KivImage& fromKivImage, std::function<void(bool saved)> completion);
  // Takes the edit of another open editor and saves it into this photo.
  void copyEdit(const KivEditor& fromEditor, std::function<void(bool saved)> completion = nullptr);
  // Renders at full resolution and hands the PNG to Instagram Stories through the pasteboard.
  // `rendered`, when given, is that render already made. The render and the PNG are made on a
  // background queue, so the window goes on drawing; the hand-over runs on the main queue, then
  // `done` with whether it happened (not when the URL cannot be opened or no PNG can be made).
  // Main thread.
  void shareToInstagramStories(ImageRef rendered = nullptr,
                               std::function<void(bool handedOver)> done = nullptr);
  // Hands the PNG of `picture` to Instagram Stories the same way (the camera's photos).
  static void sharePictureToInstagramStories(ImageRef picture,
                                             std::function<void(bool handedOver)> done = nullptr);
  // The picture Stories gets, as PNG in Base64; empty when it cannot be encoded. Background
  // queue.
  static std::string storiesPNG(const ui::Image& picture);
  // Replaces storiesPNG for the shares that follow (null: storiesPNG again).
  static void setStoriesEncoder(std::function<std::string(const ui::Image&)> encoder);

  // The application identifier passed as "source_application" (the app-events setting).
  static void setApplicationIdentifier(std::string identifier);
  static std::string applicationIdentifier();
  static void setAnalytics(std::shared_ptr<KivEditorAnalytics> analytics);

  static inline const std::string kStoriesBackgroundImageType =
      "com.instagram.sharedSticker.backgroundImage";
  static constexpr double kStoriesPasteboardLifetime = 300;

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

  // A copy of the edit state that a render on another thread reads instead of this editor.
  std::shared_ptr<KivEditor> renderSnapshot() const;

  bool isPreviewRendering = false;
  // A stored photo's preview is still to be decoded (PreviewDecode::later).
  bool previewPending = false;
  std::shared_ptr<KivImage> originalKivImage;
  ImageRef originalImage;
  ImageRef previewImage;
  double scale = 1;
  cg::Size originalImageSize{0, 0};
  std::string selectedFilter = "NO FILTER";
  float filterIntensity = 1.0f;
  float currentFilterIntensity = 1.0f;
  std::optional<KivImageSource> originalSource;
  std::string textOverlay;
  int64_t textPosition = 0;
  std::string textStyle = "none";
  int64_t textSize = 1;
  int64_t textColorPreset = 0;  // the legacy text colour (textColor() is the layer colour)
  double textRenderPadding = 8.0;
  std::optional<cg::Rect> renderedTextRect;
  cg::TextAlignment textAlignment = cg::TextAlignment::Left;
  std::vector<TextLayerModel> textLayers;
  std::shared_ptr<LAdjustments> adjustments;
  std::optional<CroppedImage> croppedImage;
  ImageRef tempMaskImage;
  ImageRef tempVisMaskImage;
  bool tempMaskInvert = false;
  std::optional<double> textRenderScale;

 private:
  KivEditor();
  void writeEditToDocument();
  void persistRenderedImage(std::function<void(bool, ImageRef)> completion);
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
