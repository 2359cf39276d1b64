#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace svc {

// The analytics event logger: events with typed parameters go to "analytics.jsonl" while
// collection is on. Collection starts with the backend configuration's switch.
class Analytics {
 public:
  using Parameter = std::variant<std::string, std::int64_t, double>;
  using Parameters = std::map<std::string, Parameter>;

  static void logEvent(const std::string& name, const Parameters& parameters = {});
  static void setAnalyticsCollectionEnabled(bool enabled);
  static bool isAnalyticsCollectionEnabled();
};

}  // namespace svc
