/*
 * Builds the photo editor's screen, lays it out and keeps its preview in step with the edit.
 * loadView creates the views, and viewDidLoad then creates the edit model and the render queue,
 * wires the controls and asks for the first picture, waiting for an off-main decode when the
 * preview is still pending. renderPreview hands a snapshot of the edit to the queue, and
 * showRenderedPreview puts the result on screen unless the menu has changed in a way that makes it
 * stale. The selected menu is shared state: it decides whether text is drawn into the picture or
 * shown as live layer views, and how tall the bottom area is.
 */
#include "editor/photo/EditVC.h"

#include "home/HomeVC.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Model/KivImage.h"
#include "editor/photo/DrawingView.h"
#include "editor/photo/EditorCells.h"
#include "editor/photo/MotionPathView.h"
#include "editor/photo/ShortcutMenuVC.h"
#include "editor/photo/EditorViews.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/uikit/ApplicationNotifications.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Window.h"
#include "render/photo/ImageUtilities.h"
#include "render/photo/RenderContext.h"
#include "render/photo/RenderGate.h"
#include "render/photo/TextureManager.h"
#include "render/photo/TextCharacters.h"
#include "ui/KitCells.h"
#include "ui/ScrollEdgeFadeController.h"

namespace mirvok {
namespace {

using editor::place;

// Heights are in points. layoutScene stacks upwards from the menu row, so a change to the menu or
// panel height also changes the room left for the preview.
constexpr double kMenuHeight = 60;
constexpr double kPanelHeight = 150;
constexpr double kShortcutHeight = 24;
constexpr double kLookStripHeight = 96;
constexpr double kTextureStripHeight = 48;
constexpr double kHintGap = 6;
constexpr double kHintHeight = 14;
constexpr double kTopButtonWidth = 64, kTopButtonHeight = 40;
constexpr double kPreviewFade = 0.3;
constexpr double kPanelMargin = 16;

// The tag tells the strips apart: viewDidLoad gives them all the same data source and delegate.
std::shared_ptr<ui::CollectionView> makeStrip(int64_t tag, const std::string& id) {
  auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
  layout->scrollDirection = ui::CollectionViewFlowLayout::ScrollDirection::horizontal;
  layout->minimumInteritemSpacing = 0;
  auto view = ui::CollectionView::make({}, layout);
  view->setTag(tag);
  view->setAccessibilityIdentifier(id);
  view->showsHorizontalScrollIndicator = false;
  view->setBackgroundColor(ui::Color::clear());
  return view;
}

}  // namespace

std::shared_ptr<StackPillButton> StackPillButton::make() {
  return std::shared_ptr<StackPillButton>(new StackPillButton());
}

// The pill is hidden, not just dimmed, when it is disabled or there are no edits to count.
// Enabling it with an editCount of 0 therefore still leaves it hidden.
void StackPillButton::setEnabled(bool enabled) {
  ui::Button::setEnabled(enabled);
  setHidden(editCount == 0 || !isEnabled());
}

// Looks for the Exif original date first and falls back to the TIFF date. Missing metadata, or no
// text under either key, gives no date.
std::optional<fnd::Date> captureDate(const std::optional<cg::PropertyDictionary>& metadata) {
  if (!metadata) return std::nullopt;
  const cg::PropertyDictionary* exif = cg::dictionaryValue(*metadata, cg::kImagePropertyExifDictionary);
  const cg::PropertyDictionary* tiff = cg::dictionaryValue(*metadata, cg::kImagePropertyTIFFDictionary);
  const std::string* text = nullptr;
  if (exif) {
    auto it = exif->find(cg::kImagePropertyExifDateTimeOriginal);
    // A value that is not text leaves the pointer null, so the TIFF lookup below still gets its
    // turn.
    if (it != exif->end()) text = it->second.string();
  }
  if (!text && tiff) {
    auto it = tiff->find(cg::kImagePropertyTIFFDateTime);
    if (it != tiff->end()) text = it->second.string();
  }
  if (!text) return std::nullopt;
  // Exif and TIFF write the date part with colons too, as in "2021:06:30 18:05:00", so an ISO
  // pattern would not match.
  return fnd::DateFormatter("yyyy:MM:dd HH:mm:ss").date(*text);
}

std::shared_ptr<EditVC> EditVC::make() {
  auto vc = std::shared_ptr<EditVC>(new EditVC());
  vc->storyboardIdentifier = kIdentifier;
  vc->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
  vc->prefersStatusBarHidden = true;
  return vc;
}

void EditVC::registerScene() {
  ui::Storyboard::registerScene(kStoryboard, kIdentifier, [] { return make(); });
}

// A null item or input picture keeps the placeholder set by the constructor, so neither member
// becomes null here. The other two are overwritten even when they arrive empty.
void EditVC::configureFromHome(PhotoEditorInput input) {
  if (input.kivImageItem) kivImageItem = std::move(input.kivImageItem);
  if (input.inputImage) inputImage = std::move(input.inputImage);
  orgEditsImage = std::move(input.orgEditsImage);
  homeVC = std::move(input.homeVC);
}

// Before viewDidLoad there is no kivEditor, so the picture is only stored and viewDidLoad adopts
// it. Afterwards it has to be passed on to the running edit here.
void EditVC::sourcePictureLoaded(ImageRef input, ImageRef orgEdits) {
  inputImage = std::move(input);
  orgEditsImage = std::move(orgEdits);
  if (kivEditor) kivEditor->adoptOriginal(inputImage);  // one decoded copy, not two
}

void registerPhotoEditorScenes() {
  EditVC::registerScene();
  StackVC::registerScene();
  PresetVC::registerScene();
}

EditVC::EditVC()
    : filters(currentFilterSections()),
      filterThumbnailManager(LookThumbnailProviding::shared()),
      previewRenderer_([](KivEditor& snapshot, bool includeText) {
        return snapshot.renderPreviewImage(includeText);
      }) {
  // Placeholders keep the item and the picture non-null until configureFromHome replaces them. The
  // picture is 0 by 0, which showRenderedPreview detects by its pixel width and does not show.
  kivImageItem = KivImage::make(nullptr);
  thumbnailQueue_->setQualityOfService(fnd::QoS::background);
  inputImage = ui::Image::make(0, 0, {}, 1);
}

// The thumbnail manager is shared and outlives this editor, so its cache and pending renders are
// dropped explicitly. The render queue is null if the view was never loaded.
EditVC::~EditVC() {
  filterThumbnailManager->clearCache();
  filterThumbnailManager->cancelRenders();
  if (renderQueue_) renderQueue_->cancelAll();
  thumbnailQueue_->cancelAllOperations();
}

// The textures are preloaded by asset name as soon as the list is set, ahead of the renders that
// will need them.
void EditVC::setActiveTextures(std::vector<Texture> textures) {
  activeTextures_ = std::move(textures);
  std::vector<std::string> names;
  for (const auto& t : activeTextures_) names.push_back(t.assetName);
  TextureManager::shared().preload(names);
}

// The scene as its storyboard lays it out: top bar, zoomable preview, the bottom panels and
// the menu row. Frames are set by layoutScene.
void EditVC::loadView() {
  auto root = ui::View::make(ui::Screen::main().bounds);
  root->setBackgroundColor(ui::Color::named("ColorBackground"));

  auto scroll = place(*root, ui::ScrollView::make(), "previewScrollView");
  previewScrollView = scroll;
  auto image = place(*scroll, ui::ImageView::make(), "previewImageView");
  // With aspect fit the picture may fill only part of its view, which is why layoutOverlays places
  // text and guides by the displayed rectangle and not by the view's bounds.
  image->setContentMode(ui::ContentMode::scaleAspectFit);
  previewImageView = image;

  auto title = place(*root, ZLLabel::make<ZLabelLogo>(), "editorTitle");
  title->setText("MIRVOK");
  title->setTextAlignment(ui::TextAlignment::center);
  titleLabel = title;
  auto close = place(*root, MirvokButton::make<ZButtonLink>(), "editorCloseButton");
  close->setTitle(std::string("Close"));
  closeButton = close;
  auto done = place(*root, MirvokButton::make<ZButtonLink>(), "editorDoneButton");
  done->setTitle(std::string("Done"));
  doneButton = done;
  auto pill = place(*root, StackPillButton::make(), "stackButton");
  stackButton = pill;

  auto presets = place(*root, ui::View::make(), "presetCollectionView");
  presetCollectionView = presets;
  editsTabView = place(*root, ui::View::make(), "editsTabView");
  auto shortcut = place(*root, ui::View::make(), "shortcutContainer");
  shortcutContainerView = shortcut;
  auto looks = place(*root, makeStrip(editor::kLookStripTag, "filterCollectionView"));
  looks->registerCell(FilterCVCell::kReuseIdentifier, [] { return FilterCVCell::make(); });
  filterCollectionView = looks;
  auto toolsContainer = place(*root, ui::View::make(), "toolsView");
  toolsView = toolsContainer;
  auto textPanel = place(*root, ui::View::make(), "textView");
  textView = textPanel;
  auto textList = place(*textPanel, makeStrip(editor::kTextListTag, "textCollectionView"));
  textCollectionView = textList;
  buildTextPanel(*textPanel);
  auto texturePanel = place(*root, ui::View::make(), "textureView");
  // Starts hidden and is shown by openToolPanel when a texture tool is chosen.
  texturePanel->setHidden(true);
  textureView = texturePanel;
  auto textureStrip = place(*texturePanel, makeStrip(editor::kTextureTag, "textureCollectionView"));
  textureStrip->registerCell("textureCell", [] { return TextureCVCell::make(); });
  textureCollectionView = textureStrip;
  auto rotation = place(*texturePanel, MirvokButton::make<ZButtonLink>(), "textureRotationButton");
  textureRotaionBtn = rotation;
  auto textureAmount = place(*texturePanel, LSlider::make(), "textureSlider");
  textureSlider = textureAmount;
  editor::buildToolPanels(*root, *texturePanel, toolPanels);
  auto exportArea = place(*root, ui::View::make(), "exportView");
  exportView = exportArea;

  // This panel gets the same frame as the tool and text panels and has an opaque background, so
  // what lies under it does not show through.
  auto intensity = place(*root, ui::View::make(), "intensityView");
  intensity->setBackgroundColor(ui::Color::named("ColorBackground"));
  intensityView = intensity;
  auto slider = place(*intensity, LSlider::make(), "intensitySlider");
  // The slider works in fractions from 0 to 1, and intensityDrag receives that raw value.
  slider->setMinimumValue(0);
  slider->setMaximumValue(1);
  intensitySlider = slider;
  intensityLabel = place(*intensity, ZLLabel::make<ZLabelSubHeader>(), "intensityLabel");
  intensityValueLabel = place(*intensity, ZLLabel::make<ZLabelSubHeader>(), "intensityValueLabel");
  auto favourite = place(*intensity, MirvokButton::make<ZButtonLink>(), "filterFavoriteButton");
  filterFavoBtn = favourite;
  auto intensityClose = place(*intensity, MirvokButton::make<ZButtonLink>(), "intensityCloseButton");
  intensityClose->setTitle(std::string("Cancel"));
  intensityCloseBtn = intensityClose;
  auto intensityDone = place(*intensity, MirvokButton::make<ZButtonLink>(), "intensityDoneButton");
  intensityDone->setTitle(std::string("Done"));
  intensityDoneBtn = intensityDone;

  auto menuRow = place(*root, makeStrip(editor::kMenuTag, "menuCollectionView"));
  menuRow->registerCell("menuCell", [] { return MenuCVCell::make(); });
  menuRow->registerCell("menuKivCell", [] { return MenuKivCVCell::make(); });
  menuCollectionView = menuRow;

  // The view must be set before the layout call: layoutScene starts from viewIfLoaded and returns
  // without doing anything when there is no view. viewDidLoad then relies on the preview frame
  // computed here.
  setView(root);
  layoutScene();
}

// The order matters throughout: the render queue and kivEditor come first because menu selection,
// panel setup and rendering use them, and the first render is requested last, once the controls
// and overlays exist.
void EditVC::viewDidLoad() {
  auto scroll = previewScrollView.lock();
  auto image = previewImageView.lock();
  auto looks = filterCollectionView.lock();
  auto menuRow = menuCollectionView.lock();
  auto textList = textCollectionView.lock();
  auto textureStrip = textureCollectionView.lock();
  auto self = this->self();
  std::weak_ptr<EditVC> weak = self;

  // The queue's callback holds the editor weakly, so a render that finishes after the editor is
  // gone is dropped. Until the queue exists, renderPreview returns at once.
  renderQueue_ = PreviewRenderQueue::make([weak](const PreviewRequest& request, ImageRef picture) {
    if (auto s = weak.lock()) s->showRenderedPreview(request, std::move(picture));
  });

  const cg::Rect imageFrame = image->frame();
  // Three pixels are asked for per point of the preview frame: a frame 390 points wide gives a
  // width of 1170. The frame comes from the layout done in loadView.
  previewSize = {imageFrame.width() * 3, imageFrame.height() * 3};
  kivEditor =
      KivEditor::make(kivImageItem, false, false, previewSize, KivEditor::PreviewDecode::later);
  kivEditor->adoptOriginal(inputImage);
  photoCaptureDate = captureDate(kivImageItem->metadata());
  setupDrawingView(*kivEditor, *image);
  // Before anything lays the look strip out: a cell configured without a thumbnail renders its
  // own from the base picture, and without one it would stay empty.
  filterThumbnailManager->setSections(filters);
  filterThumbnailManager->setBaseImage(kivEditor->previewImage);
  // With the decode still pending there is no base to warm up from, so previewDecoded starts the
  // warm-up instead.
  if (!kivEditor->previewPending)
    filterThumbnailManager->startWarmUp(kivImageItem, kivEditor->selectedFilter);

  looks->registerSupplementaryView(ui::CollectionView::elementKindSectionHeader, "header",
                                   [] { return FilterSectionHeaderView::make(); });
  for (const auto& strip : {menuRow, textList, textureStrip})
    strip->registerSupplementaryView(ui::CollectionView::elementKindSectionHeader, "header",
                                     [] { return ui::CollectionReusableView::make(); });
  installHorizontalEdgeFade(*menuRow, kEdgeFadeLength);
  installHorizontalEdgeFade(*textureStrip, kEdgeFadeLength);

  textList->registerCell(TextLayerOverviewCell::kReuseIdentifier,
                         [] { return TextLayerOverviewCell::make(); });
  // In UIKit a zero estimated size turns off self-sizing, so the item sizes come from the delegate
  // or the layout.
  if (auto flow = std::dynamic_pointer_cast<ui::CollectionViewFlowLayout>(
          textList->collectionViewLayout()))
    flow->estimatedItemSize = {0, 0};
  textList->setDragDelegate(std::weak_ptr<ui::CollectionViewDragDelegate>(self));
  textList->setDropDelegate(std::weak_ptr<ui::CollectionViewDropDelegate>(self));
  // Delegates are attached after the cells and headers are registered, since a strip that asks for
  // an unregistered identifier cannot be given a cell.
  for (const auto& strip : {menuRow, looks, textList, textureStrip}) {
    strip->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    strip->setDelegate(self);
  }

  scroll->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(self));
  scroll->setMinimumZoomScale(1);
  // Above a scale of 1 the scroll view controls the image frame, and layoutScene then leaves that
  // frame alone.
  scroll->setMaximumZoomScale(3);
  scroll->bouncesZoom = false;
  scroll->showsHorizontalScrollIndicator = false;
  scroll->showsVerticalScrollIndicator = false;

