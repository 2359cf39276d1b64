// The programs a test starts beside it end with it, however it ends.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/docdb/testdata/PostgresCluster.h"
#include "platform/foundation/testdata/HelperProcess.h"
#include "platform/foundation/testdata/PrivateBus.h"
#include "platform/foundation/testdata/Waiting.h"

namespace svc::testing {
namespace {

namespace fs = std::filesystem;

// Whether `pid` still runs (a zombie no one reaps has ended).
bool running(pid_t pid) {
  if (kill(pid, 0) != 0) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// A test process holding a bus and a cluster is killed outright: the bus, the server and the
// cluster's folder are gone within seconds, and once the next bus has started, the dead test's
// bus folder is too.
TEST(TestHelpers, AKilledTestLeavesNeitherItsBusNorItsCluster) {
  const fs::path report = fs::path(fnd::test::makeOwnedFolder("report")) / "pids";
  const pid_t test = fork();
  ASSERT_GE(test, 0);
  if (test == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    try {
      fnd::test::PrivateBus bus;
      auto& cluster = PostgresCluster::shared();
      pid_t server = 0;
      std::ifstream(cluster.folder() + "/data/postmaster.pid") >> server;
      {
        std::ofstream out(report.string() + ".partial");
        out << bus.pid() << " " << server << " " << cluster.folder() << "\n";
      }
      fs::rename(report.string() + ".partial", report);
      pause();
    } catch (const std::exception& e) {
      std::ofstream(report) << "0 0 " << e.what() << "\n";
    }
    _exit(1);
  }
  ASSERT_TRUE(fnd::test::pollUntil([&] { return fs::exists(report); }, "the bus and the cluster"));
  pid_t bus = 0, server = 0;
  std::string clusterFolder;
  std::ifstream(report) >> bus >> server >> clusterFolder;
  fs::remove_all(report.parent_path());
  kill(test, SIGKILL);
  waitpid(test, nullptr, 0);
  ASSERT_GT(bus, 0) << clusterFolder;
  ASSERT_GT(server, 0);
  EXPECT_TRUE(fnd::test::pollUntil([&] { return !running(bus); }, "the bus ending", 10));
  EXPECT_TRUE(fnd::test::pollUntil([&] { return !running(server); }, "the server ending", 10));
  EXPECT_TRUE(
      fnd::test::pollUntil([&] { return !fs::exists(clusterFolder); }, "the cluster removed", 10));

  const std::string busFolders = "/tmp/mirvok-bus-" + std::to_string(test) + "-";
  const auto leftBus = [&] {
    for (const auto& entry : fs::directory_iterator("/tmp"))
      if (entry.path().string().starts_with(busFolders)) return true;
    return false;
  };
  // (A test beside this one may have swept it already.)
  fnd::test::PrivateBus next;
  EXPECT_FALSE(leftBus());
}

}  // namespace
}  // namespace svc::testing
