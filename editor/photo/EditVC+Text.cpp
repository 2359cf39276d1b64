// The text panel: its overview and edit modes and the selected layer's controls.

#include <algorithm>
#include <cmath>

#include "editor/photo/EditVC.h"
#include "editor/photo/EditorCells.h"
#include "editor/photo/EditorLayout.h"
#include "editor/photo/EditorViews.h"
#include "editor/photo/InlineTextEditOverlay.h"
#include "editor/photo/TextLayerRules.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "render/photo/ImageUtilities.h"
#include "render/photo/TextCharacters.h"

namespace mirvok {
namespace {

using editor::place;

constexpr double kMargin = 16;
constexpr double kHeaderHeight = 30;
constexpr double kEditTopOffset = -50;  // the controls move up over the overview's items
constexpr double kEditListHeight = 52;  // the style list of edit mode, under the header
constexpr double kEditRowsTop = 132;    // the captioned buttons, before the offset
constexpr double kSwatchSize = 24;
constexpr double kDimmedAlpha = 0.3;
constexpr double kRemoveButtonEmptyAlpha = 0.35;
constexpr double kStyleCellWidth = 68;

}  // namespace

// Building, wiring and laying out the panel.

void EditVC::buildTextPanel(ui::View& panel) {
  // Creates the panel's views once and keeps them in weak members, so the other methods lock a
  // member before using it. No actions or frames are set here; configureTextPanel wires the views
  // and layoutTextPanel sizes them.
  auto title = place(panel, ZLLabel::make<ZLabelHeader2>(), "textToolTitle");
  title->setText("Edit text");
  title->setTextAlignment(ui::TextAlignment::center);
  // The title must accept touches because configureTextPanel puts a tap recognizer on it that
  // opens the inline text edit.
  title->setUserInteractionEnabled(true);
  textToolTitle = title;
  auto close = place(panel, MirvokButton::make<ZButtonLink>(), "textCloseButton");
  close->setTitle(std::string("Cancel"));
  textCloseBtn = close;
  auto done = place(panel, MirvokButton::make<ZButtonLink>(), "textDoneButton");
  done->setTitle(std::string("Done"));
  textDoneBtn = done;

  auto addBg = place(panel, ui::View::make(), "addTextBgView");
  addTextBgView = addBg;
  auto add = place(*addBg, MirvokButton::make<ZButtonCTA>(), "addTextLayerButton");
  add->setTitle(std::string("+ ADD TEXT"));
  addTextLayerBtn = add;
  auto edit = place(panel, MirvokButton::make<ZButtonCTA>(), "editTextLayerButton");
  editTextLayerBtn = edit;

  // Each row holds the addresses of the two members it fills, so one loop can create and store
  // both views. A new captioned button also needs an entry in layoutTextPanel's arrays, in the
  // hide list of updateTextPanelControls and in the rows of updateTextControls.
  struct Control {
    std::weak_ptr<ZLabelSubHeader>* caption;
    std::weak_ptr<ZButtonLink>* button;
    const char* text;
    const char* id;
  } controls[] = {{&textPositionTitle, &textPositionBtn, "POSITION", "textPositionButton"},
                  {&textSizeTitle, &textSizeBtn, "SIZE", "textSizeButton"},
                  {&textRotationTitle, &textRotationBtn, "ROTATION", "textRotationButton"},
                  {&textAlignTitle, &textAlignBtn, "ALIGN", "textAlignButton"}};
  for (const auto& c : controls) {
    auto caption = place(panel, ZLLabel::make<ZLabelSubHeader>());
    caption->setText(c.text);
    caption->setTextAlignment(ui::TextAlignment::center);
    *c.caption = caption;
    auto button = place(panel, MirvokButton::make<ZButtonLink>(), c.id);
    *c.button = button;
  }
  auto dateCaption = place(panel, ZLLabel::make<ZLabelSubHeader>());
  dateCaption->setText("DATE");
  textDateTitle = dateCaption;
  auto dateSwitch = place(panel, ui::Switch::make(), "textDateSwitch");
  textDateSwitch = dateSwitch;

  std::weak_ptr<ui::View>* picks[] = {&whiteTextColorPick, &blackTextColorPick, &themeTextColorPick,
                                      &customTextColorPick};
  const char* pickIds[] = {"whiteTextColorPick", "blackTextColorPick", "themeTextColorPick",
                           "customTextColorPick"};
  // The two arrays are matched by index, so a swatch and its identifier must stay at the same
  // position.
  for (size_t i = 0; i < 4; ++i) *picks[i] = place(panel, ui::View::make(), pickIds[i]);
}

// Must run after the views exist: a member that does not lock is passed over silently and its
// control stays without an action. The callbacks capture only a weak controller, since the
// controls that store them would otherwise keep it alive.
void EditVC::configureTextPanel() {
  std::weak_ptr<EditVC> weak = self();
  // The order of this list matters later: selectCurrentTextStyle uses a style's position as its
  // item number, and addTextLayerBtnTap builds its seeds from it in the same order.
  textStyles = makeTextStyles(photoCaptureDate);
  // Takes a weak button and a pointer to a member function, so one lambda can wire buttons of
  // different classes to handlers without arguments.
  auto onTap = [weak](const auto& button, void (EditVC::*action)()) {
    if (auto b = button.lock())
      b->addAction(ui::controlEvent::touchUpInside, [weak, action](ui::Control&) {
        if (auto s = weak.lock()) ((*s).*action)();
      });
  };
  onTap(textCloseBtn, &EditVC::textCloseTap);
  escapeRuns(textCloseBtn, &EditVC::textCloseTap);
  onTap(textDoneBtn, &EditVC::textDoneTap);
  onTap(addTextLayerBtn, &EditVC::addTextLayerBtnTap);
  onTap(editTextLayerBtn, &EditVC::editTextLayerBtnTap);
  onTap(textPositionBtn, &EditVC::textPositionBtnTap);
  onTap(textSizeBtn, &EditVC::textSizeBtnTap);
  onTap(textRotationBtn, &EditVC::textRotatetBtnTap);
  onTap(textAlignBtn, &EditVC::textAlignBtnTap);
  if (auto title = textToolTitle.lock())
    title->addGestureRecognizer(ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer&) {
      if (auto s = weak.lock()) s->textToolTitleTap();
    }));
  if (auto sw = textDateSwitch.lock())
    sw->addAction(ui::controlEvent::valueChanged, [weak](ui::Control& c) {
      // The cast holds because the action is registered on the switch itself, which is therefore
      // the sender.
      if (auto s = weak.lock()) s->textSwitchChanged(static_cast<ui::Switch&>(c).isOn());
    });

  if (auto list = textCollectionView.lock()) {
    list->registerCell(TextStyleCVCell::kReuseIdentifier, [] { return TextStyleCVCell::make(); });
    auto press = ui::LongPressGestureRecognizer::make([weak](ui::GestureRecognizer& g) {
      if (auto s = weak.lock())
        s->handleTextLayerLongPress(static_cast<ui::LongPressGestureRecognizer&>(g));
    });
    press->setDelegate(std::weak_ptr<ui::GestureRecognizerDelegate>(self()));
    // Kept in a member because updateTextLayerRemoveMode turns the long press off outside overview
    // mode.
    textLayerCollectionLongPressGesture = press;
    list->addGestureRecognizer(press);
    auto tap = ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer& g) {
      if (auto s = weak.lock()) s->handleTextCollectionTap(g);
    });
    // Without this, a recognized tap would cancel the touch that the list's own cells are
    // tracking.
    tap->setCancelsTouchesInView(false);
    list->addGestureRecognizer(tap);
  }
  configureTextColorSwatches();

  // The six fixed guides and the canvas's background tap.
  const auto guideColour = ui::Color::named("ColorNEO").value_or(ui::Color(0, 0.48, 1, 1));
  // The guides start both transparent and hidden, and they ignore touches so that they cannot take
  // a gesture meant for a text layer beneath them.
  for (auto* guide :
       {&verticalLeftGuideView, &verticalCenterGuideView, &verticalRightGuideView,
        &horizontalTopGuideView, &horizontalCenterGuideView, &horizontalBottomGuideView}) {
    *guide = ui::View::make();
    (*guide)->setBackgroundColor(guideColour.withAlphaComponent(0.6));
    (*guide)->setUserInteractionEnabled(false);
    (*guide)->setAlpha(0);
    (*guide)->setHidden(true);
    textOverlayContainer->addSubview(*guide);
  }
  textOverlayContainer->setAccessibilityIdentifier("textOverlayContainer");
  auto backgroundTap = ui::TapGestureRecognizer::make([weak](ui::GestureRecognizer& g) {
    if (auto s = weak.lock()) s->handleTextOverlayBackgroundTap(g);
  });
  backgroundTap->setDelegate(std::weak_ptr<ui::GestureRecognizerDelegate>(self()));
  textOverlayContainer->addGestureRecognizer(backgroundTap);
  // Both calls go through changeSelectedTextLayer and do nothing while no layer is selected. With
  // a selection, the size call would also put the layer's scale back to 1.
  applyTextPositionPreset(false);
  applyTextSizePreset(false);
}

