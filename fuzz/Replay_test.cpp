// Every target over its kept crash inputs (testdata/<target>/) and over its seeds: what once
// broke a parser stays mended, and each target takes its seeds past the format checks.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "fuzz/Seeds.h"
#include "platform/graphics/TestAllocations.h"

namespace mirvok::fuzz {
namespace {

namespace fs = std::filesystem;

// As the fuzz runs count it (-malloc_limit_mb): one allocation above this is a crash.
constexpr size_t kMaxAllocation = size_t(512) << 20;

std::vector<uint8_t> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void runFolder(const NamedTarget& target, const fs::path& dir) {
  if (!fs::is_directory(dir)) return;
  for (const auto& entry : fs::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().string());
    const auto bytes = readFile(entry.path());
    const cg::test::AllocationWatch watch;
    EXPECT_EQ(target.run(bytes.data(), bytes.size()), 0);
    if (watch.available()) {
      EXPECT_LE(watch.largestAllocation(), kMaxAllocation);
    }
  }
}

TEST(FuzzReplay, KeptCrashInputsRunClean) {
  for (const NamedTarget& target : kTargets) {
    SCOPED_TRACE(target.name);
    runFolder(target, fs::path(MIRVOK_TESTDATA) / target.name);
  }
}

TEST(FuzzReplay, SeedsAreMadeForEveryTargetAndRunClean) {
  const fs::path dir =
      fs::temp_directory_path() / ("mirvok-fuzz-seeds-" + std::to_string(::getpid()));
  writeSeeds(dir);
  for (const NamedTarget& target : kTargets) {
    SCOPED_TRACE(target.name);
    const fs::path folder = dir / target.name;
    ASSERT_TRUE(fs::is_directory(folder));
    EXPECT_FALSE(fs::is_empty(folder));
    runFolder(target, folder);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace mirvok::fuzz
