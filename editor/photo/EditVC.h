#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Model/CropperState.h"
#include "editor/photo/EditorLayout.h"
#include "editor/photo/EditorNeighbours.h"
#include "editor/photo/EditorValueTypes.h"
#include "editor/photo/PreviewRenderQueue.h"
#include "editor/photo/StackVC.h"
#include "editor/photo/TextLayerView.h"
#include "editor/photo/TextSnapping.h"
#include "editor/photo/TextStyle.h"
#include "editor/photo/ToolPanels.h"
#include "editor/photo/presets/PresetNaming.h"
#include "editor/photo/presets/PresetVC.h"
#include "home/HomeHandoffs.h"
#include "home/SharedEditPresenting.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/PropertyValue.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/CollectionView.h"
#include "platform/uikit/GestureRecognizer.h"
#include "platform/uikit/Haptics.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/LongPressGestureRecognizer.h"
#include "platform/uikit/PinchGestureRecognizer.h"
#include "platform/uikit/RotationGestureRecognizer.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/Switch.h"
#include "platform/uikit/ViewController.h"
#include "render/photo/AllMirvokFilters.h"
#include "render/photo/KivEditor.h"
#include "render/photo/Texture.h"
#include "ui/LSlider.h"
#include "ui/MirvokButton.h"
#include "ui/ZLLabel.h"

namespace mirvok {

class KivImage;
class ShortcutMenuVC;
class ToolsVC;
class CropHandoff;
class DrawingView;
class MotionPathView;
class InlineTextEditOverlay;

// The top-bar button that opens the edit stack and shows how many edits are applied; it is
// hidden while the count is 0 or it is disabled.
class StackPillButton : public ui::Button {
 public:
  // The stack icon and the count badge in a row; the pill is as wide as they make it.
  static constexpr double kIconInset = 8, kIconSize = 14, kBadgeGap = 5, kBadgeSize = 18,
                          kBadgeInset = 5;
  static constexpr double kWidth = kIconInset + kIconSize + kBadgeGap + kBadgeSize + kBadgeInset;
  static constexpr double kHeight = 30;
  static std::shared_ptr<StackPillButton> make();
  int64_t editCount = 0;
  // Hides the pill unless it has edits and is enabled.
  void setEnabled(bool enabled);