// Frames depend on textPanelMode, so this has to run again after each mode change;
// updateTextPanelControls does that. Hidden controls get frames too, which keeps them ready for
// the next switch.
void EditVC::layoutTextPanel(double width) {
  const bool editing = textPanelMode == TextPanelMode::edit;
  const double top = editing ? kEditTopOffset : 0;
  // Cancel and Done mirror each other, 8 points from the edges and 70 wide. At a width of 390 they
  // cover 8 to 78 and 312 to 382, and the title between them covers 90 to 300.
  if (auto v = textCloseBtn.lock()) v->setFrame(cg::Rect(kMargin - 8, 0, 70, kHeaderHeight));
  if (auto v = textDoneBtn.lock())
    v->setFrame(cg::Rect(width - kMargin - 62, 0, 70, kHeaderHeight));
  if (auto v = textToolTitle.lock()) v->setFrame(cg::Rect(90, 0, width - 180, kHeaderHeight));
  if (auto v = editTextLayerBtn.lock()) v->setFrame(cg::Rect(width - kMargin - 36, 30, 36, 36));
  // In overview the list stops short of the round button at its right. At a width of 390 the list
  // ends at 330 and the button starts at 338. In edit mode that button is hidden and the list
  // takes the full width.
  if (auto v = textCollectionView.lock())
    v->setFrame(editing ? cg::Rect(0, kHeaderHeight, width, kEditListHeight)
                        : cg::Rect(0, 8, width - kMargin - 44, 84));
  if (auto v = addTextBgView.lock()) {
    v->setFrame(cg::Rect(0, 100, width, 44));
    if (auto b = addTextLayerBtn.lock()) b->setFrame(cg::Rect(kMargin, 2, width - 2 * kMargin, 40));
  }
  // Edit mode: four captioned buttons, then the swatches and the date switch, whose rings and
  // switch end on the panel's bottom edge.
  const double column = (width - 2 * kMargin) / 4;
  // In edit mode this is 132 - 50 = 82, which is the header's 30 plus the style list's 52, so the
  // captions start exactly where the list ends. Changing one of these constants means adjusting
  // the others.
  const double rowY = kEditRowsTop + top;
  std::weak_ptr<ZLabelSubHeader> captions[] = {textPositionTitle, textSizeTitle, textRotationTitle,
                                               textAlignTitle};
  std::weak_ptr<ZButtonLink> buttons[] = {textPositionBtn, textSizeBtn, textRotationBtn,
                                          textAlignBtn};
  for (size_t i = 0; i < 4; ++i) {
    const double x = kMargin + column * double(i);
    if (auto v = captions[i].lock()) v->setFrame(cg::Rect(x, rowY, column, 14));
    if (auto v = buttons[i].lock()) v->setFrame(cg::Rect(x, rowY + 14, column, 22));
  }
  const double swatchY = rowY + 40;
  std::weak_ptr<ui::View> picks[] = {whiteTextColorPick, blackTextColorPick, themeTextColorPick,
                                     customTextColorPick};
  // Swatches start at x = 22, 62, 102 and 142. The gaps of 16 leave room for the selection rings,
  // which reach beyond each swatch.
  for (size_t i = 0; i < 4; ++i)
    if (auto v = picks[i].lock())
      v->setFrame(cg::Rect(kMargin + 6 + double(i) * (kSwatchSize + 16), swatchY, kSwatchSize,
                           kSwatchSize));
  if (auto v = textDateTitle.lock())
    v->setFrame(cg::Rect(width - kMargin - 100, swatchY + 4, 44, 16));
  if (auto v = textDateSwitch.lock())
    v->setFrame(cg::Rect(width - kMargin - 51, swatchY - 4, 51, 31));
  // Has to come last, because it derives corner radii and ring frames from the swatch frames set
  // above.
  layoutTextColorSwatches();
}

