/*
 * Appends named events to a JSON log while a process-wide switch, off at the start, is on.
 */
#include "platform/services/Analytics.h"

#include <atomic>

#include "platform/services/EventLog.h"

namespace svc {
namespace {

std::atomic<bool> collecting{false};

}  // namespace

void Analytics::logEvent(const std::string& name, const Parameters& parameters) {
  if (!collecting) return;
  fnd::Json params = fnd::Json::object();
  // Visiting the variant keeps each value's type, so the integer 3 is stored as a number and not
  // as text.
  for (const auto& [key, value] : parameters)
    std::visit([&, &key = key](const auto& v) { params[key] = v; }, value);
  static const EventLog log("analytics");
  log.append({{"event", name}, {"parameters", std::move(params)}});
}

void Analytics::setAnalyticsCollectionEnabled(bool enabled) { collecting = enabled; }

bool Analytics::isAnalyticsCollectionEnabled() { return collecting; }

}  // namespace svc
