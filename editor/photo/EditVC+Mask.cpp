// The motion tool's mask brush and blur modes, and which preview gestures they leave on.

#include "editor/photo/DrawingView.h"
#include "editor/photo/EditVC.h"
#include "editor/photo/MotionPathView.h"
#include "editor/photo/ToolPanelRules.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Haptics.h"
#include "platform/uikit/LongPressGestureRecognizer.h"
#include "platform/uikit/PanGestureRecognizer.h"
#include "platform/uikit/PinchGestureRecognizer.h"
#include "render/photo/ImageUtilities.h"
#include "render/photo/MotionBlurKernels.h"

namespace mirvok {
namespace {

constexpr const char* kMotionFlowModesKey = "motionFlowModes";
// Opacity of a motion control or path that stays visible but takes no input at the moment.
constexpr double kDimmedAlpha = 0.3;

bool motionFlowModesEnabled() {
  return fnd::UserDefaults::standard()->boolean(kMotionFlowModesKey);
}

// A view that no longer exists counts as not shown.
bool isShown(const std::weak_ptr<ui::View>& weak) {
  auto v = weak.lock();
  return v && !v->isHidden();
}

}  // namespace

// The overlay is found by its tag inside the preview image, so it is known only while it is a
// subview there. A tagged view of another class gives null.
std::shared_ptr<DrawingView> EditVC::maskOverlay() const {
  auto image = previewImageView.lock();
  return image ? std::dynamic_pointer_cast<DrawingView>(image->viewWithTag(DrawingView::kTag))
               : nullptr;
}

// Adds the overlay to the preview but does not store it in the edit; both callers do that
// themselves. It covers the rectangle of the displayed picture, or the whole image view when that
// rectangle is not known.
std::shared_ptr<DrawingView> EditVC::makeMaskOverlay() {
  auto image = previewImageView.lock();
  if (!image) return nullptr;
  auto overlay = DrawingView::make(displayedImageRect(*image).value_or(image->bounds()));
  overlay->setAlpha(DrawingView::kOverlayAlpha);
  overlay->setTag(DrawingView::kTag);
  image->addSubview(overlay);
  return overlay;
}

// The edit's mask as a view this screen may change: the overlay on screen, else a new overlay
// holding the edit's stored mask, which becomes the edit's.
std::shared_ptr<DrawingView> EditVC::editableMask() {
  // Null as long as the edit has no mask; the first one is made by twoSliderMaskBtnTap alone.
  if (!kivEditor || !kivEditor->adjustments->drawingView) return nullptr;
  // This is a reference to the edit's own pointer, not a copy. Everything needed from the old mask
  // must be read before drawingView is replaced further down, because from then on mask names the
  // new overlay.
  const auto& mask = kivEditor->adjustments->drawingView;
  auto overlay = maskOverlay();
  if (overlay && overlay.get() == mask.get()) return overlay;
  // The overlay on screen is not the edit's mask, so it goes before another with the same tag is
  // added; otherwise the lookup by tag could find the wrong one.
  if (overlay) overlay->removeFromSuperview();
  overlay = makeMaskOverlay();
  if (!overlay) return nullptr;
  overlay->setMaskImage(mask->maskImage());
  overlay->setVisibleMaskImage(mask->visibleMaskImage());
  overlay->setInverted(mask->inverted());
  overlay->setNeedsDisplay();
  // A rebuilt overlay starts hidden and without touches, because buttons that merely need the mask
  // come through here too. twoSliderMaskBtnTap shows it when painting begins.
  overlay->setHidden(true);
  overlay->setUserInteractionEnabled(false);
  kivEditor->adjustments->drawingView = overlay;
  if (auto invert = toolPanels.maskInvertBtn.lock())
    invert->setImage(
        ui::Image::named(overlay->inverted() ? "icon-mask-invert-on" : "icon-mask-invert-off"));
  return overlay;
}

void EditVC::stopMaskPainting() {
  // Hidden first, since both update calls below read whether this bar is shown.
  if (auto bar = toolPanels.maskToolbarView.lock()) bar->setHidden(true);
  updatePreviewGestures();
  if (auto overlay = maskOverlay()) {
    overlay->setHidden(true);
    overlay->setUserInteractionEnabled(false);
  }
  // Gives the motion path its touches back now that the bar is hidden, and then works the preview
  // gestures out again with that result.
  updateMotionPathInteraction();
}

// Without a mask the tap makes one and opens the toolbar; with one it opens or closes the toolbar,
// depending on whether the bar is hidden at that moment.
void EditVC::twoSliderMaskBtnTap() {
  if (!kivEditor) return;
  auto bar = toolPanels.maskToolbarView.lock();
  if (!kivEditor->adjustments->drawingView) {
    auto overlay = makeMaskOverlay();
    if (!overlay) return;
    // Stored at once, so the next tap finds a mask and takes the toggle path.
    kivEditor->adjustments->drawingView = overlay;
    if (auto pill = stackButton.lock()) pill->setHidden(true);
    if (bar) bar->setHidden(false);
    updatePreviewGestures();
    updateMotionPathInteraction();
    return;
  }
  auto overlay = editableMask();
  // A toolbar that no longer exists is handled like an open one: the closing branch runs and
  // painting ends.
  if (bar && bar->isHidden()) {
    if (auto pill = stackButton.lock()) pill->setHidden(true);
    bar->setHidden(false);
    updatePreviewGestures();
    if (overlay) {
      overlay->setHidden(false);
      overlay->setUserInteractionEnabled(true);
    }
  } else {
    updateStackButton();
    if (bar) bar->setHidden(true);
    updatePreviewGestures();
    if (overlay) {
      overlay->setHidden(true);
      overlay->setUserInteractionEnabled(false);
    }
  }
  updateMotionPathInteraction();
  renderPreview(std::nullopt, false);
}

void EditVC::maskBrushBtn() {
  auto overlay = editableMask();
  if (!overlay) return;
  // The icon shows the mode now in force: the add icon while brushEnable is true, the remove icon
  // otherwise.
  overlay->brushEnable = !overlay->brushEnable;
  if (auto b = toolPanels.maskBrushBtn.lock())
    b->setImage(ui::Image::named(overlay->brushEnable ? "icon-mask-add" : "icon-mask-remove"));
}

void EditVC::maskBrushSizeBtn() {
  auto overlay = editableMask();
  if (!overlay) return;
  // Index, points and icon come from one step of the rule and are stored together, so the button
  // always shows the size the brush has.
  const editor::BrushSize size = editor::nextBrushSize(overlay->brushSizeInt);
  overlay->brushSizeInt = size.index;
  overlay->brushSize = size.points;
  if (auto b = toolPanels.maskBrushSizeBtn.lock()) b->setImage(ui::Image::named(size.image));
  fnd::print("Brush size set to: " + std::to_string(int64_t(size.points)) + ".0");
}

void EditVC::maskInvertBtn() {
  auto overlay = editableMask();
  if (!overlay) return;
  overlay->setInverted(!overlay->inverted());
  if (auto b = toolPanels.maskInvertBtn.lock())
    b->setImage(
        ui::Image::named(overlay->inverted() ? "icon-mask-invert-on" : "icon-mask-invert-off"));
  // Inverting changes the result at once and needs a render; the two brush settings above affect
  // later strokes only and ask for none.
  renderPreview(std::nullopt, false);
}

void EditVC::maskDone() {
  updateStackButton();
  stopMaskPainting();
  updateMaskButtonTitle();
  renderPreview(std::nullopt, false);
}

void EditVC::maskDelete() {
  if (!kivEditor || !kivEditor->adjustments->drawingView) return;
  if (auto overlay = editableMask()) {
    // Only the images are cleared; the overlay stays in the edit as an empty mask. The button
    // title then reads OFF, and the next tap on the mask button reopens this overlay instead of
    // making one.
    overlay->setMaskImage(nullptr);
    overlay->setVisibleMaskImage(nullptr);
    overlay->setNeedsDisplay();
  }
  updateStackButton();
  stopMaskPainting();
  updateMaskButtonTitle();
  renderPreview(std::nullopt, false);
}

void EditVC::restoreMaskOnCancel() {
  if (kivEditor && kivEditor->adjustments->drawingView) {
    updateStackButton();
    stopMaskPainting();
    // The pair the panel opened with, absent images included.
    if (auto overlay = editableMask()) {
      overlay->setMaskImage(startValues.maskStartValue);
      overlay->setVisibleMaskImage(startValues.visableMaskStartValue);
      overlay->setNeedsDisplay();
    }
    // Comes after the images are put back, because the title is read from the mask image.
    updateMaskButtonTitle();
  }
  // Dropped even when the edit has no mask, so the panel's next opening cannot fall back on old
  // images.
  startValues.maskStartValue = nullptr;
  startValues.visableMaskStartValue = nullptr;
}

void EditVC::updateMaskButtonTitle() {
  const auto& mask = kivEditor ? kivEditor->adjustments->drawingView : nullptr;
  if (auto b = toolPanels.maskBtn.lock())
    b->setTitle(std::string(mask && mask->maskImage() ? "MASK: ON" : "MASK: OFF"));
}

// Motion modes.

void EditVC::configureMotionModes() {
  if (!motionFlowModesEnabled()) {
    hideMotionModes();
    return;
  }
  if (auto v = toolPanels.motionModeBtn.lock()) v->setHidden(false);
  applyMotionMode();
}

void EditVC::hideMotionModes() {
  // The mode button shows only with the flag, and the direction slider is then always usable.
  if (auto v = toolPanels.motionModeBtn.lock()) v->setHidden(true);
  if (auto s = toolPanels.twoSlider1.lock()) {
    s->setEnabled(true);
    s->setAlpha(1);
  }
  if (auto v = toolPanels.directionImageView.lock()) v->setAlpha(1);
  if (motionPathView) {
    motionPathView->setHidden(true);
    motionPathView->setUserInteractionEnabled(false);
  }
  // Comes after the path view has been hidden, since a visible path that takes touches counts in
  // this decision.
  updatePreviewGestures();
}

// Brings title, slider, direction image and path view into line with the mode stored in the edit.
// It does not render; motionModeTapped does that itself.
void EditVC::applyMotionMode() {
  if (!kivEditor) return;
  LAdjustments& edit = *kivEditor->adjustments;
  const int64_t mode = editor::motionModeIndex(edit.motionMode);
  if (auto b = toolPanels.motionModeBtn.lock()) b->setTitle(editor::motionModeTitle(mode));
  const bool angled = editor::motionModeHasAngle(mode);
  if (auto s = toolPanels.twoSlider1.lock()) {
    s->setEnabled(angled);
    s->setAlpha(angled ? 1 : kDimmedAlpha);
  }
  if (auto v = toolPanels.directionImageView.lock()) v->setAlpha(angled ? 1 : kDimmedAlpha);
  if (mode == 3) {
    // Mode 3 follows a drawn path. The default is filled in only when the edit has none, so a path
    // already drawn survives a tour through the other modes.
    if (edit.motionPath.empty()) edit.motionPath = defaultMotionPath();
    showMotionPathView();
    return;
  }
  if (motionPathView) {
    motionPathView->setHidden(true);
    motionPathView->setUserInteractionEnabled(false);
  }
  updatePreviewGestures();
}

void EditVC::motionModeTapped() {
  if (!kivEditor) return;
  LAdjustments& edit = *kivEditor->adjustments;
  // Steps through 0, 1, 2, 3 and round again: from 3 it is (3 + 1) % 4 = 0.
  edit.motionMode = (editor::motionModeIndex(edit.motionMode) + 1) % 4;
  ui::SelectionFeedbackGenerator().selectionChanged();
  applyMotionMode();
  renderPreview(std::nullopt, false);
}

void EditVC::showMotionPathView() {
  auto image = previewImageView.lock();
  if (!image || !kivEditor) return;
  // Worked out at each showing, because the displayed picture may have changed its shape since the
  // view was made, for example by a crop.
  const cg::Rect frame = displayedImageRect(*image).value_or(image->bounds());
  if (!motionPathView) {
    motionPathView = MotionPathView::make(frame);
    std::weak_ptr<EditVC> weak = self();
    // The editor owns this view, so the callback holds the editor weakly to avoid a cycle.
    motionPathView->onPathDrawn = [weak](const std::vector<cg::Point>& path) {
      if (auto s = weak.lock()) s->motionPathDrawn(path);
    };
  }
  if (motionPathView->superview().get() != image.get()) image->addSubview(motionPathView);
  motionPathView->setFrame(frame);
  // A mask overlay added later would otherwise lie above the path.
  image->bringSubviewToFront(motionPathView.get());
  motionPathView->normalizedPath = kivEditor->adjustments->motionPath;
  // Redraws from the path and frame assigned just before, so it has to follow both.
  motionPathView->updatePathLayers();
  motionPathView->setHidden(false);
  // Must come after the view is made visible, as the method skips a hidden path.
  updateMotionPathInteraction();
}

void EditVC::motionPathDrawn(const std::vector<cg::Point>& path) {
  if (!kivEditor) return;
  kivEditor->adjustments->motionPath = path;
  renderPreview(std::nullopt, false);
}

void EditVC::updateMotionPathInteraction() {
  if (motionPathView && !motionPathView->isHidden()) {
    // While the mask toolbar is open, touches belong to the mask, so the path is dimmed and lets
    // them through.
    const bool takesTouches = !isShown(toolPanels.maskToolbarView);
    motionPathView->setUserInteractionEnabled(takesTouches);
    motionPathView->setAlpha(takesTouches ? 1 : kDimmedAlpha);
  }
  updatePreviewGestures();
}

// Nothing calls this by itself when the state it reads changes. Whoever changes the selected menu,
// the mask toolbar or the path view has to do that first and then call it, or the gestures stay as
// they were.
void EditVC::updatePreviewGestures() {
  const bool pathTakesTouches =
      motionPathView && !motionPathView->isHidden() && motionPathView->isUserInteractionEnabled();
  const bool allowed = editor::previewGesturesAllowed(
      selectedMenu_ == text, isShown(toolPanels.maskToolbarView), pathTakesTouches);
  if (longpress) longpress->setEnabled(allowed);
  if (auto scroll = previewScrollView.lock()) {
    if (const auto& pan = scroll->panGestureRecognizer()) pan->setEnabled(allowed);
    if (const auto& pinch = scroll->pinchGestureRecognizer()) pinch->setEnabled(allowed);
  }
  // Where the scroll view may not zoom for the layers' sake, the magnifier may.
  if (magnifierPinch) magnifierPinch->setEnabled(selectedMenu_ == text);
}

}  // namespace mirvok