// Selection and the panel's modes.

std::string EditVC::reflowLayerText(const std::string& text, const TextLayerModel& layer,
                                    double fontSize, double scale, double maxWidth) const {
  // An installed textReflow_ takes precedence over the editor's own reflow. With neither available
  // the text comes back unchanged.
  if (textReflow_) return textReflow_(text, layer, fontSize, scale, maxWidth);
  return kivEditor ? kivEditor->reflowText(text, layer, fontSize, scale, maxWidth) : text;
}

// Looks the layer up by id on each call, since positions shift when layers are added or removed.
// An id whose layer is gone gives no index. A returned index also proves that kivEditor is set,
// which is why callers dereference it after checking the index alone.
std::optional<size_t> EditVC::selectedTextLayerIndex() const {
  if (!selectedTextLayerId || !kivEditor) return std::nullopt;
  const auto& layers = kivEditor->textLayers;
  for (size_t i = 0; i < layers.size(); ++i)
    if (layers[i].id == *selectedTextLayerId) return i;
  return std::nullopt;
}

// Replaces the whole layer, so the caller should pass a changed copy of the current one. If the
// selected layer no longer exists, the write is dropped.
void EditVC::writeSelectedTextLayer(const TextLayerModel& layer) {
  if (auto index = selectedTextLayerIndex()) kivEditor->textLayers[*index] = layer;
}

