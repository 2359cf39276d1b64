/*
 * Hosts the save view in a sheet of fixed height and ties the coordinator's state to how that
 * sheet may close. The coordinator's onFinish dismisses it; the dismissal's completion and
 * viewDidDisappear both lead to runAfterDismiss(), where a flag lets only the first through.
 */
#include "editor/video/VideoSaveHostingController.h"

#include "editor/video/VideoSaveCoordinator.h"
#include "editor/video/VideoSaveView.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/uikit/PresentationController.h"
#include "ui/UIKitHelpers.h"

namespace mirvok {

std::shared_ptr<VideoSaveHostingController> VideoSaveHostingController::make(
    std::shared_ptr<VideoSaveCoordinator> coordinator, std::function<void()> afterDismiss) {
  auto vc = std::shared_ptr<VideoSaveHostingController>(
      new VideoSaveHostingController(std::move(coordinator), std::move(afterDismiss)));
  // Separate from the constructor because shared_from_this() needs a shared_ptr that already owns
  // the object.
  vc->start();
  return vc;
}

VideoSaveHostingController::VideoSaveHostingController(
    std::shared_ptr<VideoSaveCoordinator> coordinator, std::function<void()> afterDismiss)
    : sui::HostingController(sui::EmptyView()),
      coordinator_(std::move(coordinator)),
      afterDismiss_(std::move(afterDismiss)) {}

void VideoSaveHostingController::start() {
  // The coordinator is owned by this controller and stores the closures below, so a strong capture
  // would be a cycle that keeps both alive.
  std::weak_ptr<VideoSaveHostingController> weak =
      std::static_pointer_cast<VideoSaveHostingController>(shared_from_this());
  setRootView(VideoSaveView{coordinator_, [] { return availableDiskCapacity(); },
                            [weak](std::shared_ptr<ui::AlertController> alert) {
                              if (auto s = weak.lock()) s->present(alert, true);
                            }});
  coordinator_->onFinish = [weak] {
    auto s = weak.lock();
    if (!s) return;
    s->dismiss(true, [weak] {
      if (auto s = weak.lock()) s->runAfterDismiss();
    });
  };
  applyDetent();
  exportStateCancellable_ =
      coordinator_->exportState.publisher()
          .receive(fnd::DispatchQueue::main())
          .sink([weak](const VideoSaveCoordinator::ExportState& state) {
            // An error is not idle either, so a failed export also blocks the swipe until its
            // state is reset.
            if (auto s = weak.lock()) s->isModalInPresentation = !state.isIdle();
          });
}

void VideoSaveHostingController::viewWillAppear(bool animated) {
  sui::HostingController::viewWillAppear(animated);
  if (auto c = ui::Color::named("ColorBackground")) view()->setBackgroundColor(*c);
  applyDetent();
}

// Does nothing while there is no sheet controller, and can be repeated because it replaces the
// detents.
void VideoSaveHostingController::applyDetent() {
  if (auto* sheet = sheetPresentationController()) {
    sheet->detents = {ui::Detent::height(kDetentIdentifier, kHeight)};
    sheet->prefersGrabberVisible = false;
  }
}

void VideoSaveHostingController::viewWillDisappear(bool animated) {
  sui::HostingController::viewWillDisappear(animated);
  // Noted here because the dismissal may no longer be reported once the view has disappeared.
  disappearingForGood_ = isBeingDismissed();
}

void VideoSaveHostingController::viewDidDisappear(bool animated) {
  sui::HostingController::viewDidDisappear(animated);
  if (disappearingForGood_ || isBeingDismissed()) runAfterDismiss();
}

void VideoSaveHostingController::runAfterDismiss() {
  if (didRunAfterDismiss_) return;
  // Set before the call, so a callback that leads back here does not run twice.
  didRunAfterDismiss_ = true;
  if (afterDismiss_) afterDismiss_();
}

}  // namespace mirvok