  // The overlay container is a child of the image view, so text layers and guides zoom and scroll
  // with the picture. Image views ignore touches by default in UIKit, so interaction has to be
  // switched on for the layers to receive any.
  textOverlayContainer->setUserInteractionEnabled(true);
  textOverlayContainer->setBackgroundColor(ui::Color::clear());
  textOverlayContainer->setClipsToBounds(true);
  image->setUserInteractionEnabled(true);
  image->addSubview(textOverlayContainer);

  emptyTextLabel = ui::Label::make();
  emptyTextLabel->setText("NO TEXT LAYERS ADDED");
  emptyTextLabel->setFont(
      ui::Font::named("Geist-Light", 12).value_or(ui::Font::systemFont(12, ui::Font::Weight::light)));
  if (auto muted = ui::Color::named("ColorMuted")) emptyTextLabel->setTextColor(*muted);
  emptyTextLabel->setTextAlignment(ui::TextAlignment::center);
  emptyTextLabel->setHidden(true);
  textList->addSubview(emptyTextLabel);
  textList->reloadData();

  // These panels start hidden; applyPanelVisibility below then sets what the first menu needs.
  for (const auto& hidden : {toolsView.lock(), intensityView.lock(), textView.lock(),
                             exportView.lock()})
    if (hidden) hidden->setHidden(true);

