/*
 * Checks how memory figures are read, when they count as short, and what a monitor does about it.
 * The first two tests call the static steps on their own: readSystem() against a small tree of
 * files under a temporary root, and isShort() against readings built by hand. The others run whole
 * monitors, with figures from such a tree or from a lambda, and count the notifications that
 * follow. Those that depend on time install a manual clock first, so intervals pass only when the
 * test advances it.
 */
#include "platform/uikit/MemoryPressureMonitor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/FreedMemory.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Thread.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ApplicationNotifications.h"
#include "platform/uikit/Window.h"

namespace ui {
namespace {

namespace fs = std::filesystem;

// The paths are nested as in the real tree, so the parent directories are made first. The stream
// is a temporary, closed at the end of its statement, so the text is on disk before anything reads
// it.
void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

TEST(MemoryPressureMonitor, ReadsTheFiguresAsTheKernelWritesThem) {
  // The process id keeps test processes running at the same time out of each other's tree.
  const fs::path root = fs::temp_directory_path() / ("memory-" + std::to_string(::getpid()));
  // In "every figure" the stall share is avg10 of the "some" line, 12.5, not the 7.00 of "full".
  // The kB figures become bytes: 40 kB is 40 * 1024 = 40960. The event count 7 is high 4 plus max
  // 3, with the oom lines left out. For the old control groups the used figure is usage less
  // total_inactive_file, 1000000 - 100000 = 900000, and the plain inactive_file of 5 plays no
  // part.
  const struct {
    const char* name;
    // Pairs of path below the root and file text. A file not listed does not exist for that case,
    // which differs from one listed with empty text.
    std::vector<std::pair<std::string, std::string>> files;
    // The values are, in order, stall share, available, total, limit events, group used and group
    // limit. In the container case the path 4f1c has no files below the root, so the figures come
    // from the top of the hierarchy. With no memory.stat there nothing is subtracted from 700, and
    // the huge limit is passed on as read.
    MemoryReading expected;
  } cases[] = {
      {"nothing published", {}, {}},
      {"every figure",
       {{"proc/pressure/memory",
         "some avg10=12.50 avg60=3.00 avg300=1.00 total=159352\n"
         "full avg10=7.00 avg60=1.00 avg300=0.00 total=133475\n"},
        {"proc/meminfo",
         "MemTotal:       24678064 kB\nMemFree:        11390856 kB\n"
         "MemAvailable:   22794992 kB\n"},
        {"proc/self/cgroup", "0::/user.slice/app.scope\n"},
        {"sys/fs/cgroup/user.slice/app.scope/memory.events",
         "low 0\nhigh 4\nmax 3\noom 1\noom_kill 1\n"}},
       {12.5, uint64_t(22794992) * 1024, uint64_t(24678064) * 1024, 7}},
      {"a kernel without stall figures, in the root group",
       {{"proc/pressure/memory", ""},
        {"proc/meminfo", "MemTotal: 1000 kB\nMemAvailable: 40 kB\n"},
        {"proc/self/cgroup", "0::/\n"},
        {"sys/fs/cgroup/memory.events", "low 0\nhigh 0\nmax 0\n"}},
       {std::nullopt, 40 * 1024, 1000 * 1024, 0}},
      {"only the old control groups, without their files",
       {{"proc/self/cgroup", "4:memory:/process\n1:cpu:/\n"}},
       {}},
      {"the old control groups, memory listed with another controller",
       {{"proc/self/cgroup", "5:hugetlb,memory:/process\n1:cpu:/\n"},
        {"sys/fs/cgroup/memory/process/memory.usage_in_bytes", "1000000\n"},
        {"sys/fs/cgroup/memory/process/memory.limit_in_bytes", "2000000\n"},
        {"sys/fs/cgroup/memory/process/memory.stat",
         "cache 300000\ninactive_file 5\ntotal_inactive_file 100000\n"}},
       {std::nullopt, std::nullopt, std::nullopt, std::nullopt, 900000, 2000000}},
      {"the old control groups inside a container, its group the hierarchy's root",
       {{"proc/self/cgroup", "9:memory:/docker/4f1c\n"},
        {"sys/fs/cgroup/memory/memory.usage_in_bytes", "700\n"},
        {"sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"}},
       {std::nullopt, std::nullopt, std::nullopt, std::nullopt, 700, 9223372036854771712u}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from an empty tree matters: a file left by the previous case would be read as a
    // figure this case says is missing.
    fs::remove_all(root);
    for (const auto& [path, text] : c.files) write(root / path, text);
    // The root takes the place of "/", so proc and sys are looked up below it.
    const MemoryReading r = MemoryPressureMonitor::readSystem(root.string());
    EXPECT_EQ(r.stalledPercent, c.expected.stalledPercent);
    EXPECT_EQ(r.availableBytes, c.expected.availableBytes);
    EXPECT_EQ(r.totalBytes, c.expected.totalBytes);
    EXPECT_EQ(r.limitEvents, c.expected.limitEvents);
    EXPECT_EQ(r.groupUsedBytes, c.expected.groupUsedBytes);
    EXPECT_EQ(r.groupLimitBytes, c.expected.groupLimitBytes);
  }
  // Reached after failed checks too, since EXPECT_EQ does not leave the test.
  fs::remove_all(root);
}

TEST(MemoryPressureMonitor, MemoryIsShortWhenStalledOrNearlyAllTakenOrAtTheGroupsLimit) {
  // 64 bits wide because the table multiplies before dividing: 96 * kGiB would overflow a 32-bit
  // integer.
  constexpr uint64_t kGiB = uint64_t(1) << 30;
  const struct {
    const char* name;
    // Each limit is tried from both sides. A stall share of 10.0 is short and 9.9 is not; 4% left
    // is short and 6% is not, for the machine and for an old group alike. The group past its limit
    // uses 2 GiB of 1 GiB: a plain unsigned limit minus used would wrap round to a huge amount
    // left, yet the answer must be short.
    MemoryReading now;
    // The event count only grows, so it says something only against an earlier one: 8 after 7 is
    // short, 7 after 7 is not, and 7 with no earlier count is not.
    std::optional<uint64_t> previousEvents;
    bool isShort;
  } cases[] = {
      {"nothing known", {}, std::nullopt, false},
      {"stalled a tenth of the time", {10.0}, std::nullopt, true},
      {"stalled a little", {9.9}, std::nullopt, false},
      // Calm stall figures do not hide what the available share says.
      {"stalls say calm, 1% available", {0.5, kGiB / 100, kGiB}, std::nullopt, true},
      {"stalls say calm, 6% available", {0.5, 6 * kGiB / 100, kGiB}, std::nullopt, false},
      {"no stall figures, 4% available", {std::nullopt, 4 * kGiB / 100, kGiB}, std::nullopt, true},
      {"no stall figures, 6% available", {std::nullopt, 6 * kGiB / 100, kGiB}, std::nullopt, false},
      {"the group hit its limit again", {0.0, kGiB, kGiB, 8}, 7, true},
      {"the group's count unchanged", {0.0, kGiB, kGiB, 7}, 7, false},
      {"the group's first look", {0.0, kGiB, kGiB, 7}, std::nullopt, false},
      {"an old group with 4% of its limit left",
       {0.0, kGiB, kGiB, std::nullopt, 96 * kGiB / 100, kGiB},
       std::nullopt,
       true},
      {"an old group with 6% of its limit left",
       {0.0, kGiB, kGiB, std::nullopt, 94 * kGiB / 100, kGiB},
       std::nullopt,
       false},
      {"an old group past its limit",
       {0.0, kGiB, kGiB, std::nullopt, 2 * kGiB, kGiB},
       std::nullopt,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MemoryPressureMonitor::isShort(c.now, c.previousEvents), c.isShort);
  }
}

// A monitor reading this machine's files warns where memory is short by MemAvailable while the
// stall figures say calm, and where the process's old control group is at its limit.
TEST(MemoryPressureMonitor, WarnsFromTheMachinesFilesWhereTheyShowMemoryShort) {
  const fs::path root = fs::temp_directory_path() / ("memory-warn-" + std::to_string(::getpid()));
  const std::string calm = "some avg10=0.47 avg60=0.20 avg300=0.05 total=1000\n";
  // In the first case 600000 of 24000000 kB is 2.5% available. In the second the machine has about
  // 83% available, but the group has 2 MiB left of its 4 GiB. In the last the group uses a quarter
  // of its limit.
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    bool warns;
  } cases[] = {
      {"little available, the stall figures calm",
       {{"proc/pressure/memory", calm},
        {"proc/meminfo", "MemTotal: 24000000 kB\nMemAvailable: 600000 kB\n"}},
       true},
      {"the old group at its limit, the machine calm",
       {{"proc/pressure/memory", calm},
        {"proc/meminfo", "MemTotal: 24000000 kB\nMemAvailable: 20000000 kB\n"},
        {"proc/self/cgroup", "7:memory:/session\n"},
        {"sys/fs/cgroup/memory/session/memory.usage_in_bytes", "4292870144\n"},
        {"sys/fs/cgroup/memory/session/memory.limit_in_bytes", "4294967296\n"}},
       true},
      {"plenty left everywhere",
       {{"proc/pressure/memory", calm},
        {"proc/meminfo", "MemTotal: 24000000 kB\nMemAvailable: 20000000 kB\n"},
        {"proc/self/cgroup", "7:memory:/session\n"},
        {"sys/fs/cgroup/memory/session/memory.usage_in_bytes", "1073741824\n"},
        {"sys/fs/cgroup/memory/session/memory.limit_in_bytes", "4294967296\n"}},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root);
    for (const auto& [path, text] : c.files) write(root / path, text);
    // Declared before the token, so the counter the observer refers to outlives it.
    int warnings = 0;
    auto token = fnd::NotificationCenter::defaultCenter().addObserver(
        kApplicationDidReceiveMemoryWarningNotification, nullptr, nullptr,
        [&](const fnd::Notification&) { ++warnings; });
    // A new monitor for each case, so neither an earlier warning nor an earlier event count
    // carries over.
    auto monitor = MemoryPressureMonitor::make(
        [&] { return MemoryPressureMonitor::readSystem(root.string()); });
    // poll() is called directly, without start(). Its result says whether it warned, and the
    // observer has run by the time it returns.
    EXPECT_EQ(monitor->poll(), c.warns);
    EXPECT_EQ(warnings, c.warns ? 1 : 0);
  }
  fs::remove_all(root);
}

// The memory the warning's observers free, and what going to the background frees, is given
// back to the system a moment later.
TEST(MemoryPressureMonitor, TheWarningAndGoingToTheBackgroundGiveFreedMemoryBack) {
  // Installed before the triggers run, so the delay they start is measured on the manual clock.
  auto clock = fnd::ManualClock::make();
  fnd::ScopedClock scoped(clock);
  const struct {
    const char* name;
    std::function<void()> trigger;
  } cases[] = {
      {"memory warning",
       [] {
         // A stall share of 50 is well past the limit of 10, so the first poll warns. The test
         // keeps no reference to the monitor while the delay runs.
         EXPECT_TRUE(MemoryPressureMonitor::make([] { return MemoryReading{50.0}; })->poll());
       }},
      {"background",
       [] {
         // The application is shared by the whole process: it is reset before, to launch from a
         // known state, and after, to leave nothing for later tests.
         Application::shared().reset();
         Application::shared().launch(nullptr, nullptr, Window::make(cg::Rect(0, 0, 10, 10)), {});
         Application::shared().enterBackground();
         Application::shared().reset();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The count covers the whole process, so only its change since this point means anything.
    const size_t returns = fnd::freedMemoryReturns();
    c.trigger();
    clock->advance(kFreedMemoryDelay);
    // Real time, not the manual clock: the count may rise a little after advance() returns. The 10
    // seconds only bound a failing run.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (fnd::freedMemoryReturns() == returns && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // After a timeout the count is still the old one, and the check fails here.
    EXPECT_EQ(fnd::freedMemoryReturns(), returns + 1);
  }
}

// The warning reaches observers on the main thread, at most once per interval however long
// memory stays short, and again when it runs short after a calm spell.
TEST(MemoryPressureMonitor, WarnsOnTheMainThreadAtMostOncePerInterval) {
  auto clock = fnd::ManualClock::make();
  fnd::ScopedClock scoped(clock);
  const double start = fnd::Clock::now();
  // Captured by reference below, so a change to it is what the next poll sees.
  MemoryReading reading{0.0};
  auto monitor = MemoryPressureMonitor::make([&] { return reading; });
  std::vector<double> warnings;
  bool onMain = true;
  auto token = fnd::NotificationCenter::defaultCenter().addObserver(
      kApplicationDidReceiveMemoryWarningNotification, nullptr, nullptr,
      [&](const fnd::Notification&) {
        warnings.push_back(fnd::Clock::now() - start);
        // Once false it stays false, so one delivery off the main thread fails the test.
        onMain = onMain && fnd::Thread::isMainThread();
      });
  monitor->start();
  clock->advance(20);
  EXPECT_TRUE(warnings.empty());

  reading.stalledPercent = 40;  // short from 20 s to 85 s
  clock->advance(65);
  // The poll at 20 s still saw the calm reading, so the first warning comes one poll later.
  // Exactly three fit before 85 s as long as poll + 2 * every is at most 65 and poll + 3 * every
  // is more. A change to either constant has to keep to that.
  const double poll = MemoryPressureMonitor::kPollInterval;
  const double every = MemoryPressureMonitor::kMinimumWarningInterval;
  const std::vector<double> whileShort = {20 + poll, 20 + poll + every, 20 + poll + 2 * every};
  EXPECT_EQ(warnings, whileShort);

  reading.stalledPercent = 1;
  // The calm lasts longer than the minimum interval, so the next short reading may warn at its
  // first poll.
  clock->advance(60);
  EXPECT_EQ(warnings.size(), 3u);
  reading.stalledPercent = 40;
  clock->advance(poll);
  EXPECT_EQ(warnings.size(), 4u);
  EXPECT_TRUE(onMain);

  // The reading is still short here, so only stop() can keep the count at 4.
  monitor->stop();
  clock->advance(2 * every);
  EXPECT_EQ(warnings.size(), 4u);
}

}  // namespace
}  // namespace ui