void EditVC::refreshAfterTextChange(bool stack) {
  renderPreview(std::nullopt, false);
  syncTextLayerViews();
  if (stack) updateStackButton();
}

// Central switch between the modes: an id opens a session and edit mode, no id returns to
// overview. It does not render the preview, so a caller that has changed layer data must do that
// itself.
void EditVC::selectTextLayer(const std::optional<fnd::UUID>& id) {
  // Only a change of selection drops the snapshot and the new-layer mark. Selecting the same layer
  // again keeps the snapshot, so Cancel still goes back to the state at the start of the session.
  if (id != selectedTextLayerId) textEditSessionSnapshot.reset(), unsavedNewTextLayerId.reset();
  if (activeTextWidthReflowLayerId != id) clearTextWidthReflow();
  // Set before the mode changes, because updateTextPanelControls reads the selection to decide on
  // the top bar, the title and the colour rings.
  selectedTextLayerId = id;
  if (!id) {
    setTextPanelMode(TextPanelMode::overview);
    syncTextLayerViews();
    return;
  }
  // The snapshot is taken before any control can alter the layer.
  beginTextEditSession(*id);
  setTextPanelMode(TextPanelMode::edit);
  updateTextControls();
  selectCurrentTextStyle(false);
  syncTextLayerViews();
}

void EditVC::setTextPanelMode(TextPanelMode mode) {
  auto list = textCollectionView.lock();
  // The offset has to be read while textPanelMode still holds the old mode and the list still
  // shows the overview's content. After the reload below it would belong to other content.
  if (list && textPanelMode == TextPanelMode::overview)
    textOverviewContentOffset = list->contentOffset();
  textPanelMode = mode;
  // A snapshot is meaningful only in edit mode, so entering overview ends the session whichever
  // way it was reached.
  if (mode == TextPanelMode::overview) textEditSessionSnapshot.reset();
  // Runs before the reload so that the list already has the new mode's frame when its cells are
  // laid out.
  updateTextPanelControls();
  if (list) {
    ui::View::performWithoutAnimation([&] {
      list->reloadData();
      list->layoutIfNeeded();
      // The saved offset may lie past the end if layers were removed meanwhile. With no insets,
      // content 500 wide in a list of 330 allows at most 170, so a saved 250 becomes 170.
      if (mode == TextPanelMode::overview) {
        const ui::EdgeInsets inset = list->contentInset();
        const cg::Size content = list->contentSize(), bounds = list->bounds().size;
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // does not allow. Content of 200 in a list of 330 would give -130; the bound becomes 0
        // instead, and so does the offset.
        const double x =
            std::clamp(textOverviewContentOffset.x, -inset.left,
                       std::max(content.width - bounds.width + inset.right, -inset.left));
        const double y =
            std::clamp(textOverviewContentOffset.y, -inset.top,
                       std::max(content.height - bounds.height + inset.bottom, -inset.top));
        textOverviewContentOffset = {x, y};
        list->setContentOffset(textOverviewContentOffset, false);
      }
    });
  }
  // Repeated after the reload, since the earlier call made through updateTextPanelControls reached
  // only the cells visible before it.
  updateTextLayerRemoveMode();
}

