/*
 * Writes each record as one line of JSON, opening and closing the file every time, so the path
 * follows the current container. File errors are gathered as text and reported after the
 * descriptor is closed.
 */
#include "platform/services/EventLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Logger.h"

namespace svc {

EventLog::EventLog(std::string name) : name_(std::move(name)) {}

std::filesystem::path EventLog::file() const { return fnd::Container::logs() / (name_ + ".jsonl"); }

void EventLog::append(fnd::Json record) const {
  static const fnd::Logger logger("com.mirvok", "EventLog");
  record["time"] = fnd::Date(fnd::Clock::wallSeconds()).timeIntervalSince1970();
  std::string line;
  try {
    // Done before the file is touched, so a record that cannot be encoded leaves no partial line.
    // These drops are logged every time, unlike file errors.
    line = fnd::serializeJSON(record) + "\n";
  } catch (const fnd::JSONError& e) {
    logger.error(name_ + ": record dropped: " + e.what());
    return;
  }
  std::lock_guard lock(mutex_);
  std::string failure;
  try {
    const auto path = file();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
      failure = std::strerror(errno);
    } else {
      // The whole line goes out in one call, since O_APPEND places each write at the current end
      // of the file.
      const ssize_t n = ::write(fd, line.data(), line.size());
      if (n != static_cast<ssize_t>(line.size())) failure = n < 0 ? std::strerror(errno) : "short write";
      ::close(fd);
    }
  } catch (const fnd::Error& e) {
    failure = e.what();
  }
  // reported_ is never cleared, so later file errors of this object stay silent.
  if (!failure.empty() && !reported_) {
    reported_ = true;
    logger.error(name_ + ": log not written: " + failure);
  }
}

}  // namespace svc
