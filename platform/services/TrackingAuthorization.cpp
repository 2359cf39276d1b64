/*
 * Keeps the tracking status in UserDefaults as a string: the first request turns the configured
 * answer into a stored status, and later calls read that back.
 */
#include "platform/services/TrackingAuthorization.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/EventLog.h"

namespace svc {
namespace {

constexpr const char* kStatusKey = "trackingAuthorizationStatus";

const char* name(TrackingAuthorization::Status s) {
  switch (s) {
    case TrackingAuthorization::Status::notDetermined: return "notDetermined";
    case TrackingAuthorization::Status::restricted: return "restricted";
    case TrackingAuthorization::Status::denied: return "denied";
    case TrackingAuthorization::Status::authorized: return "authorized";
  }
  // Reached for a value outside the enum; it falls to the refusing side.
  return "denied";
}

}  // namespace

TrackingAuthorization::Status TrackingAuthorization::status() {
  const auto stored = fnd::UserDefaults::standard()->string(kStatusKey);
  // No stored string means no request has been settled yet, the one state in which a request
  // consults the answer setting.
  if (!stored) return Status::notDetermined;
  if (*stored == "authorized") return Status::authorized;
  if (*stored == "restricted") return Status::restricted;
  // Covers "denied" and any unknown text.
  return Status::denied;
}

void TrackingAuthorization::requestTrackingAuthorization(std::function<void(Status)> completion) {
  Status result = status();
  if (result == Status::notDetermined) {
    const auto answer = fnd::UserDefaults::standard()->string(kAnswerSetting).value_or("denied");
    result = answer == "authorized"   ? Status::authorized
             : answer == "restricted" ? Status::restricted
                                      : Status::denied;
    // From here on status() finds a value, so changing the answer setting later has no effect.
    fnd::UserDefaults::standard()->set(kStatusKey, name(result));
  }
  static const EventLog log("tracking");
  log.append({{"request", "tracking"}, {"status", name(result)}});
  if (completion) fnd::DispatchQueue::main()->async([completion, result] { completion(result); });
}

}  // namespace svc
