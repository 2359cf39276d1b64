/*
 * Appends each breadcrumb message as a JSON record to a log made on first use.
 */
#include "platform/services/CrashReporter.h"

#include "platform/services/EventLog.h"

namespace svc {

void CrashReporter::log(const std::string& message) {
  static const EventLog breadcrumbs("crash-breadcrumbs");
  breadcrumbs.append({{"breadcrumb", message}});
}

}  // namespace svc