  editHintLabel = ZLLabel::make<ZLabelSubHeader>();
  editHintLabel->setText(uppercased("Use Edits, or build from scratch with Filters, Tools & Effects."));
  editHintLabel->setTextAlignment(ui::TextAlignment::center);
  editHintLabel->setNumberOfLines(1);
  editHintLabel->setFont(ui::Font::systemFont(8));
  editHintLabel->adjustsFontSizeToFitWidth = true;
  editHintLabel->minimumScaleFactor = 0.5;
  editHintLabel->setLineBreakMode(ui::LineBreakMode::byTruncatingTail);
  if (auto muted = ui::Color::named("ColorMuted")) editHintLabel->setTextColor(*muted);
  editHintLabel->setAccessibilityIdentifier("editHintLabel");
  view()->addSubview(editHintLabel);

  // The host may be null. It is created before the first menu is selected because
  // selectedMenuDidChange reports to it and layoutScene takes the bottom height from it.
  photoEditsHost = PhotoEditsHosting::makeForEditor(*this);

  auto presets = presetCollectionView.lock();
  // With a host, or with no edits applied yet, the editor opens on the kivs menu. Without a host,
  // a photo that already has edits opens on the looks. The hint shows only in the remaining case:
  // no host and no edits.
  if (kivEditor->appliedEdits().empty() || photoEditsHost) {
    setSelectedMenu(kivs);
    presets->setHidden(false);
    editHintLabel->setHidden(photoEditsHost != nullptr);
  } else {
    setSelectedMenu(filtersMenu);
    presets->setHidden(true);
    editHintLabel->setHidden(true);
  }
  applyPanelVisibility(selectedMenu_);

