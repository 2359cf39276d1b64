/*
 * Sends console lines and structured messages to up to three places: standard error, a log file
 * and the live captures. print and Logger::log both build their text first, then take one
 * process-wide mutex and hold it for all three, so lines from different threads don't mix and each
 * place gets them in the same order. The verbose flag decides only what standard error gets.
 */
#include "platform/foundation/Logger.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "platform/foundation/Container.h"
#include "platform/foundation/FileManager.h"

namespace fnd {
namespace {

// Guards the capture list, the captures' contents, stderr and the log files.
std::mutex& logMutex() {
  // A static inside the function is built on first use, so logging also works from the
  // initialisers of other globals.
  static std::mutex mutex;
  return mutex;
}

std::vector<LogCapture*>& activeCaptures() {
  static std::vector<LogCapture*> captures;
  return captures;
}

// write may take only part of the text, so this goes on with the rest. An interrupted call is
// repeated; after another error the rest is dropped without a report.
void writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
}

std::string utcTimestamp() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  // The milliseconds within the current second: 1234567 ms since the epoch gives 567.
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<int>(millis));
  return text;
}

// Appends one line to Library/Logs/<subsystem>.log; a failure only loses the file copy.
void appendToLogFile(const std::string& subsystem, const std::string& line) {
  // Callers hold logMutex, which is not recursive, so nothing called from here may print or log.
  // The path is worked out and the file opened anew for each line, so a change of container takes
  // effect with the next line.
  try {
    const auto path = safeJoin(Container::logs(), subsystem + ".log");
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    writeAll(fd, line);
    ::close(fd);
  } catch (const std::exception&) {
  }
}

// The app's own log, which keeps the console prints too.
constexpr const char* kPrintLog = "com.mirvok";

std::atomic<bool>& verboseFlag() {
  // The environment is read once, at the first use of the flag; after that only setConsoleVerbose
  // changes it.
  static std::atomic<bool> verbose = [] {
    const char* v = std::getenv("MIRVOK_VERBOSE");
    return v && *v && std::string_view(v) != "0";
  }();
  return verbose;
}

}  // namespace

bool consoleIsVerbose() { return verboseFlag().load(); }

void setConsoleVerbose(bool verbose) { verboseFlag() = verbose; }

void print(std::string_view line) {
  std::string out(line);
  out.push_back('\n');
  // The file line takes its newline from `out`, which already ends in one.
  const std::string fileLine = utcTimestamp() + " console " + out;
  const bool shown = consoleIsVerbose();
  std::lock_guard lock(logMutex());
  if (shown) writeAll(STDERR_FILENO, out);
  appendToLogFile(kPrintLog, fileLine);
  for (LogCapture* capture : activeCaptures()) capture->lines_.emplace_back(line);
}

std::string_view logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::debug:
      return "debug";
    case LogLevel::info:
      return "info";
    case LogLevel::notice:
      return "notice";
    case LogLevel::error:
      return "error";
    case LogLevel::fault:
      return "fault";
  }
  // Reached only by a value outside the enumeration, such as one made by a cast.
  return "notice";
}

Logger::Logger(std::string subsystem, std::string category)
    : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

void Logger::log(LogLevel level, std::string_view message) const {
  std::string line;
  // The 16 covers the level name and punctuation: "notice", the longest name, takes 6 and the
  // brackets, colon, spaces and newline take 6 more.
  line.reserve(message.size() + subsystem_.size() + category_.size() + 16);
  line.append(logLevelName(level)).append(" [").append(subsystem_).append(":");
  line.append(category_).append("] ").append(message).append("\n");
  const std::string fileLine = utcTimestamp() + " " + line;

  // Compares by the order of LogLevel's enumerators, so a new level must be placed by its
  // severity.
  const bool shown = level >= LogLevel::notice || consoleIsVerbose();
  std::lock_guard lock(logMutex());
  if (shown) writeAll(STDERR_FILENO, line);
  appendToLogFile(subsystem_, fileLine);
  for (LogCapture* capture : activeCaptures())
    capture->records_.push_back(LogRecord{subsystem_, category_, level, std::string(message)});
}

LogCapture::LogCapture() {
  std::lock_guard lock(logMutex());
  // Registers the address of this object, which must therefore stay where it is until the
  // destructor takes it off the list.
  activeCaptures().push_back(this);
}

LogCapture::~LogCapture() {
  // Holding the lock here means no other thread is still adding to this capture when its vectors
  // are destroyed.
  std::lock_guard lock(logMutex());
  auto& captures = activeCaptures();
  captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

std::vector<std::string> LogCapture::lines() const {
  // Returns a copy made under the lock, so the caller can go through it while other threads keep
  // logging.
  std::lock_guard lock(logMutex());
  return lines_;
}

std::vector<LogRecord> LogCapture::records() const {
  std::lock_guard lock(logMutex());
  return records_;
}

bool LogCapture::contains(std::string_view line) const {
  std::lock_guard lock(logMutex());
  return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

void LogCapture::clear() {
  std::lock_guard lock(logMutex());
  lines_.clear();
  records_.clear();
}

}  // namespace fnd
