#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fnd {

// Writes one plain console line (a newline is added): the stand-in for print. These are the
// app's debugging lines: they reach standard error only while the console is verbose, and are
// always appended to Library/Logs/com.mirvok.log as "<UTC timestamp> console <line>".
void print(std::string_view line);

// Whether standard error gets everything (print lines and debug and info messages) or only
// notices and worse. Verbose when MIRVOK_VERBOSE is set to anything but "" or "0", or once set.
bool consoleIsVerbose();
void setConsoleVerbose(bool verbose);

// Severity of a structured message, lowest first; notice is the default level.
enum class LogLevel { debug, info, notice, error, fault };

std::string_view logLevelName(LogLevel level);

// The unified-log stand-in: each message is appended, with a UTC timestamp, to
// Library/Logs/<subsystem>.log in the container, and goes to standard error as
// "<level> [subsystem:category] message" when it is a notice or worse, or the console is
// verbose. Logging never throws.
class Logger {
 public:
  Logger(std::string subsystem, std::string category);

  void log(LogLevel level, std::string_view message) const;
  void debug(std::string_view message) const { log(LogLevel::debug, message); }
  void info(std::string_view message) const { log(LogLevel::info, message); }
  void notice(std::string_view message) const { log(LogLevel::notice, message); }
  void error(std::string_view message) const { log(LogLevel::error, message); }
  void fault(std::string_view message) const { log(LogLevel::fault, message); }

  const std::string& subsystem() const { return subsystem_; }
  const std::string& category() const { return category_; }

 private:
  std::string subsystem_;
  std::string category_;
};

// One structured message, as seen by a capture.
struct LogRecord {
  std::string subsystem;
  std::string category;
  LogLevel level = LogLevel::notice;
  std::string message;
  bool operator==(const LogRecord&) const = default;
};

// Test hook: while alive, collects every console line and structured message of the process, from
// any thread. Captures may nest; each sees everything emitted during its lifetime.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Console lines from print(), oldest first, without their newline.
  [[nodiscard]] std::vector<std::string> lines() const;
  // Structured messages, oldest first.
  [[nodiscard]] std::vector<LogRecord> records() const;
  // True when some console line equals `line` exactly.
  [[nodiscard]] bool contains(std::string_view line) const;
  void clear();

 private:
  friend void print(std::string_view);
  friend class Logger;
  std::vector<std::string> lines_;
  std::vector<LogRecord> records_;
};

}  // namespace fnd