  if (auto muted = ui::Color::named("ColorMuted"))
    if (auto label = intensityValueLabel.lock()) label->setTextColor(*muted);
  if (auto colour = ui::Color::named("ColorText")) {
    for (const auto& s : {intensitySlider.lock(), textureSlider.lock()})
      if (s) {
        // The same colour in all three stops gives the track one flat colour through the gradient
        // path.
        s->setGradientColors({*colour, *colour, *colour});
        s->applyGradientTrack();
      }
  }

  // The look-section bar beside the strip, embedded as the "shortcut" child.
  auto bar = ShortcutMenuVC::make();
  // The section bar needs its link to the editor before its view is first asked for below.
  bar->editVC = self;
  shortcutMenuVC = bar;
  addChild(bar);
  if (auto container = shortcutContainerView.lock()) {
    bar->view()->setFrame(container->bounds());
    bar->view()->setAutoresizingMask(ui::autoresizing::flexibleWidth |
                                     ui::autoresizing::flexibleHeight);
    container->addSubview(bar->view());
  }
  bar->didMoveToParent(this);
  installToolStrip();
  embedPresetsPanel();

  // One helper wires the plain buttons to member functions. It captures the editor weakly because
  // the buttons belong to the editor's own views, and a missing button is skipped.
  auto addTap = [weak](const std::weak_ptr<ZButtonLink>& button, void (EditVC::*action)()) {
    if (auto b = button.lock())
      b->addAction(ui::controlEvent::touchUpInside, [weak, action](ui::Control&) {
        if (auto s = weak.lock()) ((*s).*action)();
      });
  };
  addTap(closeButton, &EditVC::closeButtonTap);
  // Close hides while a panel shows; Escape then goes to the panel's Cancel.
  escapeRuns(closeButton, &EditVC::closeButtonTap);
  addTap(doneButton, &EditVC::doneButtonTap);
  addTap(intensityCloseBtn, &EditVC::intensityCloseTap);
  escapeRuns(intensityCloseBtn, &EditVC::intensityCloseTap);
  addTap(intensityDoneBtn, &EditVC::intensityDoneTap);
  if (auto pill = stackButton.lock())
    pill->addAction(ui::controlEvent::touchUpInside, [weak](ui::Control&) {
      if (auto s = weak.lock()) s->stackTap();
    });
  if (auto s = intensitySlider.lock())
    s->addAction(ui::controlEvent::valueChanged, [weak](ui::Control& c) {
      // The cast holds because this action is added only to intensitySlider, which is a slider.
      if (auto vc = weak.lock()) vc->intensityDrag(static_cast<ui::Slider&>(c).value());
    });