// Brings the panel in line with the mode, selection and layers as they are now. It changes none of
// the layer data, so it can be called again after any change.
void EditVC::updateTextPanelControls() {
  const bool editing = textPanelMode == TextPanelMode::edit;
  auto panel = textView.lock();
  // The editor's own close and done buttons give way only while a layer is being edited in the
  // visible text panel, where the panel's Cancel and Done take their place.
  const bool hideTopBar = selectedMenu_ == text && panel && !panel->isHidden() && editing &&
                          selectedTextLayerId.has_value();
  if (auto v = closeButton.lock()) v->setHidden(hideTopBar);
  if (auto v = doneButton.lock()) v->setHidden(hideTopBar);
  if (auto pill = stackButton.lock()) pill->setEnabled(!hideTopBar);
  // Comes after the button has been enabled, so whatever updateStackButton sets is what stands.
  if (!hideTopBar) updateStackButton();

  // The members have different view types, so each is converted to a plain view pointer. A view
  // that is gone gives a null entry and is skipped.
  for (const auto& v :
       {std::shared_ptr<ui::View>(textPositionTitle.lock()),
        std::shared_ptr<ui::View>(textSizeTitle.lock()),
        std::shared_ptr<ui::View>(textRotationTitle.lock()),
        std::shared_ptr<ui::View>(textAlignTitle.lock()),
        std::shared_ptr<ui::View>(textPositionBtn.lock()),
        std::shared_ptr<ui::View>(textSizeBtn.lock()),
        std::shared_ptr<ui::View>(textRotationBtn.lock()),
        std::shared_ptr<ui::View>(textAlignBtn.lock()),
        std::shared_ptr<ui::View>(textDateTitle.lock()),
        std::shared_ptr<ui::View>(textDateSwitch.lock()), whiteTextColorPick.lock(),
        blackTextColorPick.lock(), themeTextColorPick.lock(), customTextColorPick.lock()})
    if (v) v->setHidden(!editing);
  if (auto v = addTextBgView.lock()) v->setHidden(editing);
  if (auto v = editTextLayerBtn.lock()) v->setHidden(editing);
  // The hint shows only in overview, with an editor present that has no layers.
  if (emptyTextLabel)
    emptyTextLabel->setHidden(!(!editing && kivEditor && kivEditor->textLayers.empty()));
  // Lays out only when the view is already loaded, so that a state update does not force it to
  // load.
  if (auto root = viewIfLoaded()) layoutTextPanel(root->bounds().width());
  if (auto list = textCollectionView.lock()) list->collectionViewLayout()->invalidateLayout();
  updateTextLayerRemoveMode();
  const auto index = selectedTextLayerIndex();
  // Passing null outside edit mode, or without a selected layer, hides all the rings.
  updateTextColorSwatches(editing && index ? &kivEditor->textLayers[*index] : nullptr);
  updateTextToolTitle();
}

void EditVC::updateTextToolTitle() {
  const bool editing = textPanelMode == TextPanelMode::edit;
  for (const auto& b : {textCloseBtn.lock(), textDoneBtn.lock()})
    if (b) {
      b->setHidden(!editing);
      b->setEnabled(editing);
    }
  auto title = textToolTitle.lock();
  if (!title) return;
  title->setHidden(!editing);
  title->setUserInteractionEnabled(editing);
  const auto index = selectedTextLayerIndex();
  // The title follows the layer's text, so it must be refreshed after each write to the layer.
  // Without a selected layer it falls back to the fixed wording.
  title->setText(editing && index ? editor::textLayerTitle(kivEditor->textLayers[*index].text)
                                  : "Edit text");
  if (editing)
    title->underline();
  else
    title->removeUnderline();
}

// Applies the remove mode to the button, the long press and the cells on screen. It needs a loaded
// view and an editor and otherwise leaves everything as it is.
void EditVC::updateTextLayerRemoveMode() {
  if (!viewIfLoaded() || !kivEditor) return;
  const bool hasLayers = !kivEditor->textLayers.empty();
  // Removing the last layer ends remove mode, so the next layer added does not start out jiggling.
  if (!hasLayers) isTextLayerRemoveModeEnabled = false;
  if (auto button = editTextLayerBtn.lock()) {
    auto picture =
        ui::Image::named(isTextLayerRemoveModeEnabled ? "icon-cross-inverted" : "icon-dots");
    // The dots take the button's title colour, which stands out from its ground in either
    // appearance; the cross draws its own two colours.
    if (picture && !isTextLayerRemoveModeEnabled)
      picture = picture->withRenderingMode(ui::Image::RenderingMode::alwaysTemplate);
    button->setImage(picture);
    button->setEnabled(hasLayers && textPanelMode == TextPanelMode::overview);
    button->setAlpha(hasLayers ? 1 : kRemoveButtonEmptyAlpha);
  }
  if (textLayerCollectionLongPressGesture)
    textLayerCollectionLongPressGesture->setEnabled(textPanelMode == TextPanelMode::overview);
  auto list = textCollectionView.lock();
  if (!list) return;
  list->dragInteractionEnabled = false;
  // Both conditions are needed: the flag may still be set when a layer is opened, and edit mode
  // must not animate.
  const bool jiggle = textPanelMode == TextPanelMode::overview && isTextLayerRemoveModeEnabled;
  // Only visible cells are reached, and cells of another class, such as the style cells of edit
  // mode, fail the cast and are left alone.
  for (const auto& cell : list->visibleCells())
    if (auto row = std::dynamic_pointer_cast<TextLayerOverviewCell>(cell)) {
      row->isMoveModeEnabled = jiggle;
      row->removeButton->setHidden(!isTextLayerRemoveModeEnabled);
      if (jiggle)
        row->startJiggle();
      else
        row->stopJiggle();
    }
}