 protected:
  StackPillButton() : ui::Button(Type::custom, {}) {}
};

// The capture date of a photo from its metadata: EXIF's original date, else TIFF's date, read
// as "yyyy:MM:dd HH:mm:ss" in the device's time zone; none without one or when it does not parse.
std::optional<fnd::Date> captureDate(const std::optional<cg::PropertyDictionary>& metadata);

// The photo editor: one screen editing one stored photo through one KivEditor. Opened from
// the "Main" storyboard scene "EditVC"; the opener sets the document fields before the view
// loads and presents it full screen.
class EditVC : public ui::ViewController,
               public ui::CollectionViewDataSource,
               public ui::CollectionViewDelegate,
               public ui::CollectionViewDragDelegate,
               public ui::CollectionViewDropDelegate,
               public StackVCHost,
               public PresetPanelHost,
               public PhotoEditorHandoff,
               public SharedEditPresenting,
               public ui::GestureRecognizerDelegate {
 public:
  using ImageRef = std::shared_ptr<const ui::Image>;
  using TextPanelMode = editor::TextPanelMode;

  static std::shared_ptr<EditVC> make();
  static void registerScene();
  static constexpr const char* kStoryboard = "Main";
  static constexpr const char* kIdentifier = "EditVC";
  ~EditVC() override;

  // Menu entries, by index of `selectedMenu`.
  enum Menu : int64_t { kivs = 0, filtersMenu = 1, tools = 2, effects = 3, textures = 4, text = 5 };

  // Set by the opener before the view loads.
  void configureFromHome(PhotoEditorInput input) override;
  void sourcePictureLoaded(ImageRef input, ImageRef orgEdits) override;
  std::shared_ptr<KivImage> kivImageItem;
  ImageRef inputImage;
  ImageRef orgEditsImage;
  std::shared_ptr<ui::ViewController> homeVC;

  // The edit and the screen's state.
  std::shared_ptr<KivEditor> kivEditor;
  std::shared_ptr<PhotoEditsHosting> photoEditsHost;
  cg::Size previewSize{0, 0};
  std::optional<fnd::Date> photoCaptureDate;
  const std::vector<std::string> menu{"Kivs", "Filters", "Tools", "Effects", "Textures", "Text"};
  int64_t selectedMenu() const { return selectedMenu_; }
  void setSelectedMenu(int64_t menu);
  std::string selectedTool;
  ui::IndexPath selectedFilterIndex{0, 0};
  float selectedfilterIntensity = 1.0f;
  float tempfilterIntensity = 0.0f;
  float intensityBeforeEdit = 1.0f;
  std::vector<LFilterCollection> filters;
  std::shared_ptr<LookThumbnailProviding> filterThumbnailManager;
  std::weak_ptr<ShortcutMenuVC> shortcutMenuVC;
  std::vector<std::string> texturesMenu{"NONE"};
  const std::vector<Texture>& activeTextures() const { return activeTextures_; }
  void setActiveTextures(std::vector<Texture> textures);
  bool previewShowsBakedText = false;
  bool didShowWhatsNew = false;
  TextPanelMode textPanelMode = TextPanelMode::overview;
  bool isTextLayerRemoveModeEnabled = false;
  std::optional<fnd::UUID> selectedTextLayerId;
  // The live text layer views over the preview, by layer id.
  std::map<fnd::UUID, std::shared_ptr<TextLayerView>> textLayerViews;

  // Outlets.
  std::weak_ptr<ZLabelLogo> titleLabel;
  std::weak_ptr<ZButtonLink> closeButton, doneButton;
  std::weak_ptr<StackPillButton> stackButton;
  std::weak_ptr<ui::Label> stackCountLabel;
  std::weak_ptr<ui::CollectionView> menuCollectionView, filterCollectionView,
      textCollectionView, textureCollectionView;
  std::weak_ptr<ui::View> presetCollectionView, toolsView, exportView, textView, textureView,
      shortcutContainerView;
  // The EDITS tab's place, over the presets panel's.
  std::weak_ptr<ui::View> editsTabView;
  std::weak_ptr<ui::ScrollView> previewScrollView;
  std::weak_ptr<ui::ImageView> previewImageView;
  std::weak_ptr<ui::View> intensityView;
  std::weak_ptr<LSlider> intensitySlider;
  std::weak_ptr<ZLabelSubHeader> intensityLabel, intensityValueLabel;
  std::weak_ptr<ZButtonLink> filterFavoBtn, intensityCloseBtn, intensityDoneBtn;
  std::weak_ptr<ZButtonLink> textureRotaionBtn;
  std::weak_ptr<LSlider> textureSlider;
  std::shared_ptr<ui::View> textOverlayContainer = ui::View::make();
  std::shared_ptr<ui::Label> emptyTextLabel;
  std::shared_ptr<ZLabelSubHeader> editHintLabel;

  // The tool strip and its panels (EditVC+Tools.cpp).
  std::weak_ptr<ToolsVC> toolsVC;
  editor::ToolPanelOutlets toolPanels;
  editor::ToolStartValues startValues;
  std::string selectedHSLColor = "red";
  std::optional<CropperState> currentCropState;
  // The path drawing of the motion tool's path mode over the preview; made when first needed.
  std::shared_ptr<MotionPathView> motionPathView;
  // Shows the panel of `selectedTool`; "Adjust" presents the cropper.
  void openToolPanel();
  // Band 0 … 7, red first: its button marked, its values in the three sliders.
  void selectHSLColor(int64_t band);

  // The open panels' actions (EditVC+Panels.cpp); each reads its panel's control.
  // The height constant of the panel area: collapsed, one row of controls, or HSL.
  double panelConstraint = editor::kCollapsedPanelConstant;
  void collapseToolPanelArea();
  void basicSliderDrag();
  void basicSliderDoubleTap();
  void basicToolClose();
  void basicToolDone();
  void basicToolDetails();
  static bool toolHasDetails(const std::string& tool);
  void twoToolSlider1();
  void twoToolSlide2();
  void twoToolSlider1DoubleTap();
  void twoToolSlider2DoubleTap();
  void twoToolClose();
  void twoToolDone();
  void grainSliderDrag();
  void grainDoubleTap();
  void grainSizeChanged();
  void grainColorChanged();
  void grainCloseTap();
  void grainDoneTap();
  void textureChanged();
  void textureSliderDrag();
  void textureSliderDoubleTap();
  void rotateTexture();
  void cropFromTextures();
  void textureCloseTap();
  void textureDoneTap();
  void colorToneChanged();
  void colorToneSliderDrag();
  void colorToneSliderDoubleTap();
  void colorToneCloseTap();
  void colorToneDoneTap();
  void hslHueDrag();
  void hslSaturationDrag();
  void hslLightnessDrag();
  void hslHueDoubleTap();
  void hslSaturationDoubleTap();
  void hslLightnessDoubleTap();
  void closeHSLTap();
  void doneHSLTap();
  void intensityDoubleTap();
  void favoriteTap();
  // The motion tool's mask and modes (EditVC+Mask.cpp).
  void twoSliderMaskBtnTap();
  void maskBrushBtn();
  void maskBrushSizeBtn();
  void maskInvertBtn();
  void maskDone();
  void maskDelete();
  void updateMaskButtonTitle();
  void configureMotionModes();
  void hideMotionModes();
  void applyMotionMode();
  void motionModeTapped();
  void showMotionPathView();
  void motionPathDrawn(const std::vector<cg::Point>& path);
  void updateMotionPathInteraction();
  void updatePreviewGestures();
  // The overlay the mask is painted on (tag 1333 in the preview), if shown.
  std::shared_ptr<DrawingView> maskOverlay() const;
  // Compare, crop and segues (EditVC+Compare.cpp).
  std::shared_ptr<ui::GestureRecognizer> longpress;
  ImageRef rendedTemp;
  void longpressPreviewImageView(ui::GestureRecognizer::State state);
  // The pinch magnifier of the preview. It works in the Text row, where the preview's own zoom
  // holds still for the layers' gestures: a pinch beside the layers looks closer until it ends.
  // Elsewhere a pinch zooms the preview's scroll view and the zoom stays.
  std::shared_ptr<ui::PinchGestureRecognizer> magnifierPinch;
  void handlePinch(ui::PinchGestureRecognizer& pinch);
  void cropperConfirmed(ui::ViewController& cropper, const std::optional<CropperState>& state);
  // Closes the cropper; the crop stays as it was.
  void cropperCancelled(ui::ViewController& cropper);
  void prepareForSegue(const Segue& segue) override;
  // Close and done (EditVC+Save.cpp).
  static constexpr double kSaveSheetHeight = 360, kShareSheetHeight = 508,
                          kSharedEditSheetHeight = 478;
  static constexpr double kSharedEditRetry = 0.5;  // seconds, while an export runs
  void closeButtonTap();
  // Close's question: Save saves and closes, Don't save closes, Cancel stays. `answered` gets
  // whether the editor closed (false for Cancel and for a save that failed).
  std::shared_ptr<ui::AlertController> makeCloseAlert(
      std::function<void(bool closed)> answered = {});
  // The session ends: the edit is saved as Save saves it, without asking; `done` runs after.
  void saveWithoutAsking(std::function<void()> done);
  void doneButtonTap();
  void presentPhotoAccessAlert();
  Role sharedEditRole() const override { return Role::photoEditor; }
  void presentSharedEdit(const SharedEditParameters& parameters) override;

  // Where a stored photo's preview is decoded once the editor shows; tests hold it to see
  // the editor before its picture.
  static const std::shared_ptr<fnd::DispatchQueue>& previewDecodeQueue();

  // Preview rendering: one entry; none for include-text lets the menu decide.
  void renderPreview(std::optional<bool> includeText, bool animated);
  void updateTextLayerViewsVisibility();
  void layoutOverlays();
  void centerPreviewImage(ui::ScrollView& scrollView);
  // What renders a request: the default renders the snapshot's preview. Tests swap it.
  using PreviewRenderer = std::function<ImageRef(KivEditor& snapshot, bool includeText)>;
  void setPreviewRenderer(PreviewRenderer renderer) { previewRenderer_ = std::move(renderer); }
  // What rewraps a layer's text to a width: the editor's reflow by default. Tests swap it.
  using TextReflow = std::function<std::string(const std::string& text, const TextLayerModel& layer,
                                               double fontSize, double scale, double maxWidth)>;
  void setTextReflow(TextReflow reflow) { textReflow_ = std::move(reflow); }
  const std::shared_ptr<PreviewRenderQueue>& renderQueue() const { return renderQueue_; }
  // The background renders of look thumbnails the cache did not have.
  const std::shared_ptr<fnd::OperationQueue>& thumbnailQueue() const { return thumbnailQueue_; }
  // The responsive constants layout reads.
  const editor::TopBarMetrics& topBarMetrics() const { return topBar_; }
  double textSettingsGap() const { return textSettingsGap_; }
  double grainColorWidth() const { return grainColorWidth_; }

  // Look strip and stack button.
  void syncFilterSelection();
  void scrollToSelectedFilter();
  void configureStackButton();
  void updateStackButton();
  void stackTap();

  // Menu rows.
  void showKivsPanel();
  void showFiltersPanel();
  void showBasicTools();
  void effectsTap();
  void showTextureTools();
  void showTextPanel();
  void showToolStrip(const std::string& notificationName);
  void scrollFiltersToStart(bool animated);

  // Text layers (EditVC+Text.cpp, EditVC+TextGestures.cpp): the panel's modes and controls,
  // the live views over the preview, their gestures and snapping, list operations and editing.
  std::vector<TextStyle> textStyles;
  std::optional<TextLayerModel> textEditSessionSnapshot;
  cg::Point textOverviewContentOffset;
  std::set<fnd::UUID> lockedTextLayerIds;
  std::shared_ptr<ui::LongPressGestureRecognizer> textLayerCollectionLongPressGesture;
  std::optional<fnd::UUID> activeTextWidthReflowLayerId;
  std::optional<TextLayerView::WidthHandle> activeTextWidthReflowHandle;
  std::optional<std::string> activeTextWidthReflowOriginalText;
  double activeTextWidthReflowStartWidth = 0;
  cg::Point activeTextWidthReflowAnchorPos;
  int64_t activeTextWidthReflowLineCount = 0;
  std::optional<fnd::UUID> activeHandleResizeLayerId;
  double activeHandleResizeStartScale = 1;
  double activeHandleResizeStartDistance = 1;
  cg::Point activeHandleResizeAnchorPos;
  cg::Size activeHandleResizeStartBounds;
  double activeHandleResizeStartRotation = 0;
  editor::XSnapState xSnap;
  editor::YSnapState ySnap;
  editor::RotationSnapState rotationSnap;
  ui::SelectionFeedbackGenerator textSnapFeedbackGenerator;
  std::shared_ptr<ui::View> verticalLeftGuideView, verticalCenterGuideView, verticalRightGuideView,
      horizontalTopGuideView, horizontalCenterGuideView, horizontalBottomGuideView;
  std::map<editor::XGuide, std::shared_ptr<ui::View>> dynamicXGuideViews;
  std::map<editor::YGuide, std::shared_ptr<ui::View>> dynamicYGuideViews;
  std::weak_ptr<InlineTextEditOverlay> activeTextEditOverlay;
  // The layer "+ ADD TEXT" made, until its text is first saved in place or it is deselected:
  // cancelling its in-place editor removes it.
  std::optional<fnd::UUID> unsavedNewTextLayerId;
  // The text panel's items.
  std::weak_ptr<ZLabelHeader2> textToolTitle;
  std::weak_ptr<ZButtonLink> textCloseBtn, textDoneBtn;
  std::weak_ptr<ui::View> addTextBgView;
  std::weak_ptr<ZButtonCTA> addTextLayerBtn, editTextLayerBtn;
  std::weak_ptr<ZLabelSubHeader> textPositionTitle, textSizeTitle, textRotationTitle,
      textAlignTitle, textDateTitle;
  std::weak_ptr<ZButtonLink> textPositionBtn, textSizeBtn, textRotationBtn, textAlignBtn;
  std::weak_ptr<ui::Switch> textDateSwitch;
  std::weak_ptr<ui::View> whiteTextColorPick, blackTextColorPick, themeTextColorPick,
      customTextColorPick;
  std::map<editor::TextColorSwatch, std::shared_ptr<ui::View>> textColorRingViews;
  std::shared_ptr<ui::ImageView> customTextColorWheelImageView;
  std::shared_ptr<ui::ColorWell> customTextColorWell;
  bool isProgrammaticCustomTextColorWellUpdate = false;

  std::optional<size_t> selectedTextLayerIndex() const;
  void selectTextLayer(const std::optional<fnd::UUID>& id);
  void setTextPanelMode(TextPanelMode mode);
  void updateTextPanelControls();
  void updateTextToolTitle();
  void updateTextLayerRemoveMode();
  void selectCurrentTextStyle(bool animated);
  void beginTextEditSession(const fnd::UUID& id);
  void restoreTextEditSession();
  void clearTextWidthReflow();
  void restoreTextWidthReflowText();
  // The editor's base text size on screen and the screen scale; none without a canvas or image.
  std::optional<std::pair<double, double>> textRenderMetrics() const;
  void textCloseTap();
  void textDoneTap();
  void textToolTitleTap();
  void updateTextControls();
  void updateTextPanelButtonTitles(const TextLayerModel& layer);
  int64_t textLayerFontSize(const TextLayerModel& layer) const;
  void updateTextColorSwatches(const TextLayerModel* layer);
  void applyTextPositionPreset(bool advance);
  void applyTextSizePreset(bool advance);
  void applyTextAlignment(bool forward);
  void textPositionBtnTap();
  void textSizeBtnTap();
  void textAlignBtnTap();
  void textRotatetBtnTap();
  void addTextLayerBtnTap();
  void editTextLayerBtnTap();
  void handleTextColorSwatchTap(editor::TextColorSwatch swatch);
  void beginCustomTextColor();
  void customTextColorWellChanged();
  void applyCustomTextColor(const ui::Color& color);
  void syncTextLayerViews();
  void removeTextLayer(const fnd::UUID& id);
  void duplicateTextLayer(const fnd::UUID& id);
  void toggleTextLayerLock(const fnd::UUID& id);
  void removeAllTextLayers(bool render);
  void removeAllTextLayerViews();
  void renumberTextLayerZIndices();
  void moveTextLayer(int64_t from, int64_t to);
  void confirmDeleteTextLayer(const TextLayerView& view);
  void duplicateTextLayerFromView(const TextLayerView& view);
  void handleTextCollectionTap(ui::GestureRecognizer& tap);
  void handleTextLayerLongPress(ui::LongPressGestureRecognizer& press);
  void handleTextLayerTap(ui::GestureRecognizer& tap);
  void handleTextLayerEditDoubleTap(ui::GestureRecognizer& tap);
  void handleTextOverlayBackgroundTap(ui::GestureRecognizer& tap);
  void handleTextLayerPan(ui::PanGestureRecognizer& pan);
  void handleTextLayerPinch(ui::PinchGestureRecognizer& pinch);
  void handleTextLayerRotate(ui::RotationGestureRecognizer& rotation);
  void handleResizeHandlePan(ui::PanGestureRecognizer& pan, TextLayerView::ResizeHandle handle,
                             TextLayerView& view);
  void handleWidthHandlePan(ui::PanGestureRecognizer& pan, TextLayerView::WidthHandle handle,
                            TextLayerView& view);
  void showXGuide(const std::optional<editor::XGuide>& guide, bool animated);
  void showYGuide(const std::optional<editor::YGuide>& guide, bool animated);
  void showRotationGuide(editor::RotationSnapTarget target, bool animated);
  void resetTextSnapState();
  void removeDynamicGuideViews();
  // No layer guides and no snap left from the last drag or turn.
  void clearSnapGuides();
  void layoutStaticGuides();
  void bringGuidesToFront();
  void beginInlineTextEdit();
  // Whether `text` is still some style's own text (a placeholder the user has not typed over).
  bool isStyleDefaultText(const std::string& text) const;
  void applyInlineTextAlignment(ui::TextAlignment alignment);
  void saveInlineEditedText(const std::string& text, double maxWidth);
  // The in-place editor closed without saving: a new layer goes, another is as it was.
  void cancelInlineTextEdit(const TextLayerModel& before, bool newLayer);
  void textSwitchChanged(bool on);
  // Recogniser delegate: a layer's own gestures never start on its handles or buttons.
  bool shouldReceive(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;
  bool shouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override {
    return true;
  }

  // Look intensity panel.
  void intensityDrag(float value);
  void intensityCloseTap();
  void intensityDoneTap();
  // Done: the export sheet.
  void presentSaveScreen();

  void didReceiveMemoryWarning();

  // Collection views.
  int64_t numberOfSections(ui::CollectionView&) override;
  int64_t numberOfItems(ui::CollectionView&, int64_t section) override;
  std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView&,
                                                      const ui::IndexPath&) override;
  std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElement(
      ui::CollectionView&, const std::string& kind, const ui::IndexPath&) override;
  void didSelectItem(ui::CollectionView&, const ui::IndexPath&) override;
  bool canMoveItem(ui::CollectionView&, const ui::IndexPath&) override;
  void moveItem(ui::CollectionView&, const ui::IndexPath& from, const ui::IndexPath& to) override;
  std::optional<cg::Size> sizeForItem(ui::CollectionView&, const ui::IndexPath&) override;
  std::optional<ui::EdgeInsets> insetForSection(ui::CollectionView&, int64_t) override;
  std::optional<double> minimumLineSpacing(ui::CollectionView&, int64_t) override;
  std::optional<cg::Size> referenceSizeForHeader(ui::CollectionView&, int64_t) override;
  void scrollViewDidScroll(ui::ScrollView&) override;
  std::shared_ptr<ui::View> viewForZooming(ui::ScrollView&) override;
  void scrollViewDidZoom(ui::ScrollView&) override;
  // Text layers are dragged only in the list's overview with remove mode on.
  bool allowsTextLayerDrag(const ui::CollectionView& collectionView) const;
  std::vector<ui::DragItem> itemsForBeginning(ui::CollectionView&, const ui::IndexPath&) override;
  ui::DropProposal dropSessionDidUpdate(ui::CollectionView&,
                                        const std::optional<ui::IndexPath>&) override;
  void performDrop(ui::CollectionView&, ui::DropCoordinator&) override;
  bool canHandleDrop(ui::CollectionView& view) override { return allowsTextLayerDrag(view); }

  // The edit stack sheet's host.
  std::vector<StackEdits> stackEdits() override;
  void removeAllEdits() override;
  void removeEdit(int64_t index, const StackEdits& edit) override;
  bool openTool(int64_t index, const StackEdits& edit) override;
  bool canSaveAsPreset() const override { return true; }
  bool canShareEdit() const override { return true; }
  void saveEditAsPreset(ui::ViewController& from) override;
  void shareEdit(ui::ViewController& from) override;

  // The saved-edits panel and what it asks of the editor.
  std::weak_ptr<PresetVC> presetVC;
  std::weak_ptr<ui::View> feedbackPopupView;
  std::weak_ptr<ZLabelSubHeader> feedbackPopupTitle;
  uint64_t feedbackPopupShows = 0;  // a popup's fade ends only the popup shown last
  std::shared_ptr<KivEditor> panelEditor() const override { return kivEditor; }
  std::shared_ptr<KivImage> panelImageItem() const override;
  void applyLightweightPreset(const LightweightPreset& preset,
                              std::function<void(bool)> completion) override;
  void showFeedbackPopup(const std::string& text) override;
  ui::ViewController& panelPresenter() override;
  void presentSavePresetAlert(ui::ViewController& presenter);
  void presentShareEdit();

 protected:
  EditVC();
  void loadView() override;
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewDidLayoutSubviews() override;

 private:
  std::shared_ptr<EditVC> self() { return std::static_pointer_cast<EditVC>(shared_from_this()); }
  void selectedMenuDidChange(int64_t previous);
  void leaveRemoveMode();
  void applyPanelVisibility(int64_t row);
  void showRenderedPreview(const PreviewRequest& request, ImageRef image);
  // The editor's preview decode on previewDecodeQueue, and its result back on the main queue.
  void decodePreviewOffMain();
  void previewDecoded(ImageRef preview);
  void layoutScene();
  void configureMenuCell(ui::CollectionViewCell& cell, int64_t row);
  void configureLookCell(ui::CollectionViewCell& cell, const ui::IndexPath& ip, bool selected);
  void loadFilterThumbnail(const ui::IndexPath& ip);
  void didSelectMenuItem(ui::CollectionView& menuView, const ui::IndexPath& ip);
  void didSelectLook(ui::CollectionView& strip, const ui::IndexPath& ip);
  void didSelectTexture(const ui::IndexPath& ip);
  void setFavouriteButton();
  void postHighlightedSection(ui::ScrollView& scrollView);
  void switchMenu(int64_t menu);
  int64_t currentTextureId() const;
  void installToolStrip();
  void presentCropper();
  void embedPresetsPanel();
  void layoutFeedbackPopup();
  void clearAppliedPresetMarks();
  void clearMaskOverlay();
  void savePresetFromStack(ui::ViewController& presenter, const PresetName& name, int64_t counter);
  // Panels (EditVC+Panels.cpp, EditVC+Mask.cpp, EditVC+Compare.cpp, EditVC+Save.cpp).
  void installPanelActions();
  // Escape runs `action` while `button` shows: a panel's Cancel, or the editor's Close.
  void escapeRuns(const std::weak_ptr<ZButtonLink>& button, void (EditVC::*action)());
  void installCompareGesture();
  void installMagnifierGesture();
  void installSegues();
  void leaveToolPanel(const std::weak_ptr<ui::View>& panel);
  void confirmToolPanel(const std::weak_ptr<ui::View>& panel, bool collapse);
  void cancelToolPanel(const std::weak_ptr<ui::View>& panel, bool collapse);
  // Animates the panel area to `constant`, or collapses it.
  void animatePanelConstraint(std::optional<double> constant);
  void showBasicValue(float value);
  void twoSliderChanged(int slider);
  void twoSliderDoubleTap(int slider);
  void showTwoSliderValue(int slider);
  float* selectedHSLField(int component);
  void hslComponentDrag(int component);
  void hslComponentReset(int component);
  std::shared_ptr<DrawingView> makeMaskOverlay();
  std::shared_ptr<DrawingView> editableMask();
  void stopMaskPainting();
  void restoreMaskOnCancel();
  void saveAndClose(std::function<void(bool closed)> answered);
  void presentPendingSharedEdit();
  // The text panel's items, built with the screen, wired and laid out (EditVC+Text.cpp).
  void buildTextPanel(ui::View& panel);
  void configureTextPanel();
  void layoutTextPanel(double width);
  void configureTextColorSwatches();
  void layoutTextColorSwatches();
  std::shared_ptr<ui::CollectionViewCell> textListCell(ui::CollectionView& view,
                                                      const ui::IndexPath& ip);
  void didSelectTextListItem(ui::CollectionView& view, const ui::IndexPath& ip);
  void writeSelectedTextLayer(const TextLayerModel& layer);
  // Changes the selected layer, writes it back and retitles the panel; false without one.
  bool changeSelectedTextLayer(const std::function<void(TextLayerModel&)>& change);
  void refreshAfterTextChange(bool stackButton);
  void applyTextPanelChange(void (EditVC::*operation)(bool));
  void presentTextLayerLimitAlert();
  std::shared_ptr<ui::View> guideView(const editor::XGuide& guide);
  std::shared_ptr<ui::View> guideView(const editor::YGuide& guide);
  // Forgets the corner-handle resize in progress.
  void resetHandleResize();
  void endTextGestureState();
  std::string reflowLayerText(const std::string& text, const TextLayerModel& layer, double fontSize,
                              double scale, double maxWidth) const;

  int64_t selectedMenu_ = 0;
  std::vector<Texture> activeTextures_{Texture{0, "NONE", "", "", false}};
  std::shared_ptr<PreviewRenderQueue> renderQueue_;
  std::shared_ptr<fnd::OperationQueue> thumbnailQueue_ = fnd::OperationQueue::make();
  PreviewRenderer previewRenderer_;
  TextReflow textReflow_;
  editor::TopBarMetrics topBar_;
  double textSettingsGap_ = 0;
  double grainColorWidth_ = 150;
  fnd::ObserverToken memoryWarningObserver_;
  std::shared_ptr<CropHandoff> cropHandoff_;
  uint64_t compareGeneration_ = 0;  // one per press: a late compare step of an ended press is dropped
  bool comparing_ = false;
  bool compareCancelledRender_ = false;
  std::optional<std::string> pendingSegueSender_;
  std::optional<SharedEditParameters> pendingSharedEdit_;
};

// Registers the editor's scenes of the "Main" storyboard: "EditVC" and its "StackVC".
void registerPhotoEditorScenes();

}  // namespace mirvok