  syncFilterSelection();
  configureTextPanel();
  setTextPanelMode(TextPanelMode::overview);
  updateTextLayerRemoveMode();
  configureStackButton();
  updateStackButton();

  // The picture starts transparent. Only an animated result raises its alpha to 1, so the first
  // request, here or in previewDecoded, has to pass true for animated.
  image->setAlpha(0);

  memoryWarningObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
      ui::kApplicationDidReceiveMemoryWarningNotification, nullptr, nullptr,
      [weak](const fnd::Notification&) {
        if (auto s = weak.lock()) s->didReceiveMemoryWarning();
      });

  // A preview still decoding is rendered once it is in.
  if (kivEditor->previewPending) return decodePreviewOffMain();
  renderPreview(std::nullopt, true);
}

// One queue serves all editors. The function-local static is created on first use, and C++
// guarantees that this happens once even with several threads.
const std::shared_ptr<fnd::DispatchQueue>& EditVC::previewDecodeQueue() {
  static const auto queue =
      fnd::DispatchQueue::make("com.mirvok.editor.preview-decode", fnd::QoS::userInitiated);
  return queue;
}

// A big photo's preview takes most of a second to decode: the editor shows without it and
// renders it once it is in. An editor closed or reset meanwhile drops it.
void EditVC::decodePreviewOffMain() {
  // Without a pending preview or an original to read there is nothing to decode, and the copy of
  // originalSource below needs it to hold a value.
  if (!kivEditor->previewPending || !kivEditor->originalSource) return;
  std::weak_ptr<EditVC> weak = self();
  std::weak_ptr<KivEditor> weakEditor = kivEditor;
  // The group is entered before the work is queued, so anyone waiting on it cannot find it empty
  // in between.
  auto group = HomeVC::backgroundWork();
  group->enter();
  // Everything the decode needs is copied into the task, so the background thread never touches
  // the editor or kivEditor.
  previewDecodeQueue()->async([weak, weakEditor, group, source = *kivEditor->originalSource,
                               pixelSize = kivEditor->originalImageSize, size = previewSize] {
    // The destructor leaves the group on each way out, including the early return, so enter and
    // leave stay balanced. It leaves once the hand-over to the main queue is posted, not once that
    // has run.
    struct Leave {
      std::shared_ptr<fnd::DispatchGroup> group;
      ~Leave() { group->leave(); }
    } leave{group};
    // Skips the costly decode when the editor closed while the task was waiting.
    if (weak.expired()) return;
    auto preview = KivEditor::decodePreview(source, pixelSize, size);
    fnd::DispatchQueue::main()->async([weak, weakEditor, preview = std::move(preview)] {
      auto s = weak.lock();
      // Checked again on the main queue: the editor may have gone, been given a different
      // kivEditor, or received its preview another way. The pointer comparison stops a picture
      // from one edit landing in another.
      if (!s || !s->kivEditor || s->kivEditor != weakEditor.lock() || !s->kivEditor->previewPending)
        return;
      s->previewDecoded(preview);
    });
  });
}

// takePreview has to run first, because the thumbnail base and the host's capture both depend on
// the preview it stores.
void EditVC::previewDecoded(ImageRef preview) {
  kivEditor->takePreview(std::move(preview));
  filterThumbnailManager->setBaseImage(kivEditor->previewImage);
  filterThumbnailManager->startWarmUp(kivImageItem, kivEditor->selectedFilter);
  // Cells shown without a base render their pictures now.
  if (auto looks = filterCollectionView.lock())
    looks->reloadItems(looks->indexPathsForVisibleItems());
  if (photoEditsHost) photoEditsHost->captureBasePreview();
  renderPreview(std::nullopt, true);
}

