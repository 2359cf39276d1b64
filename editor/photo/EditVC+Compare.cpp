// The compare press and the pinch magnifier on the preview, the cropper's result and the
// editor's segues.

#include <string>

#include "editor/cropper/CropperViewController.h"
#include "editor/photo/EditVC.h"
#include "editor/photo/ToolPanelRules.h"
#include "home/CroppedImage.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Logger.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/LongPressGestureRecognizer.h"
#include "platform/uikit/PinchGestureRecognizer.h"
#include "render/photo/ImageUtilities.h"
#include "ui/ToolDetailsHandoff.h"
#include "ui/UIKitHelpers.h"

namespace mirvok {

// Receives the cropper's answer for the editor.
class CropHandoff final : public CropperViewControllerDelegate {
 public:
  // The editor keeps this object in cropHandoff_, so the pointer back is weak; a strong one would
  // keep both alive for good.
  explicit CropHandoff(std::weak_ptr<EditVC> editor) : editor_(std::move(editor)) {}
  void cropperViewControllerDidConfirm(CropperViewController& cropper,
                                       const std::optional<CropperState>& state) override {
    // With the editor gone nobody else would close the cropper, so it is dismissed here.
    if (auto editor = editor_.lock())
      editor->cropperConfirmed(cropper, state);
    else
      cropper.dismiss(true);
  }
  void cropperViewControllerDidCancel(CropperViewController& cropper) override {
    if (auto editor = editor_.lock())
      editor->cropperCancelled(cropper);
    else
      cropper.dismiss(true);
  }

