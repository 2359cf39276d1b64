#include "platform/foundation/Logger.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/foundation/Container.h"
#include "platform/foundation/FileManager.h"

namespace fnd {
namespace {

TEST(Logger, PrintIsCapturedExactly) {
  LogCapture capture;
  print("applyEdit: downscaling 20000x15000 -> 16384x12288 for Metal texture limit");
  print("⚠️ TextureManager: Memory warning - cleared caches");
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{
                "applyEdit: downscaling 20000x15000 -> 16384x12288 for Metal texture limit",
                "⚠️ TextureManager: Memory warning - cleared caches"}));
  EXPECT_TRUE(capture.contains("⚠️ TextureManager: Memory warning - cleared caches"));
  EXPECT_FALSE(capture.contains("⚠️ TextureManager"));
  capture.clear();
  EXPECT_TRUE(capture.lines().empty());
}

TEST(Logger, NestedCapturesSeeOnlyTheirLifetime) {
  LogCapture outer;
  print("one");
  {
    LogCapture inner;
    print("two");
    EXPECT_EQ(inner.lines(), std::vector<std::string>{"two"});
  }
  print("three");
  EXPECT_EQ(outer.lines(), (std::vector<std::string>{"one", "two", "three"}));
}

TEST(Logger, StructuredMessagesAreCapturedAndAppendedToTheLogFile) {
  TemporaryContainer container;
  LogCapture capture;
  const Logger logger("com.mirvok", "kernel-health");
  logger.error("kernels underkända: a, b");
  logger.info("alla kernels OK");
  EXPECT_EQ(capture.records(),
            (std::vector<LogRecord>{
                {"com.mirvok", "kernel-health", LogLevel::error, "kernels underkända: a, b"},
                {"com.mirvok", "kernel-health", LogLevel::info, "alla kernels OK"}}));
  EXPECT_TRUE(capture.lines().empty());

  const std::string file = readString(container.root() / "Library/Logs/com.mirvok.log");
  EXPECT_NE(file.find(" error [com.mirvok:kernel-health] kernels underkända: a, b\n"),
            std::string::npos);
  EXPECT_NE(file.find(" info [com.mirvok:kernel-health] alla kernels OK\n"), std::string::npos);
  EXPECT_EQ(file.substr(4, 1), "-");  // starts with the UTC timestamp
}

TEST(Logger, AnUnusableSubsystemStillLogsToTheConsole) {
  TemporaryContainer container;
  LogCapture capture;
  Logger("../escape", "x").fault("still seen");
  ASSERT_EQ(capture.records().size(), 1u);
  EXPECT_FALSE(FileManager::fileExists(container.root() / "Library/escape.log"));
}

TEST(Logger, LinesFromManyThreadsAreAllCaptured) {
  LogCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) print("thread " + std::to_string(t));
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(capture.lines().size(), 200u);
}

}  // namespace
}  // namespace fnd
