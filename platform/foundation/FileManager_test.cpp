/*
 * Runs path joining, atomic writes and file operations on real files inside a TemporaryContainer,
 * then checks the container's own folders. Several tests compare the complete listing of a folder,
 * so a temporary file left behind by a write fails them as surely as wrong content would. The
 * container's root is shared by the whole process, so tests that redirect it also have to put it
 * back.
 */
#include "platform/foundation/FileManager.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>

#include "platform/foundation/Container.h"

namespace fs = std::filesystem;

namespace fnd {
namespace {

class FileManagerTest : public ::testing::Test {
 protected:
  TemporaryContainer container_;
  // Must stay below container_, since members are initialized in declaration order and this one
  // asks it for the root.
  fs::path dir_ = container_.root() / "work";
  void SetUp() override { FileManager::createDirectory(dir_); }
  // Gives bare file names in sorted order, hidden ones included, so a test can compare a folder's
  // whole content at once.
  std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& p : FileManager::contentsOfDirectory(folder)) out.push_back(p.filename());
    return out;
  }
};

TEST(SafeJoin, RefusesAnythingButOneFileName) {
  // The NUL case needs its explicit length of 3. Built from the bare literal, the string would end
  // after "a", which is a valid name.
  const std::string unsafe[] = {"../x", "a/b", "", "..", ".", "/abs", std::string("a\0b", 3),
                                "a/",   "/"};
  for (const auto& name : unsafe) {
    SCOPED_TRACE(name);
    EXPECT_THROW(safeJoin("/data", name), UnsafePathError);
  }
  try {
    safeJoin("/data", "../x");
    FAIL();
  } catch (const Error& e) {
    // The message must quote the refused name as it was given.
    EXPECT_NE(std::string(e.what()).find("\"../x\""), std::string::npos) << e.what();
  }
}

