#include "platform/foundation/ProcessInfo.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/foundation/NotificationCenter.h"

namespace fnd {
namespace {

TEST(ProcessInfo, NominalUntilSetAndEachChangeNotifiedOnce) {
  auto& info = ProcessInfo::processInfo();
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

}  // namespace
}  // namespace fnd
