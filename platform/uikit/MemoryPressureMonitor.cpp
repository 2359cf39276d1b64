#include "platform/uikit/MemoryPressureMonitor.h"

#include <fstream>

#include "platform/foundation/Clock.h"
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
  if (group.empty() || group.find("..") != std::string::npos) return std::nullopt;
  std::ifstream events(root + "/sys/fs/cgroup" + (group == "/" ? "" : group) + "/memory.events");
  if (!events) return std::nullopt;
  std::string key;
  uint64_t n = 0, sum = 0;
  bool any = false;
  while (events >> key >> n)
    if (key == "high" || key == "max") sum += n, any = true;
  return any ? std::optional<uint64_t>(sum) : std::nullopt;
}

}  // namespace

MemoryReading MemoryPressureMonitor::readSystem(const std::string& root) {
  MemoryReading r;
  r.stalledPercent = readStalledPercent(root + "/proc/pressure/memory");
  readMemInfo(root + "/proc/meminfo", r);
  r.limitEvents = readLimitEvents(root);
  return r;
}

bool MemoryPressureMonitor::isShort(const MemoryReading& now,
                                    std::optional<uint64_t> previousLimitEvents) {
  if (now.limitEvents && previousLimitEvents && *now.limitEvents > *previousLimitEvents)
    return true;
  if (now.stalledPercent) return *now.stalledPercent >= kStalledPercent;
  return now.availableBytes && now.totalBytes && *now.totalBytes > 0 &&
         double(*now.availableBytes) < kAvailableShare * double(*now.totalBytes);
}

std::shared_ptr<MemoryPressureMonitor> MemoryPressureMonitor::make(Source source) {
  if (!source) source = [] { return readSystem(); };
  return std::shared_ptr<MemoryPressureMonitor>(new MemoryPressureMonitor(std::move(source)));
}

MemoryPressureMonitor::~MemoryPressureMonitor() { stop(); }

void MemoryPressureMonitor::start() {
  if (timer_) return;
  timer_ = fnd::Timer::scheduledTimer(kPollInterval, true,
                                      [weak = weak_from_this()](fnd::Timer&) {
                                        if (auto self = weak.lock()) self->poll();
                                      });
}

void MemoryPressureMonitor::stop() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

bool MemoryPressureMonitor::poll() {
  const MemoryReading now = source_();
  const bool isShortNow = isShort(now, limitEvents_);
  if (now.limitEvents) limitEvents_ = now.limitEvents;
  const double t = fnd::Clock::now();
  if (!isShortNow || (lastWarning_ && t - *lastWarning_ < kMinimumWarningInterval)) return false;
  lastWarning_ = t;
  static const fnd::Logger logger("com.mirvok.uikit", "memory");
  logger.notice("memory is short: the app is asked to free what it can");
  fnd::NotificationCenter::defaultCenter().post(kApplicationDidReceiveMemoryWarningNotification);
  return true;
}

}  // namespace ui
