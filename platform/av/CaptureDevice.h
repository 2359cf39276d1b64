#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/av/AVError.h"
#include "platform/av/Asset.h"

namespace av {

enum class AuthorizationStatus { notDetermined, restricted, denied, authorized, unknown };
enum class CaptureDevicePosition { unspecified, back, front };
enum class CaptureFlashMode { off, on, automatic };
enum class CaptureExposureMode { locked, autoExpose, continuousAutoExposure };
enum class CaptureFocusMode { locked, autoFocus, continuousAutoFocus };

// The camera a CI machine has: a pattern or a clip, with limits and failures as a test scripts.
struct SyntheticCamera {
  bool present = true;   // false: no camera at all
  bool hasFront = true;  // a front camera beside the back one
  bool backHasFlash = true;
  bool lockFails = false;             // lockForConfiguration fails
  bool grantsAccess = true;           // the answer to an access request
  float minExposureTargetBias = -8, maxExposureTargetBias = 8;
  double maxVideoZoomFactor = 16;
  int width = 192, height = 108, framesPerSecond = 30;
  std::string clipPath;  // frames of this clip, looped; empty: a moving pattern
};

// AVCaptureDevice: a camera. Devices come from the synthetic camera unless the environment's
// MIRVOK_CAMERA names a V4L2 device ("v4l2:/dev/video0"), read through libavdevice.
class CaptureDevice {
 public:
  static AuthorizationStatus authorizationStatus(MediaType type);
  // Asks once: a status not yet determined becomes authorized or denied; `completion` gets the
  // answer on a global queue.
  static void requestAccess(MediaType type, std::function<void(bool granted)> completion);
  // The stored answer, as the system settings hold it.
  static void setAuthorizationStatus(AuthorizationStatus status);
  static void setSyntheticCamera(const SyntheticCamera& camera);

  // The built-in wide-angle camera at that position, null when there is none.
  static std::shared_ptr<CaptureDevice> defaultDevice(CaptureDevicePosition position);

  CaptureDevicePosition position() const { return position_; }
  bool hasFlash() const { return hasFlash_; }
  const std::string& uniqueID() const { return uniqueID_; }

  // False, with the error, when the device cannot be configured now.
  bool lockForConfiguration(ErrorRef* error = nullptr);
  void unlockForConfiguration();

  bool isExposureModeSupported(CaptureExposureMode) const { return true; }
  bool isExposurePointOfInterestSupported() const { return true; }
  bool isFocusModeSupported(CaptureFocusMode) const { return position_ == CaptureDevicePosition::back; }
  bool isFocusPointOfInterestSupported() const { return position_ == CaptureDevicePosition::back; }
  // The setters need the configuration lock and throw AVError without it.
  void setExposureMode(CaptureExposureMode m);
  void setExposurePointOfInterest(cg::Point p);
  void setExposureTargetBias(float bias);  // clamped to the limits
  void setFocusMode(CaptureFocusMode m);
  void setFocusPointOfInterest(cg::Point p);
  void setVideoZoomFactor(double z);  // clamped to [1, max]
  CaptureExposureMode exposureMode() const { return exposureMode_; }
  cg::Point exposurePointOfInterest() const { return exposurePoint_; }
  float exposureTargetBias() const { return bias_; }
  float minExposureTargetBias() const { return minBias_; }
  float maxExposureTargetBias() const { return maxBias_; }
  CaptureFocusMode focusMode() const { return focusMode_; }
  cg::Point focusPointOfInterest() const { return focusPoint_; }
  double videoZoomFactor() const { return zoom_; }
  double maxVideoZoomFactor() const { return maxZoom_; }

  // Where frames come from (engine use).
  struct Source {
    std::string v4l2Path;  // empty: synthetic
    SyntheticCamera synthetic;
  };
  const Source& source() const { return source_; }

 private:
  CaptureDevice() = default;
  void requireLock(const char* what) const;

  CaptureDevicePosition position_ = CaptureDevicePosition::back;
  bool hasFlash_ = false, locked_ = false, lockFails_ = false;
  std::string uniqueID_;
  CaptureExposureMode exposureMode_ = CaptureExposureMode::continuousAutoExposure;
  CaptureFocusMode focusMode_ = CaptureFocusMode::continuousAutoFocus;
  cg::Point exposurePoint_{0.5, 0.5}, focusPoint_{0.5, 0.5};
  float bias_ = 0, minBias_ = -8, maxBias_ = 8;
  double zoom_ = 1, maxZoom_ = 16;
  Source source_;
};

using CaptureDeviceRef = std::shared_ptr<CaptureDevice>;

}  // namespace av
