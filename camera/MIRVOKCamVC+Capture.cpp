// The camera's image path: the capture session, every live frame with the selected look, the
// shutter and the photo pipeline.

#include <algorithm>

#include "camera/MIRVOKCamVC.h"
#include "home/HomeVC.h"
#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/Logger.h"
#include "platform/uikit/AlertController.h"
#include "platform/uikit/Haptics.h"

namespace mirvok {

// The block owns the session, so it lives until it has stopped, even when the member already
// points to a new one.
void MIRVOKCamVC::stopSessionAsync() {
  if (!captureSession) return;
  sessionQueue_->async([session = captureSession] { session->stopRunning(); });
}

// Bridges the video queue and the screen. It holds the screen weakly, reads the shared state
// through the slot, and touches the screen's members only in the block it sends to the main queue.
// Its generation is fixed when it is made, which is how frames of a replaced session are
// recognised.
class MIRVOKCamVC::FrameReceiver : public av::CaptureVideoDataOutputSampleBufferDelegate {
 public:
  FrameReceiver(std::weak_ptr<MIRVOKCamVC> screen, std::shared_ptr<ci::Context> context,
                std::shared_ptr<const CaptureSnapshotSlot> slot, uint64_t generation)
      : screen_(std::move(screen)), context_(std::move(context)), slot_(std::move(slot)),
        generation_(generation) {}

  void captureOutputDidOutput(const av::SampleBufferRef& sample) override;
  void captureOutputDidDrop(const av::SampleBufferRef& sample) override;

