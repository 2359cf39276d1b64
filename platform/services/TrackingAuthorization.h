#pragma once

#include <functional>

namespace svc {

// The tracking-authorisation request. There is no dialog on the desktop: the answer is the
// setting kAnswerSetting ("authorized", "denied" or "restricted"; denied when unset), given on the
// first request and kept from then on. Each request is logged to "tracking.jsonl".
class TrackingAuthorization {
 public:
  enum class Status { notDetermined, restricted, denied, authorized };
  static constexpr const char* kAnswerSetting = "trackingAuthorizationAnswer";

  static Status status();
  // The completion runs on the main queue with the status after the request.
  static void requestTrackingAuthorization(std::function<void(Status)> completion);
};

}  // namespace svc
