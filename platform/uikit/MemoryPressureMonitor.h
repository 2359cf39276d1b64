#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace fnd {
class Timer;
}

namespace ui {

// What the machine says of its memory at one moment; what it does not publish is absent.
struct MemoryReading {
  // The share of the last ten seconds in which some task waited for memory, in percent
  // (/proc/pressure/memory, "some avg10").
  std::optional<double> stalledPercent;
  // MemAvailable and MemTotal of /proc/meminfo.
  std::optional<uint64_t> availableBytes, totalBytes;
  // The times the process's control group reached its memory limits ("high" plus "max" of its
  // memory.events); they only grow.
  std::optional<uint64_t> limitEvents;
  // The process's group in the first control-group hierarchy: the memory it uses less the file
  // pages it can drop at once (memory.usage_in_bytes less memory.stat's total_inactive_file),
  // and its limit (memory.limit_in_bytes).
  std::optional<uint64_t> groupUsedBytes, groupLimitBytes;
};

// Watches the machine's memory on a main-loop timer and posts the application's memory warning
// on the main thread while memory runs short, at most once per kMinimumWarningInterval. Short
// means any of: some task stalled on memory for kStalledPercent of the last ten seconds; less
// than kAvailableShare of the memory left available; the process's control group having hit its
// memory limit since the last look, or (first hierarchy) less than kAvailableShare of its limit
// left.
class MemoryPressureMonitor : public std::enable_shared_from_this<MemoryPressureMonitor> {
 public:
  using Source = std::function<MemoryReading()>;

  // How often the machine is looked at.
  static constexpr double kPollInterval = 2;
  // The least time between two warnings, however long memory stays short: the caches emptied by
  // one are not refilled within seconds.
  static constexpr double kMinimumWarningInterval = 30;
  // Stall share above which the machine is reclaiming memory hard enough to be felt.
  static constexpr double kStalledPercent = 10;
  // Available share of all memory below which reclaiming starts to slow everything down.
  static constexpr double kAvailableShare = 0.05;

  // Reads the figures of this machine; `root` is put before every path (tests).
  static MemoryReading readSystem(const std::string& root = "");
  // Whether `now` says memory is short; `previousLimitEvents` is the count of the look before.
  static bool isShort(const MemoryReading& now, std::optional<uint64_t> previousLimitEvents);

  // A monitor reading `source` (none: this machine's figures). It watches once started.
  static std::shared_ptr<MemoryPressureMonitor> make(Source source = {});
  ~MemoryPressureMonitor();
  MemoryPressureMonitor(const MemoryPressureMonitor&) = delete;
  MemoryPressureMonitor& operator=(const MemoryPressureMonitor&) = delete;

  // Starts or stops the timer; on the main thread.
  void start();
  void stop();
  // One look at the memory (what the timer runs); whether it posted the warning.
  bool poll();

 private:
  explicit MemoryPressureMonitor(Source source) : source_(std::move(source)) {}
  Source source_;
  std::shared_ptr<fnd::Timer> timer_;
  std::optional<uint64_t> limitEvents_;
  std::optional<double> lastWarning_;
};

}  // namespace ui