// Highlights the selected layer's style in the edit list and centres it. A style id that is not in
// textStyles leaves the list as it is.
void EditVC::selectCurrentTextStyle(bool animated) {
  if (textPanelMode != TextPanelMode::edit) return;
  const auto index = selectedTextLayerIndex();
  if (!index) return;
  const std::string styleId = kivEditor->textLayers[*index].styleId;
  auto found = std::find_if(textStyles.begin(), textStyles.end(),
                            [&](const TextStyle& s) { return s.id == styleId; });
  if (found == textStyles.end()) return;
  const ui::IndexPath ip{0, int64_t(found - textStyles.begin())};
  std::weak_ptr<EditVC> weak = self();
  // Deferred to a later turn of the main queue, after the current mode change has finished. By
  // then the controller, the mode or the number of items may have changed, so all of them are
  // checked again.
  fnd::DispatchQueue::main()->async([weak, ip, animated] {
    auto s = weak.lock();
    if (!s || s->textPanelMode != TextPanelMode::edit) return;
    auto list = s->textCollectionView.lock();
    if (!list || list->numberOfSections() < 1 || ip.item >= list->numberOfItems(0)) return;
    // The layout must be current before scrolling, or the centred position would be computed from
    // old item frames.
    list->layoutIfNeeded();
    list->selectItem(ip, false, ui::CollectionView::ScrollPosition::none);
    list->scrollToItem(ip, ui::CollectionView::ScrollPosition::centeredHorizontally, animated);
  });
}

// Copies the layer by value, so later edits do not reach the snapshot. A second call for the same
// layer keeps the first copy, and an id without a layer leaves no snapshot.
void EditVC::beginTextEditSession(const fnd::UUID& id) {
  if (textEditSessionSnapshot && textEditSessionSnapshot->id == id) return;
  textEditSessionSnapshot.reset();
  if (!kivEditor) return;
  for (const auto& layer : kivEditor->textLayers)
    if (layer.id == id) textEditSessionSnapshot = layer;
}

// Writes the snapshot back over the layer and keeps it; the caller ends the session. If the layer
// has been removed it is not recreated, and the snapshot is dropped.
void EditVC::restoreTextEditSession() {
  if (!textEditSessionSnapshot || !kivEditor) return;
  for (auto& layer : kivEditor->textLayers)
    if (layer.id == textEditSessionSnapshot->id) {
      layer = *textEditSessionSnapshot;
      return;
    }
  textEditSessionSnapshot.reset();
}

// Forgets the width drag without touching the layer, so text that has already been rewrapped stays
// that way.
void EditVC::clearTextWidthReflow() {
  activeTextWidthReflowLayerId.reset();
  activeTextWidthReflowHandle.reset();
  activeTextWidthReflowOriginalText.reset();
  activeTextWidthReflowStartWidth = 0;
  activeTextWidthReflowAnchorPos = {0, 0};
  activeTextWidthReflowLineCount = 0;
}

// Puts the text from before the width drag back into its layer. It has to run before
// clearTextWidthReflow, which discards both the id and the original text.
void EditVC::restoreTextWidthReflowText() {
  if (!activeTextWidthReflowLayerId || !activeTextWidthReflowOriginalText || !kivEditor) return;
  for (auto& layer : kivEditor->textLayers)
    if (layer.id == *activeTextWidthReflowLayerId) layer.text = *activeTextWidthReflowOriginalText;
}

// Returns the base text size in overlay points together with the screen scale. A base size of 40
// with a fit of 0.25 gives 10. There is no result without an editor or image, or while the fit is
// not positive.
std::optional<std::pair<double, double>> EditVC::textRenderMetrics() const {
  if (!kivEditor) return std::nullopt;
  // The cropped image comes first, because text has to be measured against the picture that is
  // actually shown.
  auto image = kivEditor->croppedImage ? kivEditor->croppedImage->originalImage
                                       : kivEditor->loadOriginalImageIfNeeded();
  if (!image) return std::nullopt;
  const double fit = editor::textFitScale(textOverlayContainer->bounds().size, image->size());
  if (fit <= 0) return std::nullopt;
  return std::make_pair(kivEditor->baseTextSize() * fit, ui::Screen::main().scale);
}

