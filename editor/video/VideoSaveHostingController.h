#pragma once

#include <functional>
#include <memory>

#include "platform/combine/AnyCancellable.h"
#include "platform/swiftui/HostingController.h"

namespace mirvok {

class VideoSaveCoordinator;
struct VideoSaveView;

// The save sheet over the video editor: 360 points high without a grabber, closed by the
// coordinator's onFinish, kept from being swiped away while an export runs or failed, and
// running `afterDismiss` exactly once however it closed.
class VideoSaveHostingController final : public sui::HostingController {
 public:
  static constexpr const char* kDetentIdentifier = "video-save-360";
  static constexpr double kHeight = 360;

  static std::shared_ptr<VideoSaveHostingController> make(
      std::shared_ptr<VideoSaveCoordinator> coordinator, std::function<void()> afterDismiss);

  const std::shared_ptr<VideoSaveCoordinator>& coordinator() const { return coordinator_; }

 protected:
  VideoSaveHostingController(std::shared_ptr<VideoSaveCoordinator> coordinator,
                             std::function<void()> afterDismiss);
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

 private:
  void start();
  void applyDetent();
  void runAfterDismiss();

  std::shared_ptr<VideoSaveCoordinator> coordinator_;
  std::function<void()> afterDismiss_;
  sui::AnyCancellable exportStateCancellable_;
  bool didRunAfterDismiss_ = false;
  bool disappearingForGood_ = false;  // being dismissed when the disappearance began
};

}  // namespace mirvok
