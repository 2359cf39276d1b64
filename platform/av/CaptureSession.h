#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/av/CaptureDevice.h"
#include "platform/av/SampleBuffer.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/DispatchQueue.h"

namespace av {

inline constexpr const char* kCaptureSessionPresetPhoto = "AVCaptureSessionPresetPhoto";

// Reasons a dropped frame carries (kCMSampleBufferDroppedFrameReason_…).
inline constexpr const char* kDroppedFrameReasonFrameWasLate = "FrameWasLate";
inline constexpr const char* kDroppedFrameReasonOutOfBuffers = "OutOfBuffers";
inline constexpr const char* kDroppedFrameReasonDiscontinuity = "Discontinuity";

class CaptureSession;
struct SessionEngine;

// AVCaptureDeviceInput.
class CaptureDeviceInput {
 public:
  // Throws AVError without camera access or for a device that cannot be opened.
  static std::shared_ptr<CaptureDeviceInput> make(CaptureDeviceRef device);
  const CaptureDeviceRef& device() const { return device_; }

 private:
  explicit CaptureDeviceInput(CaptureDeviceRef d) : device_(std::move(d)) {}
  CaptureDeviceRef device_;
};

class CaptureVideoDataOutputSampleBufferDelegate {
 public:
  virtual ~CaptureVideoDataOutputSampleBufferDelegate() = default;
  virtual void captureOutputDidOutput(const SampleBufferRef& sample) = 0;
  // `sample` carries only its time and droppedFrameReason().
  virtual void captureOutputDidDrop(const SampleBufferRef& sample) { (void)sample; }
};

// AVCaptureVideoDataOutput: every frame on the delegate's serial queue; while the queue is
// still busy with a frame, newer ones are dropped (reason "FrameWasLate") unless told not to.
class CaptureVideoDataOutput {
 public:
  static std::shared_ptr<CaptureVideoDataOutput> make();
  void setSampleBufferDelegate(std::weak_ptr<CaptureVideoDataOutputSampleBufferDelegate> delegate,
                               std::shared_ptr<fnd::DispatchQueue> queue);
  // The delegate's queue: once a block run there ends, the frames handed out before it have.
  std::shared_ptr<fnd::DispatchQueue> sampleBufferCallbackQueue();
  void setAlwaysDiscardsLateVideoFrames(bool v) { discardsLate_ = v; }
  bool alwaysDiscardsLateVideoFrames() const { return discardsLate_; }

 private:
  friend struct SessionEngine;
  friend class CaptureSession;
  CaptureVideoDataOutput() = default;
  std::mutex mutex_;
  std::weak_ptr<CaptureVideoDataOutputSampleBufferDelegate> delegate_;
  std::shared_ptr<fnd::DispatchQueue> queue_;
  std::atomic<bool> discardsLate_{true};
  std::shared_ptr<std::atomic<int>> inFlight_ = std::make_shared<std::atomic<int>>(0);
};

struct CapturePhotoSettings {
  CaptureFlashMode flashMode = CaptureFlashMode::off;
};

// AVCapturePhoto: a JPEG of the frame, tagged with the sensor's orientation (EXIF 6: the
// landscape sensor held upright).
class CapturePhoto {
 public:
  CapturePhoto(fnd::Data jpeg, int orientation, CaptureFlashMode flash)
      : data_(std::move(jpeg)), orientation_(orientation), flash_(flash) {}
  const fnd::Data& fileDataRepresentation() const { return data_; }
  int orientation() const { return orientation_; }
  CaptureFlashMode flashMode() const { return flash_; }

 private:
  fnd::Data data_;
  int orientation_;
  CaptureFlashMode flash_;
};

class CapturePhotoCaptureDelegate {
 public:
  virtual ~CapturePhotoCaptureDelegate() = default;
  // On the main queue, at the moment of capture.
  virtual void willCapturePhoto() {}
  // On the main queue; the photo or the error.
  virtual void didFinishProcessingPhoto(const std::shared_ptr<CapturePhoto>& photo, ErrorRef error) = 0;
};

// AVCapturePhotoOutput.
class CapturePhotoOutput {
 public:
  static std::shared_ptr<CapturePhotoOutput> make();
  // The next frame of the running session, as a photo. Fails (through the delegate) when the
  // session is not running.
  void capturePhoto(const CapturePhotoSettings& settings,
                    std::weak_ptr<CapturePhotoCaptureDelegate> delegate);

 private:
  friend class CaptureSession;
  CapturePhotoOutput() = default;
  std::weak_ptr<SessionEngine> engine_;
};

// AVCaptureSession: frames from its camera, timed by fnd::Clock, to its outputs.
class CaptureSession {
 public:
  static std::shared_ptr<CaptureSession> make();
  ~CaptureSession();
  CaptureSession(const CaptureSession&) = delete;
  CaptureSession& operator=(const CaptureSession&) = delete;

  void setSessionPreset(std::string preset) { preset_ = std::move(preset); }
  const std::string& sessionPreset() const { return preset_; }

  bool canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const;
  void addInput(std::shared_ptr<CaptureDeviceInput> input);
  const std::vector<std::shared_ptr<CaptureDeviceInput>>& inputs() const { return inputs_; }
  void addOutput(std::shared_ptr<CaptureVideoDataOutput> output);
  void addOutput(std::shared_ptr<CapturePhotoOutput> output);

  // Blocking. Starting opens the camera (V4L2 or synthetic); without an input it does nothing.
  void startRunning();
  // Blocking; once it returns no output callback comes. Photos asked for and not yet taken
  // fail through their delegates.
  void stopRunning();
  bool isRunning() const;
  // Why the last start failed, null when it did not.
  ErrorRef runtimeError() const;

 private:
  CaptureSession();
  std::string preset_ = kCaptureSessionPresetPhoto;
  std::vector<std::shared_ptr<CaptureDeviceInput>> inputs_;
  std::shared_ptr<SessionEngine> engine_;
};

}  // namespace av