// The order matters: the layer is restored while the snapshot still exists, then the preview is
// rendered from the restored data, and only then is the session dropped. Deselecting last returns
// to overview and syncs the layer views.
void EditVC::textCloseTap() {
  restoreTextEditSession();
  renderPreview(std::nullopt, false);
  updateStackButton();
  clearTextWidthReflow();
  textEditSessionSnapshot.reset();
  selectTextLayer(std::nullopt);
}

// Edits are written to the layer as they are made, so accepting them only means discarding the
// snapshot; there is nothing left to store or render.
void EditVC::textDoneTap() {
  clearTextWidthReflow();
  textEditSessionSnapshot.reset();
  selectTextLayer(std::nullopt);
}

void EditVC::textToolTitleTap() {
  if (textPanelMode == TextPanelMode::edit && selectedTextLayerIndex()) beginInlineTextEdit();
}

// The selected layer's controls.

void EditVC::updateTextControls() {
  const auto index = selectedTextLayerIndex();
  if (!index) return;
  const TextLayerModel layer = kivEditor->textLayers[*index];
  // A layer with the style "none" has its four captioned buttons dimmed and disabled. The colour
  // swatches and the date switch are not affected.
  const bool disabled = layer.styleId == "none";
  const double alpha = disabled ? kDimmedAlpha : 1.0;
  std::pair<std::weak_ptr<ZLabelSubHeader>, std::weak_ptr<ZButtonLink>> rows[] = {
      {textPositionTitle, textPositionBtn},
      {textSizeTitle, textSizeBtn},
      {textRotationTitle, textRotationBtn},
      {textAlignTitle, textAlignBtn}};
  for (const auto& [caption, button] : rows) {
    if (auto c = caption.lock()) c->setAlpha(alpha);
    if (auto b = button.lock()) {
      b->setAlpha(alpha);
      b->setEnabled(!disabled);
    }
  }
  updateTextPanelButtonTitles(layer);
}

int64_t EditVC::textLayerFontSize(const TextLayerModel& layer) const {
  return editor::textLayerFontSize(kivEditor ? kivEditor->baseTextSize() : 0,
                                   KivEditor::fontSpec(layer.styleId).sizeMultiplier,
                                   layer.sizePreset, layer.scale);
}

// Takes its values from the layer passed in, not from the stored one, so callers hand over the
// same copy they have just written.
void EditVC::updateTextPanelButtonTitles(const TextLayerModel& layer) {
  if (auto b = textPositionBtn.lock()) b->setTitle(editor::textPositionTitle(layer.positionPreset));
  if (auto b = textSizeBtn.lock())
    b->setTitle(editor::textSizeTitle(layer.sizePreset, textLayerFontSize(layer)));
  if (auto b = textAlignBtn.lock()) b->setTitle(editor::textAlignmentTitle(layer.alignment));
  if (auto b = textRotationBtn.lock()) b->setTitle(editor::textRotationTitle(layer.rotation));
  updateTextColorSwatches(&layer);
}

// Common path for edits to the selected layer: copy, change, write back, refresh the labels. It
// returns false without calling the function when nothing is selected. Syncing the layer views and
// rendering are left to the caller.
bool EditVC::changeSelectedTextLayer(const std::function<void(TextLayerModel&)>& change) {
  const auto index = selectedTextLayerIndex();
  if (!index) return false;
  TextLayerModel layer = kivEditor->textLayers[*index];
  change(layer);
  // Written before the title update, which reads the text from the stored layer.
  writeSelectedTextLayer(layer);
  updateTextToolTitle();
  updateTextPanelButtonTitles(layer);
  return true;
}

void EditVC::applyTextPositionPreset(bool advance) {
  changeSelectedTextLayer([&](TextLayerModel& layer) {
    layer.positionPreset = editor::steppedPositionPreset(layer.positionPreset, advance);
  });
}

void EditVC::applyTextSizePreset(bool advance) {
  changeSelectedTextLayer([&](TextLayerModel& layer) {
    layer.sizePreset = editor::steppedSizePreset(layer.sizePreset, advance);
    // Choosing a preset discards any free scaling: a layer at 1.7 goes back to 1.0, so the preset
    // alone sets its size.
    layer.scale = 1.0;
  });
}

