#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/foundation/JSON.h"

namespace svc {

// An append-only file of JSON lines under Library/Logs. Each record is written with one
// append, so lines from threads and processes never interleave.
class EventLog {
 public:
  // The log "<name>.jsonl" in the container's Library/Logs.
  explicit EventLog(std::string name);

  // Appends `record` with a "time" field (seconds since 1970 on fnd::Clock). A log that cannot
  // be written is reported once on the console log and the record dropped.
  void append(fnd::Json record) const;

  // The log's file in the current container.
  std::filesystem::path file() const;

 private:
  std::string name_;
  mutable std::mutex mutex_;
  mutable bool reported_ = false;
};

}  // namespace svc
