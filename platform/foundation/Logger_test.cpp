/*
 * Checks where console lines and structured messages end up: in captures, in the log files and on
 * standard error. Tests that read log files make a TemporaryContainer first and look under its
 * root. Those that look at standard error redirect the descriptor itself, and put back the
 * process-wide verbose flag when they are done.
 */
#include "platform/foundation/Logger.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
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
  // contains compares whole lines, so the beginning of a captured line is not a match.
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
    // The inner capture started after "one" was printed, so it holds just "two"; the outer one
    // gets "two" as well.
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
  // Structured messages go to records() alone; lines() is for print.
  EXPECT_TRUE(capture.lines().empty());

  const std::string file = readString(container.root() / "Library/Logs/com.mirvok.log");
  // The search text starts with the space that follows the timestamp and ends with the newline, so
  // it covers everything on the line but the time.
  EXPECT_NE(file.find(" error [com.mirvok:kernel-health] kernels underkända: a, b\n"),
            std::string::npos);
  EXPECT_NE(file.find(" info [com.mirvok:kernel-health] alla kernels OK\n"), std::string::npos);
  EXPECT_EQ(file.substr(4, 1), "-");  // starts with the UTC timestamp
}

TEST(Logger, AnUnusableSubsystemStillLogsToTheConsole) {
  TemporaryContainer container;
  LogCapture capture;
  // Joined to Library/Logs, this name would give Library/escape.log, outside the log directory.
  // The message must still be captured, and that file must not appear.
  Logger("../escape", "x").fault("still seen");
  ASSERT_EQ(capture.records().size(), 1u);
  EXPECT_FALSE(FileManager::fileExists(container.root() / "Library/escape.log"));
}

// What reaches standard error while `emit` runs.
std::string standardErrorOf(const std::function<void()>& emit) {
  // Flushed before the switch so that text buffered earlier goes to the real standard error, and
  // again before switching back so that buffered text from `emit` lands in the sink. Descriptor 2
  // itself is replaced because the logger writes to it directly, not through the stderr stream.
  std::fflush(stderr);
  FILE* sink = std::tmpfile();
  const int saved = ::dup(STDERR_FILENO);
  ::dup2(::fileno(sink), STDERR_FILENO);
  emit();
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::string text;
  // The duplicated descriptor shares its file offset with `sink`, so after the writes the offset
  // is at the end and must go back to the start.
  std::rewind(sink);
  for (int c; (c = std::fgetc(sink)) != EOF;) text.push_back(char(c));
  std::fclose(sink);
  return text;
}

TEST(Logger, TheConsoleShowsDebuggingLinesOnlyWhenVerbose) {
  TemporaryContainer container;
  // The flag belongs to the whole process, so the old value is kept and restored for the tests
  // that follow.
  const bool was = consoleIsVerbose();
  const Logger logger("com.mirvok", "console");
  const auto emit = [&] {
    print("images.count 0");
    logger.debug("a debug line");
    logger.info("an info line");
    logger.notice("a notice");
    logger.error("an error");
  };
  const struct {
    bool verbose;
    std::vector<const char*> shown, hidden;
  } cases[] = {
      {false, {"a notice", "an error"}, {"images.count 0", "a debug line", "an info line"}},
      {true, {"images.count 0", "a debug line", "an info line", "a notice", "an error"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.verbose);
    setConsoleVerbose(c.verbose);
    LogCapture capture;
    const std::string console = standardErrorOf(emit);
    for (const char* line : c.shown) EXPECT_NE(console.find(line), std::string::npos) << line;
    for (const char* line : c.hidden) EXPECT_EQ(console.find(line), std::string::npos) << line;
    // Captures and the log file see everything either way.
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"images.count 0"});
    // Four records from five calls, because the print is counted in lines().
    EXPECT_EQ(capture.records().size(), 4u);
  }
  setConsoleVerbose(was);
  const std::string file = readString(container.root() / "Library/Logs/com.mirvok.log");
  EXPECT_NE(file.find("debug [com.mirvok:console] a debug line"), std::string::npos);
}

// Whatever the console shows, a print or a message of any level, the log files keep as well.
TEST(Logger, EveryConsoleLineIsInTheLogFiles) {
  const bool was = consoleIsVerbose();
  const struct {
    bool verbose;
    // With verbose off these are the notice, the error and the fault; with it on, the print, the
    // debug and the info line join them, which makes 6.
    size_t consoleLines;
  } cases[] = {{false, 3}, {true, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.verbose);
    // A new container for each case, so that the files of the first cannot satisfy the checks of
    // the second.
    TemporaryContainer container;
    setConsoleVerbose(c.verbose);
    const Logger logger("com.mirvok.foundation", "console");
    const std::string console = standardErrorOf([&] {
      print("images.count 0");
      logger.debug("a debug line");
      logger.info("an info line");
      logger.notice("a notice");
      logger.error("an error");
      logger.fault("a fault");
    });
    // The print goes to com.mirvok.log and the messages to com.mirvok.foundation.log, so the texts
    // of all log files are joined before the search.
    std::string files;
    for (const auto& entry : std::filesystem::directory_iterator(container.root() / "Library/Logs"))
      if (entry.path().extension() == ".log") files += readString(entry.path());
    size_t lines = 0;
    for (size_t start = 0, end; (end = console.find('\n', start)) != std::string::npos;
         start = end + 1) {
      const std::string line = console.substr(start, end - start);
      ++lines;
      // In the files a timestamp and a space come before the line, and for a print the word
      // "console" too, so each console line is found after a space and up to its newline.
      EXPECT_NE(files.find(" " + line + "\n"), std::string::npos) << line;
    }
    EXPECT_EQ(lines, c.consoleLines);
  }
  setConsoleVerbose(was);
}

TEST(Logger, LinesFromManyThreadsAreAllCaptured) {
  LogCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) print("thread " + std::to_string(t));
    });
  for (auto& thread : threads) thread.join();
  // 4 threads print 50 lines each.
  EXPECT_EQ(capture.lines().size(), 200u);
}

}  // namespace
}  // namespace fnd