// Changes of menu go through here so that selectedMenuDidChange learns the previous value. Writing
// the member directly would skip the host, the gestures and the render on leaving text.
void EditVC::setSelectedMenu(int64_t menuIndex) {
  const int64_t previous = selectedMenu_;
  selectedMenu_ = menuIndex;
  selectedMenuDidChange(previous);
}

void EditVC::selectedMenuDidChange(int64_t previous) {
  if (photoEditsHost) {
    photoEditsHost->selectedMenuDidChange(selectedMenu_);
    // The height of the bottom area depends on the menu when there is a host, so the frames must
    // be computed again.
    if (auto root = viewIfLoaded()) root->setNeedsLayout();
  }
  filterThumbnailManager->setOnScreen(selectedMenu_ == filtersMenu);
  updatePreviewGestures();
  // On the text menu the text is shown as live views. Leaving it asks for a picture with the text
  // drawn in, since the empty option now resolves to true.
  if (previous == text && selectedMenu_ != text) renderPreview(std::nullopt, false);
}

void EditVC::viewDidAppear(bool) {
  // The host is told only the first time this editor appears; coming back from a covering screen
  // does not repeat it.
  if (!didShowWhatsNew && photoEditsHost) photoEditsHost->editorDidAppear(selectedMenu_ == kivs);
  didShowWhatsNew = true;
}

void EditVC::viewWillDisappear(bool) { filterThumbnailManager->stopWarming(); }

void EditVC::viewDidDisappear(bool) {
  // Still presented (something covered it) or still a child: everything stays.
  if (presentingViewController() || parent()) return;
  // Closed for good: pending renders go, the edit and its pictures are dropped.
  renderQueue_->cancelAll();
  // The queue is cancelled first so that waiting renders are not carried out for an edit that is
  // being cleared.
  kivEditor->resetAll();
  clearRenderCaches();
}

void EditVC::didReceiveMemoryWarning() {
  filterThumbnailManager->clearCache();
  fnd::print("⚠️ Memory warning - filter thumbnails cleared");
  // Clearing drops the base too: without it the reloaded cells could not render their pictures.
  // A closed editor has no preview and leaves the shared cache to the next one.
  if (kivEditor && kivEditor->previewImage)
    filterThumbnailManager->setBaseImage(kivEditor->previewImage);
  if (auto looks = filterCollectionView.lock()) looks->reloadData();
}

// Preview rendering.

void EditVC::renderPreview(std::optional<bool> includeText, bool animated) {
  // Covers calls that come before viewDidLoad has created the model and the queue.
  if (!kivEditor || !renderQueue_) return;
  // An empty includeText lets the menu decide: on the text menu bake is false, on any other it is
  // true. The empty option is kept in the request so that showRenderedPreview knows the choice
  // came from the menu.
  PreviewRequest request{includeText, includeText.value_or(selectedMenu_ != text), animated};
  // The render reads a copy taken now: the main thread may change the edit while it runs.
  auto snapshot = kivEditor->renderSnapshot();
  // The task captures the snapshot and the renderer but not the editor, so a running render
  // neither keeps the editor alive nor reads its members.
  renderQueue_->request(request, [snapshot, renderer = previewRenderer_, bake = request.bake] {
    // The pass is held until the function returns, so it covers the whole render.
    const auto pass = RenderGate::shared().enter(RenderGate::Kind::preview);
    return renderer(*snapshot, bake);
  });
}

void EditVC::showRenderedPreview(const PreviewRequest& request, ImageRef picture) {
  // Only requests that followed the menu can go stale. For example, one made on the looks has bake
  // true; if the text menu is open when it arrives, both values are true and it is dropped. An
  // explicit includeText is shown whatever the menu.
  if (!request.includeText) {
    const bool textMenu = selectedMenu_ == text;
    if (request.bake == textMenu) return;  // stale: the menu changed since the request
  }
  auto image = previewImageView.lock();
  if (!image) return;
  // A photo that cannot be rendered shows the picture it was opened with, or its preview copy
  // while that is still decoding.
  if (!picture) picture = inputImage && inputImage->pixelWidth() > 0 ? inputImage : nullptr;
  if (!picture && kivEditor) picture = kivEditor->previewImage;
  // The picture, the flag and the visibility of the layer views change together; apart, text could
  // appear twice or vanish for a moment.
  auto apply = [&] {
    image->setImage(picture);
    previewShowsBakedText = request.bake;
    updateTextLayerViewsVisibility();
  };
  if (request.animated) {
    ui::View::animate(kPreviewFade, [&] {
      apply();
      image->setAlpha(1);
    });
  } else {
    apply();
  }
  // A new picture may have other proportions, for instance after a crop, so the overlays are
  // fitted to it again.
  layoutOverlays();
}