TEST(SafeJoin, AcceptsPlainNames) {
  EXPECT_EQ(safeJoin("/data", "photo.jpg"), fs::path("/data/photo.jpg"));
  // Three dots are an ordinary file name; "." and ".." are the special ones.
  EXPECT_EQ(safeJoin("/data", "...").filename(), "...");
  EXPECT_EQ(safeJoin("/data", ".hidden"), fs::path("/data/.hidden"));
  EXPECT_EQ(safeJoin("/data", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"),
            fs::path("/data/E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
}

TEST_F(FileManagerTest, WriteAtomicallyCreatesAndReplaces) {
  const fs::path file = dir_ / "a.json";
  writeAtomically(file, std::string_view("first"));
  EXPECT_EQ(readString(file), "first");
  writeAtomically(file, dataFromString("second"));
  EXPECT_EQ(readData(file), dataFromString("second"));
  // A leftover ".a.json.tmp-" file would appear here as a second entry.
  EXPECT_EQ(names(dir_), std::vector<std::string>{"a.json"});
}

TEST_F(FileManagerTest, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  const fs::path file = dir_ / "prefs.json";
  writeAtomically(file, std::string_view("old content"));

  // A file-size limit makes the write itself fail half-way, as a full disk would.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, write returns an error instead.
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Lowers just the soft limit, which a process may raise again up to its hard limit.
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool threw = false;
  try {
    // Of the 4096 bytes 1024 fit, so the temporary file is partly filled when the error comes.
    writeAtomically(file, std::string(4096, 'x'));
  } catch (const FileError& e) {
    threw = true;
    EXPECT_EQ(e.path(), file);
  }
  // Restored before the checks because the limit applies to every file the process writes.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_TRUE(threw);
  EXPECT_EQ(readString(file), "old content");
  EXPECT_EQ(names(dir_), std::vector<std::string>{"prefs.json"});
}

TEST_F(FileManagerTest, WriteOverAFolderFailsCleanly) {
  FileManager::createDirectory(dir_ / "sub" / "inner");
  // The temporary file is written in full here and the rename over a folder fails, so this covers
  // the cleanup after a failed rename.
  EXPECT_THROW(writeAtomically(dir_ / "sub", std::string_view("x")), FileError);
  EXPECT_TRUE(FileManager::isDirectory(dir_ / "sub" / "inner"));
  EXPECT_EQ(names(dir_), std::vector<std::string>{"sub"});
  // This one fails earlier, as the temporary file cannot be created in a missing folder.
  EXPECT_THROW(writeAtomically(dir_ / "missing" / "f", std::string_view("x")), FileError);
}

TEST_F(FileManagerTest, CopyMoveRemoveAndList) {
  FileManager::createDirectory(dir_ / "a" / "b");
  writeAtomically(dir_ / "a" / "b" / "f.txt", std::string_view("12345"));
  EXPECT_TRUE(FileManager::fileExists(dir_ / "a" / "b" / "f.txt"));
  EXPECT_FALSE(FileManager::isDirectory(dir_ / "a" / "b" / "f.txt"));
  EXPECT_EQ(FileManager::fileSize(dir_ / "a" / "b" / "f.txt"), 5u);
  const Date modified = FileManager::modificationDate(dir_ / "a" / "b" / "f.txt");
  // A wide bound, so the check does not hang on the precision of file timestamps.
  EXPECT_LE(std::abs(modified - Date::now()), 60.0);
  EXPECT_THROW(FileManager::modificationDate(dir_ / "nope"), FileError);

  FileManager::copyItem(dir_ / "a", dir_ / "c");
  EXPECT_EQ(readString(dir_ / "c" / "b" / "f.txt"), "12345");
  // The destination exists by now, and the copy has to be refused and not merged into it.
  EXPECT_THROW(FileManager::copyItem(dir_ / "a", dir_ / "c"), FileError);

  FileManager::moveItem(dir_ / "c", dir_ / "d");
  EXPECT_FALSE(FileManager::fileExists(dir_ / "c"));
  // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
  // inside the braces.
  EXPECT_EQ(names(dir_), (std::vector<std::string>{"a", "d"}));
  EXPECT_THROW(FileManager::moveItem(dir_ / "a", dir_ / "d"), FileError);

  FileManager::removeItem(dir_ / "d");
  EXPECT_EQ(names(dir_), std::vector<std::string>{"a"});
  try {
    // The second removal finds nothing, which must be reported as a missing file that names the
    // path.
    FileManager::removeItem(dir_ / "d");
    FAIL();
  } catch (const FileError& e) {
    EXPECT_TRUE(e.isNoSuchFile());
    EXPECT_NE(std::string(e.what()).find((dir_ / "d").string()), std::string::npos);
  }
  EXPECT_THROW(FileManager::contentsOfDirectory(dir_ / "nope"), FileError);
  EXPECT_THROW(FileManager::fileSize(dir_ / "nope"), FileError);
  EXPECT_THROW(readData(dir_ / "nope"), FileError);
}

TEST_F(FileManagerTest, ContainerFoldersAreMadeOnDemand) {
  EXPECT_EQ(Container::root(), container_.root());
  // Calling the accessors in this list is what makes the folders; the loop then just inspects
  // them.
  const std::pair<fs::path, const char*> folders[] = {
      {Container::documents(), "Documents"},
      {Container::applicationSupport(), "Library/Application Support"},
      {Container::caches(), "Library/Caches"},
      {Container::preferences(), "Library/Preferences"},
      {Container::logs(), "Library/Logs"},
      {Container::tmp(), "tmp"},
      {FileManager::temporaryDirectory(), "tmp"},
      {Container::appGroup(), "AppGroup"}};
  for (const auto& [path, relative] : folders) {
    SCOPED_TRACE(relative);
    EXPECT_EQ(path, container_.root() / relative);
    EXPECT_TRUE(FileManager::isDirectory(path));
  }
}

// A data folder the app makes is its user's alone; one that is there already keeps its mode.
TEST(Container, TheDataFolderItMakesIsItsUsersAlone) {
  TemporaryContainer temporary;
  const fs::path made = temporary.root() / "made";
  const fs::path there = temporary.root() / "there";
  fs::create_directories(there);
  // Mode 0750 differs from the owner-only mode expected of a new root, so a change to the existing
  // folder would show.
  fs::permissions(there, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  for (const auto& [root, mode] :
       {std::pair{made, fs::perms::owner_all},
        std::pair{there, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec}}) {
    SCOPED_TRACE(root);
    Container::setRootForTesting(root);
    // Asking for a folder below the root brings the root itself into being when it is missing, as
    // with made.
    EXPECT_TRUE(FileManager::isDirectory(Container::preferences()));
    EXPECT_EQ(fs::status(root).permissions() & fs::perms::all, mode);
  }
  // Points the process back at the root that temporary manages before temporary is destroyed.
  Container::setRootForTesting(temporary.root());
}

TEST(Container, RootFollowsMirvokHome) {
  const char* home = std::getenv("MIRVOK_HOME");
  if (!home) GTEST_SKIP() << "MIRVOK_HOME is set by the test runner";
  EXPECT_EQ(Container::root(), fs::path(home));
  {
    // Takes over the root for this scope; the check after it shows that the destructor hands the
    // previous root back.
    TemporaryContainer temporary;
    EXPECT_EQ(Container::root(), temporary.root());
  }
  EXPECT_EQ(Container::root(), fs::path(home));
}

}  // namespace
}  // namespace fnd