 private:
  std::weak_ptr<MIRVOKCamVC> screen_;
  std::shared_ptr<ci::Context> context_;
  std::shared_ptr<const CaptureSnapshotSlot> slot_;
  uint64_t generation_;
};

// Builds a new session each time, also on the way back from a review. The review flag has to be
// cleared before the snapshot is published, since the queued start and the frame receiver both
// refuse to work while it is set.
void MIRVOKCamVC::setupCaptureSession(av::CaptureDevicePosition position) {
  actionView->setHidden(true);
  isReviewing = false;
  exitBtn->setImage(ui::Image::named("icon-CLOSE-CAM"));
  currentCameraPosition = position;
  lastZoomFactor = 1.0;

  // The previous session stops on the session queue before the new one can start there.
  stopSessionAsync();
  // The old session has its stop queued just above, so a stop still owed to its pending shots is
  // cancelled.
  stopAfterShots_ = false;
  captureSession = av::CaptureSession::make();
  captureSession->setSessionPreset(av::kCaptureSessionPresetPhoto);
  videoDataOutput.reset();
  photoOutput.reset();
  // Raised before publishing: a receiver made for generation 3 now reads 4 in the slot and drops
  // its frames.
  ++generation_;
  publishSnapshot();

  auto device = av::CaptureDevice::defaultDevice(position);
  if (!device) return;

  // The exposure start value, on the camera that is being set up.
  av::ErrorRef error;
  // The device can be configured only while locked. When the lock fails, the setup goes on with
  // the exposure as it is.
  if (device->lockForConfiguration(&error)) {
    if (device->isExposureModeSupported(av::CaptureExposureMode::continuousAutoExposure)) {
      device->setExposureMode(av::CaptureExposureMode::continuousAutoExposure);
      if (device->isExposurePointOfInterestSupported())
        device->setExposureTargetBias(std::clamp(expoSlider->value(),
                                                 device->minExposureTargetBias(),
                                                 device->maxExposureTargetBias()));
    }
    device->unlockForConfiguration();
  } else {
    fnd::print("Error locking for configuration: " + (error ? error->localizedDescription() : ""));
  }

  if (!device->hasFlash()) {
    flashBtn->setHidden(true);
    flashBtn->setEnabled(false);
  }

  // Both early returns below leave `photoOutput` null, and capturePhoto tests for that before it
  // asks for a photo.
  std::shared_ptr<av::CaptureDeviceInput> input;
  try {
    input = av::CaptureDeviceInput::make(device);
  } catch (const fnd::Error& e) {
    fnd::print("Could not open the camera: " + e.localizedDescription());
    return;
  }
  if (!captureSession->canAddInput(input)) return;
  captureSession->addInput(input);

  photoOutput = av::CapturePhotoOutput::make();
  captureSession->addOutput(photoOutput);

  videoDataOutput = av::CaptureVideoDataOutput::make();
  // Made after the generation was raised, so that its number matches the published snapshot; with
  // the old number it would drop every frame.
  frameReceiver_ = std::make_shared<FrameReceiver>(self(), context, snapshot_, generation_);
  videoDataOutput->setSampleBufferDelegate(frameReceiver_, fnd::DispatchQueue::make("videoQueue"));
  captureSession->addOutput(videoDataOutput);

  // Started only while it is still the screen's session and no review is shown.
  std::weak_ptr<av::CaptureSession> weakSession = captureSession;
  // The block carries copies of what it needs and not the screen, so it reads no screen member
  // from the session queue.
  sessionQueue_->async([weakSession, slot = snapshot_, generation = generation_] {
    auto session = weakSession.lock();
    if (!session) return;
    const auto shot = slot->get();
    if (shot->generation != generation || shot->reviewing) return;
    session->startRunning();
  });
}

// Renders on the video queue and leaves only the assignment to the main queue.
void MIRVOKCamVC::FrameReceiver::captureOutputDidOutput(const av::SampleBufferRef& sample) {
  const auto buffer = sample ? sample->imageBuffer() : nullptr;
  if (!buffer) return;
  // A frame of an older session, or one that comes during the review, is not shown.
  const auto shot = slot_->get();
  if (shot->generation != generation_ || shot->reviewing) return;
  const cg::ImageRef bitmap =
      renderPreviewFrame(ci::Image::fromPixelBuffer(*buffer), *shot, *context_);
  if (!bitmap) return;
  // The bitmap stays landscape; the orientation tag makes the view turn it, so no pixels are moved
  // for that.
  auto picture = ui::Image::make(*bitmap, 1, ui::Image::Orientation::right);
  if (!picture) return;
  // The checks are repeated here because a review may have opened, or the session been replaced,
  // while the frame was rendered and waited for the main queue.
  fnd::DispatchQueue::main()->async([screen = screen_, picture, shot] {
    auto s = screen.lock();
    if (!s || s->isReviewing || s->snapshot()->generation != shot->generation) return;
    s->previewImageView->setImage(picture);
    // Records the look that is really in the shown frame, which can lag behind the selected one.
    s->previewFrameLook = shot->lookID;
  });
}

void MIRVOKCamVC::FrameReceiver::captureOutputDidDrop(const av::SampleBufferRef& sample) {
  // A drop without a sample or a reason is passed over silently; an unknown reason is still
  // logged.
  const std::string reason = sample ? sample->droppedFrameReason() : std::string();
  if (reason.empty()) return;
  if (reason == av::kDroppedFrameReasonFrameWasLate)
    fnd::print("didDrop: FrameWasLate");
  else if (reason == av::kDroppedFrameReasonOutOfBuffers)
    fnd::print("didDrop: OutOfBuffers");
  else if (reason == av::kDroppedFrameReasonDiscontinuity)
    fnd::print("didDrop: Discontinuity");
  else
    fnd::print("didDrop: No reason");
}

// --- Shutter ---

void MIRVOKCamVC::capturePhoto() {
  // Releases whose feedback has not come yet count towards the limit too.
  const auto waiting = std::count_if(pendingShots_.begin(), pendingShots_.end(),
                                     [](const PendingShot& p) { return !p.released; });
  // With a limit of 10, eight released photos and two waiting ones already refuse the next.
  if (phStackCount + waiting >= kMaxPhotos) {
    auto alert = ui::AlertController::make("Max 10 Photos",
                                           "You can only take a series of max 10 photos at the time",
                                           ui::AlertController::Style::alert);
    alert->addAction(ui::AlertAction::make("OK"));
    present(alert, true);
    openReview();
    return;
  }
  const auto device = currentDevice();
  if (!device || !photoOutput) {
    fnd::print("Unable to access camera device from capture session.");
    return;
  }
  av::CapturePhotoSettings settings;
  // Without a flash, or with another mode than on or off, the settings keep their default flash
  // mode.
  if (device->hasFlash()) {
    switch (flashMode) {
      case av::CaptureFlashMode::off:
        settings.flashMode = av::CaptureFlashMode::off;
        break;
      case av::CaptureFlashMode::on:
        settings.flashMode = av::CaptureFlashMode::on;
        break;
      default:
        fnd::print("nothing");
    }
  }
  // The look and the camera of this moment are the photo's.
  pendingShots_.push_back({snapshot(), false});
  photoOutput->capturePhoto(settings, std::static_pointer_cast<av::CapturePhotoCaptureDelegate>(self()));
}

// The callback names no photo, so the oldest unreleased entry is taken, which relies on releases
// coming in the order of the requests. The entry moves from the waiting ones to the count: 3 taken
// and 2 waiting become 4 and 1, and the total for the limit stays 5.
void MIRVOKCamVC::willCapturePhoto() {
  for (auto& shot : pendingShots_)
    if (!shot.released) {
      shot.released = true;
      break;
    }
  ++phStackCount;
  phStackLabel->setText(std::to_string(phStackCount));
  // The photo itself is not processed yet, so the stack shows the current preview frame.
  phStackImageView->setImage(previewImageView->image());
  photoStackView->setHidden(false);
  ui::ImpactFeedbackGenerator(ui::ImpactFeedbackGenerator::Style::medium).impactOccurred();
  std::weak_ptr<ui::ImageView> preview = previewImageView;
  ui::View::animate(
      0.1,
      [preview] {
        if (auto p = preview.lock()) p->setAlpha(0.1);
      },
      [preview](bool) {
        ui::View::animate(0.1, [preview] {
          if (auto p = preview.lock()) p->setAlpha(1.0);
        });
      });
  // This shot is still in `pendingShots_`, so openReview puts off the stop until it has been
  // delivered.
  if (phStackCount >= kMaxPhotos) openReview();
}

// Undoes the count of a released photo that came to nothing. The trash may have set the count to 0
// in the meantime, hence the lower bound.
void MIRVOKCamVC::takeBackRelease() {
  phStackCount = std::max<int64_t>(0, phStackCount - 1);
  phStackLabel->setText(std::to_string(phStackCount));
  if (phStackCount == 0 && capturedPhotos.empty()) photoStackView->setHidden(true);
}

// Results are matched to requests by order, front first. The entry is removed before the error is
// looked at; if a failure left it there, the next photo would get the wrong look and camera.
void MIRVOKCamVC::didFinishProcessingPhoto(const std::shared_ptr<av::CapturePhoto>& photo,
                                           av::ErrorRef error) {
  if (pendingShots_.empty()) return;
  const PendingShot shot = pendingShots_.front();
  pendingShots_.pop_front();
  // The stop that openReview put off happens here, once the last shot is in, provided the review
  // is still open.
  if (pendingShots_.empty() && stopAfterShots_) {
    stopAfterShots_ = false;
    if (isReviewing) stopSessionAsync();
  }
  if (!photo) {
    fnd::print("Photo capture failed: " +
               (error ? error->localizedDescription() : std::string("no photo")));
    // A shot that failed before its release was never counted, so there is nothing to take back.
    if (shot.released) takeBackRelease();
    return;
  }
  fnd::print("Image orientation: " + std::to_string(photo->orientation()));
  // Counts until photoFinished, so that exitTap still sees this photo as content after it has left
  // `pendingShots_`.
  ++photosInProcess_;
  std::weak_ptr<MIRVOKCamVC> weak = self();
  // The process waits for a photo being processed before it exits.
  auto work = HomeVC::backgroundWork();
  // Entered before the operation is queued and left at its end, so the group is not empty in
  // between.
  work->enter();
  operationQueue->addOperation([weak, work, context = context, data = photo->fileDataRepresentation(),
                                orientation = photo->orientation(), snapshot = shot.snapshot] {
    std::optional<uint32_t> tag;
    // Zero or a negative value becomes a missing orientation, which processCapturedPhoto refuses.
    if (orientation > 0) tag = uint32_t(orientation);
    auto finished = processCapturedPhoto(data, tag, *snapshot, *context);
    fnd::DispatchQueue::main()->async([weak, finished = std::move(finished)] {
      if (auto s = weak.lock()) s->photoFinished(finished);
    });
    work->leave();
  });
}

// Runs on the main queue for good and dropped photos alike. A good one does not raise the stack
// count, because willCapturePhoto already did.
void MIRVOKCamVC::photoFinished(std::optional<CaptureImage> photo) {
  --photosInProcess_;
  if (!photo) {
    fnd::print("The captured photo could not be processed; it is dropped.");
    takeBackRelease();
    return;
  }
  capturedPhotos.push_back(std::move(*photo));
  reviewCollectionView->reloadData();
  if (!isReviewing) return;
  // A photo that finishes during the review joins it.
  if (capturedPhotos.size() == 1) previewImageView->setImage(capturedPhotos.front().processedImage);
  // The second photo to arrive replaces the single-photo actions with the review bar.
  showReviewBars();
}

}  // namespace mirvok