// Layer views are hidden exactly while the picture has text drawn in. The comparison avoids
// setting a state that already holds.
void EditVC::updateTextLayerViewsVisibility() {
  for (auto& [id, layerView] : textLayerViews)
    if (layerView->isHidden() != previewShowsBakedText) layerView->setHidden(previewShowsBakedText);
}

// Layout.

void EditVC::viewDidLayoutSubviews() {
  const double width = view()->bounds().width();
  // The cached widths take a new value only when constantChanged accepts it with a tolerance of
  // 0.5, so tiny differences between layout passes do not disturb them.
  grainColorWidth_ = [&] {
    const double target = editor::grainColorWidth(width);
    return editor::constantChanged(grainColorWidth_, target, 0.5) ? target : grainColorWidth_;
  }();
  const double gap = editor::textSettingsGap(width);
  if (editor::constantChanged(textSettingsGap_, gap, 0.5)) textSettingsGap_ = gap;
  // The bar metrics must be refreshed before layoutScene, which reads topBar_ for the side margin,
  // the button row and the top of the preview.
  const editor::TopBarMetrics bar = editor::topBarMetrics(width);
  if (!(bar == topBar_)) topBar_ = bar;
  layoutScene();
  layoutOverlays();
  layoutFeedbackPopup();
  if (auto list = textCollectionView.lock(); list && emptyTextLabel)
    emptyTextLabel->setFrame(cg::Rect(16, (list->bounds().height() - 20) / 2,
                                      list->bounds().width() - 32, 20));
}

// Computes each frame from the root's bounds, its safe area and the current state, so it can be
// called again at any time. Views that are missing are skipped.
void EditVC::layoutScene() {
  auto root = viewIfLoaded();
  if (!root) return;
  const cg::Rect b = root->bounds();
  const cg::Rect safe = root->safeAreaFrame();
  const double top = safe.minY();
  const double side = topBar_.side;

  const double buttonY = top + topBar_.buttonTop;
  if (auto v = closeButton.lock()) v->setFrame(cg::Rect(side, buttonY, kTopButtonWidth, kTopButtonHeight));
  if (auto v = doneButton.lock())
    v->setFrame(cg::Rect(b.width() - side - kTopButtonWidth, buttonY, kTopButtonWidth,
                         kTopButtonHeight));
  // The pill ends 8 points left of Done and is centred on the button row. With a width of 390 and
  // a side of 16 its right edge is at 390 - 16 - 64 - 8 = 302.
  if (auto v = stackButton.lock())
    v->setFrame(cg::Rect(b.width() - side - kTopButtonWidth - 8 - StackPillButton::kWidth,
                         buttonY + (kTopButtonHeight - StackPillButton::kHeight) / 2,
                         StackPillButton::kWidth, StackPillButton::kHeight));
  if (auto v = titleLabel.lock()) {
    // As wide as its text, centred, so the pill beside it stays clear of it.
    const double width = v->intrinsicContentSize().width;
    v->setFrame(cg::Rect((b.width() - width) / 2, buttonY, width, kTopButtonHeight));
  }

  // Under the EDITS tab host the bottom panel area (the tab, the presets panel's place) takes
  // the host's height; the tool and text panels keep theirs.
  const std::optional<editor::BottomPanelArea> hostedArea =
      photoEditsHost ? std::optional(editor::editsHostPanelArea(selectedMenu_ == kivs,
                                                                root->safeAreaInsets().bottom))
                     : std::nullopt;
  // The menu row ends at the safe area, or lower by the amount the host asks for. Without a host,
  // a safe bottom of 810 puts the menu at 750 and the 150-point panel at 600.
  const double menuY = safe.maxY() + (hostedArea ? hostedArea->belowSafeArea : 0) - kMenuHeight;
  if (auto v = menuCollectionView.lock()) v->setFrame(cg::Rect(0, menuY, b.width(), kMenuHeight));
  const double areaHeight = hostedArea ? hostedArea->height : kPanelHeight;
  const cg::Rect area(0, menuY - areaHeight, b.width(), areaHeight);
  for (const auto& v : {presetCollectionView.lock(), exportView.lock(), editsTabView.lock()})
    if (v) v->setFrame(area);
  // Only the kivs menu under a host stretches the panels to the host's height; on other menus they
  // stay at 150, even if the hosted area differs.
  const bool showsEditsTab = hostedArea && selectedMenu_ == kivs;
  const double panelHeight = showsEditsTab ? areaHeight : kPanelHeight;
  const double panelY = menuY - panelHeight;
  const cg::Rect panel(0, panelY, b.width(), panelHeight);
  for (const auto& v :
       {toolsView.lock(), textView.lock(), textureView.lock(), intensityView.lock()})
    if (v) v->setFrame(panel);
  // The section bar and the look strip are children of the root, so they are offset from panelY.
  // They take 8 + 24 + 96 = 128 points, which fits in the 150-point panel.
  if (auto v = shortcutContainerView.lock())
    v->setFrame(cg::Rect(0, panelY + 8, b.width(), kShortcutHeight));
  if (auto v = filterCollectionView.lock())
    v->setFrame(cg::Rect(0, panelY + 8 + kShortcutHeight, b.width(), kLookStripHeight));
  layoutTextPanel(b.width());
  // From here the frames are relative to the texture or intensity panel that holds the view, so
  // panelY is not added.
  if (auto v = textureCollectionView.lock())
    v->setFrame(cg::Rect(20, 60, b.width() - 40, kTextureStripHeight));
  if (auto v = textureSlider.lock())
    v->setFrame(cg::Rect(kPanelMargin, 16, b.width() - 2 * kPanelMargin, 30));
  if (auto v = textureRotaionBtn.lock()) v->setFrame(cg::Rect(kPanelMargin, 112, 160, 30));

  const double sliderWidth = b.width() - 2 * kPanelMargin;
  if (auto v = intensityLabel.lock()) v->setFrame(cg::Rect(kPanelMargin, 12, sliderWidth / 2, 20));
  if (auto v = intensityValueLabel.lock())
    v->setFrame(cg::Rect(b.width() - kPanelMargin - 60, 12, 60, 20));
  if (auto v = intensitySlider.lock()) v->setFrame(cg::Rect(kPanelMargin, 44, sliderWidth, 30));
  if (auto v = filterFavoBtn.lock()) v->setFrame(cg::Rect(b.width() / 2 - 20, 12, 40, 20));
  if (auto v = intensityCloseBtn.lock()) v->setFrame(cg::Rect(kPanelMargin, 96, 80, 40));
  if (auto v = intensityDoneBtn.lock())
    v->setFrame(cg::Rect(b.width() - kPanelMargin - 80, 96, 80, 40));

  // An open tool panel takes more room above the menu as its constant grows.
  const double extra = std::max(0.0, panelConstraint - editor::kCollapsedPanelConstant);
  // Growth goes upwards: 40 points above the collapsed constant start the tool panels 40 higher
  // and make them 190 tall, so their bottom edge does not move.
  editor::layoutToolPanels(toolPanels,
                           cg::Rect(0, panelY - extra, b.width(), kPanelHeight + extra), b.width());
  if (editHintLabel)
    editHintLabel->setFrame(cg::Rect(16, panel.maxY() - kHintHeight - kHintGap, b.width() - 32,
                                     kHintHeight));

  // The preview takes what is left between the top bar and the open panel. The clamp keeps its
  // height from going negative on a short screen with a tall panel.
  const double previewTop = top + topBar_.height;
  const cg::Rect preview(0, previewTop, b.width(), std::max(0.0, panelY - extra - previewTop));
  if (auto scroll = previewScrollView.lock()) {
    // An unchanged frame is left alone. While zoomed, only the scroll view is resized: resetting
    // the image frame would undo the zoom's size and position.
    if (!(scroll->frame() == preview)) {
      scroll->setFrame(preview);
      if (auto image = previewImageView.lock(); image && scroll->zoomScale() == 1) {
        image->setFrame(cg::Rect(0, 0, preview.width(), preview.height()));
        scroll->setContentSize(preview.size);
      }
    }
  }
}

