/*
 * Turns kernel memory figures into a rate-limited memory warning for the application. On each
 * timer tick `poll` takes a reading from the source, has `isShort` judge it against the limit
 * count of earlier looks, and posts the notification if enough time has passed since the last one.
 * The file readers leave a figure absent when its file is missing or malformed, and `isShort`
 * skips any test whose figures are absent, so one binary serves machines with either control-group
 * hierarchy or none.
 */
#include "platform/uikit/MemoryPressureMonitor.h"

#include <algorithm>
#include <fstream>

#include "platform/foundation/Clock.h"
#include "platform/foundation/FreedMemory.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/uikit/ApplicationNotifications.h"

namespace ui {
namespace {

// "some avg10=1.23 avg60=…" gives 1.23.
std::optional<double> readStalledPercent(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("some ", 0) != 0) continue;
    const auto at = line.find("avg10=");
    if (at == std::string::npos) return std::nullopt;
    // `std::stod` throws when no number follows; that counts as no figure rather than an error.
    try {
      return std::stod(line.substr(at + 6));
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// The "<key>: <n> kB" lines of /proc/meminfo, in bytes.
void readMemInfo(const std::string& path, MemoryReading& r) {
  std::ifstream in(path);
  std::string key;
  uint64_t kib = 0;
  std::string unit;
  while (in >> key >> kib) {
    // Drops the rest of the line, so the next extraction starts at a key even where a line has no
    // unit.
    std::getline(in, unit);
    if (key == "MemAvailable:") r.availableBytes = kib * 1024;
    if (key == "MemTotal:") r.totalBytes = kib * 1024;
  }
}

// The process's unified control group ("0::<path>" of /proc/self/cgroup) and the high and max
// counts of its memory.events.
std::optional<uint64_t> readLimitEvents(const std::string& root) {
  std::ifstream groups(root + "/proc/self/cgroup");
  std::string line, group;
  while (std::getline(groups, line))
    if (line.rfind("0::", 0) == 0) group = line.substr(3);
  // A group path containing ".." is not a plain path below the mount point, so no figure is given
  // for it.
  if (group.empty() || group.find("..") != std::string::npos) return std::nullopt;
  std::ifstream events(root + "/sys/fs/cgroup" + (group == "/" ? "" : group) + "/memory.events");
  if (!events) return std::nullopt;
  std::string key;
  uint64_t n = 0, sum = 0;
  // Tells a count of zero, which is a valid baseline, from a file with neither key.
  bool any = false;
  while (events >> key >> n)
    if (key == "high" || key == "max") sum += n, any = true;
  return any ? std::optional<uint64_t>(sum) : std::nullopt;
}

std::optional<uint64_t> readNumber(const std::string& path) {
  std::ifstream in(path);
  uint64_t n = 0;
  if (in >> n) return n;
  return std::nullopt;
}

// The process's group of the first hierarchy's memory controller ("<n>:memory:<path>", the
// controller possibly listed with others), its use and limit. Inside a container the group's
// own files may be the hierarchy's root.
void readFirstHierarchyGroup(const std::string& root, MemoryReading& r) {
  std::ifstream groups(root + "/proc/self/cgroup");
  std::string line;
  std::optional<std::string> group;
  while (std::getline(groups, line)) {
    const auto first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    // Commas at both ends let a whole name be matched anywhere in the list: "5:cpu,memory:/app"
    // gives ",cpu,memory," and the group "/app".
    const std::string controllers = "," + line.substr(first + 1, second - first - 1) + ",";
    if (controllers.find(",memory,") != std::string::npos) group = line.substr(second + 1);
  }
  if (!group || group->find("..") != std::string::npos) return;
  const std::string hierarchy = root + "/sys/fs/cgroup/memory";
  std::string folder = hierarchy + (*group == "/" ? "" : *group);
  auto used = readNumber(folder + "/memory.usage_in_bytes");
  // The fallback also reassigns `folder`, so that the limit and the statistics below come from the
  // same group as the use.
  if (!used && folder != hierarchy)
    used = readNumber((folder = hierarchy) + "/memory.usage_in_bytes");
  const auto limit = readNumber(folder + "/memory.limit_in_bytes");
  if (!used || !limit) return;
  std::ifstream stat(folder + "/memory.stat");
  std::string key;
  uint64_t n = 0, inactiveFile = 0;
  while (stat >> key >> n)
    if (key == "total_inactive_file") inactiveFile = n;
  // The figures are read at different moments, so the subtraction is clamped to keep the unsigned
  // result from wrapping: 900 used with 300 inactive gives 600, and 200 used with 300 gives 0.
  r.groupUsedBytes = *used - std::min(*used, inactiveFile);
  r.groupLimitBytes = limit;
}

}  // namespace

MemoryReading MemoryPressureMonitor::readSystem(const std::string& root) {
  MemoryReading r;
  r.stalledPercent = readStalledPercent(root + "/proc/pressure/memory");
  readMemInfo(root + "/proc/meminfo", r);
  r.limitEvents = readLimitEvents(root);
  readFirstHierarchyGroup(root, r);
  return r;
}

bool MemoryPressureMonitor::isShort(const MemoryReading& now,
                                    std::optional<uint64_t> previousLimitEvents) {
  // Only a rise counts. The first look has no earlier count, so limits reached before monitoring
  // began raise no warning.
  if (now.limitEvents && previousLimitEvents && *now.limitEvents > *previousLimitEvents)
    return true;
  if (now.stalledPercent && *now.stalledPercent >= kStalledPercent) return true;
  // Little left of all memory, or of the group's limit.
  const auto nearlyAllTaken = [](const std::optional<uint64_t>& left,
                                 const std::optional<uint64_t>& all) {
    return left && all && *all > 0 && double(*left) < kAvailableShare * double(*all);
  };
  if (nearlyAllTaken(now.availableBytes, now.totalBytes)) return true;
  // With a limit of 1000 and 960 used, 40 is left, under the 5% share of 50, so memory is short.
  // Use above the limit counts as nothing left.
  return now.groupUsedBytes && now.groupLimitBytes &&
         nearlyAllTaken(*now.groupLimitBytes - std::min(*now.groupLimitBytes, *now.groupUsedBytes),
                        now.groupLimitBytes);
}

std::shared_ptr<MemoryPressureMonitor> MemoryPressureMonitor::make(Source source) {
  if (!source) source = [] { return readSystem(); };
  return std::shared_ptr<MemoryPressureMonitor>(new MemoryPressureMonitor(std::move(source)));
}

MemoryPressureMonitor::~MemoryPressureMonitor() { stop(); }

void MemoryPressureMonitor::start() {
  if (timer_) return;
  // The weak reference keeps the timer from owning its monitor, which owns the timer. It needs a
  // monitor held by a `shared_ptr`, which `make` ensures.
  timer_ = fnd::Timer::scheduledTimer(kPollInterval, true,
                                      [weak = weak_from_this()](fnd::Timer&) {
                                        if (auto self = weak.lock()) self->poll();
                                      });
}

void MemoryPressureMonitor::stop() {
  if (timer_) timer_->invalidate();
  // Emptying the pointer is what lets `start` schedule a new timer later.
  timer_.reset();
}

bool MemoryPressureMonitor::poll() {
  const MemoryReading now = source_();
  const bool isShortNow = isShort(now, limitEvents_);
  // Stored after the comparison and before the early return, so a rise is noticed by one look even
  // if its warning is held back. A reading without a count keeps the old baseline.
  if (now.limitEvents) limitEvents_ = now.limitEvents;
  const double t = fnd::Clock::now();
  // After a warning at 100 s, a look at 129 s stays quiet and one at 130 s may warn again if
  // memory is still short.
  if (!isShortNow || (lastWarning_ && t - *lastWarning_ < kMinimumWarningInterval)) return false;
  lastWarning_ = t;
  static const fnd::Logger logger("com.mirvok.uikit", "memory");
  logger.notice("memory is short: the app is asked to free what it can");
  fnd::NotificationCenter::defaultCenter().post(kApplicationDidReceiveMemoryWarningNotification);
  fnd::returnFreedMemory(kFreedMemoryDelay);
  return true;
}

}  // namespace ui