 private:
  std::weak_ptr<EditVC> editor_;
};

namespace {

std::string sizeText(const ui::Image& image) {
  return std::to_string(image.size().width) + " x " + std::to_string(image.size().height);
}

std::string vectorText(cg::Vector v) {
  return "(" + std::to_string(v.dx) + ", " + std::to_string(v.dy) + ")";
}

}  // namespace

void EditVC::presentCropper() {
  // Without an editor model or an original picture there is nothing to crop, and no cropper
  // appears.
  if (!kivEditor) return;
  auto original = kivEditor->loadOriginalImageIfNeeded();
  if (!original) return;
  fnd::print("inputImage size: " + sizeText(*original));
  auto cropper = CropperViewController::make(original, currentCropState, false);
  // Made on first use and kept for every later cropper. The state of the last confirmed crop goes
  // into the cropper above.
  if (!cropHandoff_) cropHandoff_ = std::make_shared<CropHandoff>(self());
  cropper->delegate = cropHandoff_;
  fnd::print("cropper.originalImage size: " + sizeText(*original));
  present(cropper, true);
}

void EditVC::cropperConfirmed(ui::ViewController& cropper,
                              const std::optional<CropperState>& state) {
  // The cut and its small preview are both made before anything in the edit changes, so a failure
  // at any step leaves the former crop in place.
  auto original = kivEditor ? kivEditor->loadOriginalImageIfNeeded() : nullptr;
  // Null when the original or the state is absent, as well as when the cut itself fails; all of
  // these end in the alert below.
  auto cut = original && state ? croppedImage(original, *state) : nullptr;
  if (original) fnd::print("inputImage size in confirmed: " + sizeText(*original));
  const auto previewSizeOfCrop =
      cut ? editor::croppedPreviewSize(cut->size(), previewSize) : cg::Size{0, 0};
  auto preview = cut && previewSizeOfCrop.width >= 1 && previewSizeOfCrop.height >= 1
                     ? resized(*cut, previewSizeOfCrop)
                     : nullptr;
  if (!cut) {
    // The pixels of the cut could not be made: the photo keeps the crop it had, and the user
    // hears why.
    std::weak_ptr<EditVC> weak = self();
    // The alert waits for the dismissal to finish, because UIKit does not present over a
    // controller that is still going away.
    cropper.dismiss(true, [weak] {
      auto s = weak.lock();
      if (!s) return;
      auto failed = ui::AlertController::make("Couldn't crop the photo",
                                              "This crop is too large to make. Try a smaller one.",
                                              ui::AlertController::Style::alert);
      failed->addAction(ui::AlertAction::make("OK", ui::AlertAction::Style::defaultStyle,
                                              [weak](ui::AlertAction&) {
                                                // A shared edit that is waiting comes up only after
                                                // OK, so it does not compete with the alert for the
                                                // screen.
                                                if (auto s = weak.lock())
                                                  s->presentPendingSharedEdit();
                                              }));
      applyAppTint(*failed);
      s->present(failed, true);
    });
    return;
  }
  // The cut was made but has no usable preview, for instance because a side would be shorter than
  // 1. The crop is then dropped as if it had been cancelled.
  if (!preview) {
    fnd::print("Something went wrong");
    cropperCancelled(cropper);
    return;
  }
  fnd::print("inputImage size after cropped in confirmed: " + sizeText(*cut));
  // The last value is the scale from cut to preview: a cut 4000 wide with a preview 1000 wide
  // gives 0.25.
  kivEditor->croppedImage = CroppedImage{cut, preview, preview->size().width / cut->size().width};
  fnd::print("cropScale prImage.size: " + sizeText(*preview));
  fnd::print("cropScale crImage: " + sizeText(*cut));
  currentCropState = state;
  // Comes after the new crop is stored, so the host captures its base with that crop in place.
  if (photoEditsHost) photoEditsHost->captureBasePreview();
  renderPreview(std::nullopt, false);
  // A confirmed crop closes the same way as a cancelled one: dismiss, then show a waiting shared
  // edit.
  cropperCancelled(cropper);
}

void EditVC::cropperCancelled(ui::ViewController& cropper) {
  // A shared link that came while the cropper was up is shown once it has gone.
  std::weak_ptr<EditVC> weak = self();
  cropper.dismiss(true, [weak] {
    if (auto s = weak.lock()) s->presentPendingSharedEdit();
  });
}

// Compare: the unedited picture while the finger stays on the preview.

void EditVC::installCompareGesture() {
  auto image = previewImageView.lock();
  if (!image) return;
  std::weak_ptr<EditVC> weak = self();
  // The editor keeps the recognizer, so its handler holds the editor weakly; a strong capture
  // would form a cycle.
  longpress = ui::LongPressGestureRecognizer::make([weak](ui::GestureRecognizer& g) {
    if (auto s = weak.lock()) s->longpressPreviewImageView(g.state());
  });
  image->addGestureRecognizer(longpress);
}

void EditVC::longpressPreviewImageView(ui::GestureRecognizer::State state) {
  using State = ui::GestureRecognizer::State;
  if (state == State::began) {
    fnd::print("UIGestureRecognizerStateBegan");
    // The start and the end of a press both raise this number, which makes a late swap
    // recognisable. If a press takes 5 and the finger lifts before the swap runs, the end makes it
    // 6, and the block finds 5 and does nothing.
    const uint64_t press = ++compareGeneration_;
    // Renders in flight or waiting are dropped so none replaces the unedited picture; the end
    // of the press asks for them again.
    compareCancelledRender_ =
        compareCancelledRender_ || renderQueue_->isRendering() || renderQueue_->hasWaiting();
    // Must follow the queue tests above, as nothing would be left waiting to find afterwards.
    // Those tests also keep an earlier true, so a render still owed is not forgotten.
    renderQueue_->cancelAll();
    ImageRef unedited;
    if (kivEditor)
      unedited =
          kivEditor->croppedImage ? kivEditor->croppedImage->previewImage : kivEditor->previewImage;
    std::weak_ptr<EditVC> weak = self();
    // Behind any render already running on the serial queue.
    renderQueue_->operationQueue()->addOperation([weak, press, unedited] {
      // The second hop, to the main queue, puts the swap behind anything the running render has
      // posted there before it ended.
      fnd::DispatchQueue::main()->async([weak, press, unedited] {
        auto s = weak.lock();
        if (!s || s->compareGeneration_ != press) return;  // that press has ended
        auto image = s->previewImageView.lock();
        if (!image) return;
        // The picture on screen is kept so the end of the press can put it back without rendering;
        // a view without one is remembered as an empty 0 by 0 image.
        s->rendedTemp = image->image() ? image->image() : ui::Image::make(0, 0, {}, 1);
        s->comparing_ = true;
        image->setImage(unedited);
        s->textOverlayContainer->setHidden(true);
      });
    });
    return;
  }
  // Movement of the finger during the press is ignored; ended, cancelled and failed all finish the
  // comparison alike.
  if (state != State::ended && state != State::cancelled && state != State::failed) return;
  fnd::print("UIGestureRecognizerStateEnded");
  ++compareGeneration_;
  // True only if the swap really took place. After a press too short for it, rendedTemp may still
  // hold the picture of an earlier press and must not be shown.
  if (comparing_) {
    comparing_ = false;
    if (auto image = previewImageView.lock()) image->setImage(rendedTemp);
  }
  textOverlayContainer->setHidden(false);
  // One new render makes up for all those dropped at the start of the press.
  if (compareCancelledRender_) {
    compareCancelledRender_ = false;
    renderPreview(std::nullopt, false);
  }
}

// The pinch magnifier.

void EditVC::installMagnifierGesture() {
  auto image = previewImageView.lock();
  if (!image) return;
  std::weak_ptr<EditVC> weak = self();
  magnifierPinch = ui::PinchGestureRecognizer::make([weak](ui::GestureRecognizer& g) {
    // The cast holds because this handler belongs to the pinch recognizer being made here and is
    // called with that one.
    if (auto s = weak.lock()) s->handlePinch(static_cast<ui::PinchGestureRecognizer&>(g));
  });
  // The delegate keeps the layers' own pinches to the layers.
  magnifierPinch->setDelegate(std::weak_ptr<ui::GestureRecognizerDelegate>(self()));
  // This is only the starting state; updatePreviewGestures sets it again from the same condition.
  magnifierPinch->setEnabled(selectedMenu_ == text);
  image->addGestureRecognizer(magnifierPinch);
}

void EditVC::handlePinch(ui::PinchGestureRecognizer& pinch) {
  auto view = pinch.view();
  if (!view) return;
  const cg::Rect b = view->bounds();
  const cg::Point at = pinch.location(view.get());
  // The fingers' distance from the middle of the view. In bounds of 400 by 300 a pinch at (250,
  // 100) gives (50, -50): right of the centre and above it.
  const cg::Vector fingers{at.x - b.midX(), at.y - b.midY()};
  const auto step = editor::magnifierStep(pinch.state(), pinch.scale(), fingers);
  // No step means this state of the pinch changes nothing.
  if (!step) return;
  // Steps that follow the fingers are applied directly, since an animation would lag behind them;
  // the animated step is left to the code below.
  if (!step->animated) {
    fnd::print("pinchCenter: " + vectorText(fingers));
    fnd::print("scale: " + std::to_string(step->scale));
    view->setTransform(step->transform);
    return;
  }
  std::weak_ptr<ui::View> weakView = view;
  ui::View::animate(editor::kMagnifierResetDuration, [weakView, t = step->transform] {
    if (auto v = weakView.lock()) v->setTransform(t);
  });
}

// Segues.

void EditVC::installSegues() {
  registerSegue("toolDetails", SegueKind::present,
                [] { return ui::Storyboard::instantiate(kStoryboard, "ToolDetailsVC"); });
}

void EditVC::prepareForSegue(const Segue& segue) {
  if (segue.identifier == "toolDetails") {
    // A destination that takes no tool gets none, but the pending sender is cleared in either
    // case, so the next segue does not inherit it.
    if (auto details = std::dynamic_pointer_cast<ToolDetailsHandoff>(segue.destination))
      details->setTool(pendingSegueSender_.value_or(""));
    pendingSegueSender_.reset();
    return;
  }
  fnd::print("Noting to prep");
}

}  // namespace mirvok