void EditVC::layoutOverlays() {
  auto image = previewImageView.lock();
  if (!image) return;
  // Falls back to the whole view when no displayed rectangle can be worked out, such as before the
  // first picture is set.
  cg::Rect rect = displayedImageRect(*image).value_or(image->bounds());
  const bool finite = std::isfinite(rect.minX()) && std::isfinite(rect.minY()) &&
                      std::isfinite(rect.width()) && std::isfinite(rect.height());
  // An unusable rectangle leaves the overlays where they were, so no layer is laid out against an
  // empty or non-finite size.
  if (!finite || rect.width() <= 0 || rect.height() <= 0) return;
  textOverlayContainer->setFrame(rect);
  if (motionPathView) motionPathView->setFrame(rect);
  // Guides and text layers come after the container has its new frame, the space they are placed
  // in.
  layoutStaticGuides();
  syncTextLayerViews();
}

std::shared_ptr<ui::View> EditVC::viewForZooming(ui::ScrollView& scrollView) {
  // Other scroll views may share this delegate, the strips among them, so only the preview itself
  // is given a view to zoom; null means no zooming.
  if (&scrollView != previewScrollView.lock().get()) return nullptr;
  return previewImageView.lock();
}

void EditVC::scrollViewDidZoom(ui::ScrollView& scrollView) {
  if (&scrollView == previewScrollView.lock().get()) centerPreviewImage(scrollView);
}

// Only the origin changes; the size belongs to the current zoom. It runs on each zoom step, so the
// picture stays centred while the scale changes.
void EditVC::centerPreviewImage(ui::ScrollView& scrollView) {
  auto image = previewImageView.lock();
  if (!image) return;
  cg::Rect frame = image->frame();
  frame.origin = editor::centeredPreviewOrigin(scrollView.bounds(), frame);
  image->setFrame(frame);
}

}  // namespace mirvok
