/*
 * Checks the shared ProcessInfo object's change notifications and the process lookup, the latter
 * against a real child process.
 */
#include "platform/foundation/ProcessInfo.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "platform/foundation/NotificationCenter.h"

namespace fnd {
namespace {

TEST(ProcessInfo, NominalUntilSetAndEachChangeNotifiedOnce) {
  auto& info = ProcessInfo::processInfo();
  // The object is shared by the whole process, so this holds only if nothing has set the state
  // earlier; the last set below returns it to nominal.
  EXPECT_EQ(info.thermalState(), ProcessInfo::ThermalState::nominal);
  std::vector<ProcessInfo::ThermalState> seen;
  auto token = NotificationCenter::defaultCenter().addObserver(
      ProcessInfo::kThermalStateDidChangeNotification, &info, nullptr,
      [&](const Notification&) { seen.push_back(info.thermalState()); });
  info.setThermalState(ProcessInfo::ThermalState::serious);
  info.setThermalState(ProcessInfo::ThermalState::serious);  // unchanged: no notification
  info.setThermalState(ProcessInfo::ThermalState::critical);
  info.setThermalState(ProcessInfo::ThermalState::nominal);
  EXPECT_EQ(seen, (std::vector<ProcessInfo::ThermalState>{ProcessInfo::ThermalState::serious,
                                                          ProcessInfo::ThermalState::critical,
                                                          ProcessInfo::ThermalState::nominal}));
}

TEST(ProcessInfo, TellsARunningProcessFromOneThatEnded) {
  EXPECT_TRUE(ProcessInfo::isRunning(ProcessInfo::processIdentifier()));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // _exit ends the child without running the exit handlers and stream flushes it inherited from
  // the test program.
  if (child == 0) ::_exit(0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);  // reaped: the id names no process now
  EXPECT_FALSE(ProcessInfo::isRunning(child));
  // 1L << 40 has its low 32 bits clear, so narrowed to a 32-bit id it would become 0, which kill()
  // takes as the caller's own group.
  for (long none : {0L, -1L, 1L << 40}) EXPECT_FALSE(ProcessInfo::isRunning(none)) << none;
}

}  // namespace
}  // namespace fnd
