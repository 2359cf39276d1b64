#pragma once

#include <string>

namespace svc {

// The crash reporter's breadcrumbs: lines kept in "crash-breadcrumbs.jsonl" for the report of a
// later crash.
class CrashReporter {
 public:
  static void log(const std::string& message);
};

}  // namespace svc
