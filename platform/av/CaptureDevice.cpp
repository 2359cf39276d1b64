/*
 * Hands out camera devices and the permission to use them from one process-wide state behind a
 * mutex. defaultDevice builds a device from the scripted camera or the one named in the
 * environment, then returns the same object for that position until the script changes. Each
 * device carries its own settings, which can be changed only between lockForConfiguration and
 * unlockForConfiguration.
 */
#include "platform/av/CaptureDevice.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/foundation/DispatchQueue.h"

namespace av {
namespace {

struct CaptureState {
  std::mutex mutex;
  AuthorizationStatus status = AuthorizationStatus::notDetermined;
  SyntheticCamera synthetic;
  // One device object per position, as the system hands out the same camera each time.
  std::map<CaptureDevicePosition, std::shared_ptr<CaptureDevice>> devices;
};

CaptureState& state() {
  static CaptureState s;
  return s;
}

// "v4l2:<path>" from MIRVOK_CAMERA, empty for the synthetic camera.
std::string v4l2Path() {
  const char* setting = std::getenv("MIRVOK_CAMERA");
  if (!setting) return {};
  const std::string s = setting;
  return s.rfind("v4l2:", 0) == 0 ? s.substr(5) : std::string();
}

}  // namespace

AuthorizationStatus CaptureDevice::authorizationStatus(MediaType) {
  std::lock_guard lock(state().mutex);
  return state().status;
}

void CaptureDevice::setAuthorizationStatus(AuthorizationStatus status) {
  std::lock_guard lock(state().mutex);
  state().status = status;
}

// A status already decided is kept, so later requests repeat the first answer. The mutex is
// released before the completion is queued, so the callback may call back into this class.
void CaptureDevice::requestAccess(MediaType, std::function<void(bool)> completion) {
  bool granted;
  {
    std::lock_guard lock(state().mutex);
    if (state().status == AuthorizationStatus::notDetermined)
      state().status = state().synthetic.grantsAccess ? AuthorizationStatus::authorized
                                                      : AuthorizationStatus::denied;
    granted = state().status == AuthorizationStatus::authorized;
  }
  fnd::DispatchQueue::global()->async([completion, granted] { completion(granted); });
}

// Forgetting the devices makes the next defaultDevice build one from the new script. Devices
// already handed out keep their old limits.
void CaptureDevice::setSyntheticCamera(const SyntheticCamera& camera) {
  std::lock_guard lock(state().mutex);
  state().synthetic = camera;
  state().devices.clear();
}

std::shared_ptr<CaptureDevice> CaptureDevice::defaultDevice(CaptureDevicePosition position) {
  if (position == CaptureDevicePosition::unspecified) position = CaptureDevicePosition::back;
  std::lock_guard lock(state().mutex);
  // This makes a null entry if there is none. When no camera is found it stays null, so the next
  // call looks again.
  auto& slot = state().devices[position];
  if (slot) return slot;
  const SyntheticCamera& s = state().synthetic;
  const std::string path = v4l2Path();
  auto device = std::shared_ptr<CaptureDevice>(new CaptureDevice());
  device->position_ = position;
  if (!path.empty()) {
    std::error_code ec;
    // The environment's camera serves as the back one only. The error_code overload keeps a failed
    // lookup from throwing.
    if (position != CaptureDevicePosition::back || !std::filesystem::exists(path, ec)) return nullptr;
    device->source_.v4l2Path = path;
    device->uniqueID_ = "v4l2:" + path;
  } else {
    if (!s.present || (position == CaptureDevicePosition::front && !s.hasFront)) return nullptr;
    device->hasFlash_ = position == CaptureDevicePosition::back && s.backHasFlash;
    device->lockFails_ = s.lockFails;
    device->minBias_ = s.minExposureTargetBias;
    device->maxBias_ = s.maxExposureTargetBias;
    device->maxZoom_ = s.maxVideoZoomFactor;
    device->uniqueID_ = position == CaptureDevicePosition::back ? "synthetic.back" : "synthetic.front";
  }
  device->source_.synthetic = s;
  slot = device;
  return device;
}

bool CaptureDevice::lockForConfiguration(ErrorRef* error) {
  if (lockFails_) {
    if (error)
      *error = std::make_shared<AVError>(AVErrorCode::deviceNotConnected,
                                         "lock \"" + uniqueID_ + "\" for configuration: the device is busy");
    return false;
  }
  locked_ = true;
  return true;
}

// A flag, not a count: one unlock ends the configuration however often it was locked.
void CaptureDevice::unlockForConfiguration() { locked_ = false; }

// Throws before the setter has changed anything, and names the setting and the device.
void CaptureDevice::requireLock(const char* what) const {
  if (!locked_)
    throw AVError(AVErrorCode::unknown, std::string(what) + " on \"" + uniqueID_ +
                                            "\" needs lockForConfiguration");
}

void CaptureDevice::setExposureMode(CaptureExposureMode m) {
  requireLock("exposure mode");
  exposureMode_ = m;
}

void CaptureDevice::setExposurePointOfInterest(cg::Point p) {
  requireLock("exposure point");
  exposurePoint_ = p;
}

void CaptureDevice::setExposureTargetBias(float bias) {
  requireLock("exposure bias");
  // Out-of-range values are limited, not refused: with limits of -8 and 8, a bias of 10 becomes 8.
  bias_ = std::clamp(bias, minBias_, maxBias_);
}

void CaptureDevice::setFocusMode(CaptureFocusMode m) {
  requireLock("focus mode");
  focusMode_ = m;
}

void CaptureDevice::setFocusPointOfInterest(cg::Point p) {
  requireLock("focus point");
  focusPoint_ = p;
}

void CaptureDevice::setVideoZoomFactor(double z) {
  requireLock("zoom");
  // The lower limit is fixed at 1, so 0.5 becomes 1; the upper one comes from the scripted camera
  // and must not be below 1.
  zoom_ = std::clamp(z, 1.0, maxZoom_);
}

}  // namespace av