void EditVC::applyTextAlignment(bool forward) {
  changeSelectedTextLayer([&](TextLayerModel& layer) {
    layer.alignment = editor::cycledTextAlignment(layer.alignment, forward);
  });
}

// Runs one of the preset steps forward and then does the refresh that changeSelectedTextLayer
// leaves out. The overview is reloaded as well, because its cells can show the changed layer.
void EditVC::applyTextPanelChange(void (EditVC::*operation)(bool)) {
  (this->*operation)(true);
  if (auto list = textCollectionView.lock(); list && textPanelMode == TextPanelMode::overview)
    list->reloadData();
  syncTextLayerViews();
  renderPreview(std::nullopt, false);
  updateStackButton();
}

void EditVC::textPositionBtnTap() { applyTextPanelChange(&EditVC::applyTextPositionPreset); }
void EditVC::textSizeBtnTap() { applyTextPanelChange(&EditVC::applyTextSizePreset); }
void EditVC::textAlignBtnTap() { applyTextPanelChange(&EditVC::applyTextAlignment); }

void EditVC::textRotatetBtnTap() {
  const auto index = selectedTextLayerIndex();
  if (!index) return;
  TextLayerModel layer = kivEditor->textLayers[*index];
  layer.rotation = editor::nextQuarterTurn(layer.rotation);
  writeSelectedTextLayer(layer);
  updateTextToolTitle();
  // A turn by button ends any snapping left from a rotation gesture, and both guides are called
  // without a position. This extra work is why rotation does not go through applyTextPanelChange.
  rotationSnap = {};
  showXGuide(std::nullopt, true);
  showYGuide(std::nullopt, true);
  updateTextPanelButtonTitles(layer);
  syncTextLayerViews();
  renderPreview(std::nullopt, false);
  updateStackButton();
}

void EditVC::presentTextLayerLimitAlert() {
  auto alert = ui::AlertController::make(std::nullopt, "Text layer limit reached",
                                         ui::AlertController::Style::alert);
  alert->addAction(ui::AlertAction::make("OK"));
  present(alert, true);
}

void EditVC::addTextLayerBtnTap() {
  if (!kivEditor) return;
  // Checked before anything is changed, so reaching the limit leaves the remove mode and the
  // selection as they were.
  if (!canAddTextLayer(kivEditor->textLayers)) {
    presentTextLayerLimitAlert();
    return;
  }
  if (isTextLayerRemoveModeEnabled) {
    isTextLayerRemoveModeEnabled = false;
    updateTextLayerRemoveMode();
    if (auto list = textCollectionView.lock()) list->reloadData();
  }
  std::vector<TextLayerStyleSeed> seeds;
  for (const auto& style : textStyles) seeds.push_back({style.id, style.defaultText});
  const auto id = addNewTextLayer(kivEditor->textLayers, seeds);
  if (!id) return;
  selectTextLayer(*id);
  // Must follow selectTextLayer, which clears this mark whenever the selection changes.
  unsavedNewTextLayerId = *id;
  updateTextPanelControls();
  if (auto list = textCollectionView.lock()) list->reloadData();
  // The new layer needs its view before the lookup in textLayerViews further down can find it.
  syncTextLayerViews();
  updateStackButton();
  renderPreview(std::nullopt, false);
  // The new layer hears the keys at once: typing opens its text for editing, the placeholder
  // selected, so the first keys replace it.
  if (auto it = textLayerViews.find(*id); it != textLayerViews.end()) {
    std::weak_ptr<EditVC> weak = self();
    const fnd::UUID layerId = *id;
    it->second->onTyping = [weak, layerId](const std::string& text) {
      auto s = weak.lock();
      if (!s) return;
      if (auto v = s->textLayerViews.find(layerId); v != s->textLayerViews.end()) {
        v->second->resignFirstResponder();
        v->second->onTyping = nullptr;
      }
      if (s->selectedTextLayerId != layerId || text == "\n") return;
      s->beginInlineTextEdit();
      if (auto overlay = s->activeTextEditOverlay.lock()) overlay->textView->insertText(text);
    };
    it->second->becomeFirstResponder();
  }
}

void EditVC::editTextLayerBtnTap() {
  if (textPanelMode != TextPanelMode::overview || !kivEditor) return;
  if (!kivEditor->textLayers.empty()) {
    // Toggles only while there are layers. With none, the call below still runs and forces the
    // mode off.
    isTextLayerRemoveModeEnabled = !isTextLayerRemoveModeEnabled;
    if (auto list = textCollectionView.lock()) list->reloadData();
  }
  updateTextLayerRemoveMode();
}

}  // namespace mirvok
