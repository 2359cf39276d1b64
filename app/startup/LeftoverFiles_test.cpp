/*
 * Checks which files removeLeftoverFiles deletes, by giving it a temporary container filled with
 * files whose names and write times are chosen. The tests use tables: each row says whether its
 * file should go, the expected return value is summed from the rows, and the disk is then compared
 * row by row. File times are set relative to one shared launch time, so nothing waits for a clock.
 * Names that carry a process id are built from real child processes, one kept running and one
 * already ended.
 */
#include "app/startup/LeftoverFiles.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "catalog/EditsCatalogStore.h"
#include "home/LaunchNotices.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/photos/PhotoLibrary.h"

namespace mirvok {
namespace {

namespace fs = std::filesystem;

class LeftoverFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("MIRVOK_PHOTOS", (container_.root() / "Photos").c_str(), 1);
    fs::create_directories(ph::PhotoLibrary::originalsFolder());
  }

  // A file last written an hour before the launch, or just after it.
  static fs::path make(const fs::path& file, bool beforeLaunch) {
    // The stream is a temporary, so it is closed at the end of this statement. Were it still open
    // below, its late flush could overwrite the time being set.
    std::ofstream(file) << "partial";
    fs::last_write_time(
        file, beforeLaunch ? launch_ - std::chrono::hours(1) : launch_ + std::chrono::seconds(1));
    return file;
  }

  fs::path media() const { return container_.root() / "catalog"; }

  fnd::TemporaryContainer container_;
  // Taken once, before the tests run, and shared by them, so whatever a test creates without
  // setting its time counts as written after the launch.
  static inline const fs::file_time_type launch_ = fs::file_time_type::clock::now();
};

TEST_F(LeftoverFilesTest, RemovesOnlyTheWritersTemporariesFromBeforeTheLaunch) {
  const fs::path tmp = fnd::Container::tmp();
  const fs::path originals = ph::PhotoLibrary::originalsFolder();
  const fs::path catalog = EditsCatalogStore::snapshotFileURL().parent_path();
  const fs::path preferences = fnd::Container::preferences();
  fs::create_directories(preferences);
  // A row goes only if both its name and its time allow it. For example, ".catalog-v5.json.tmp-"
  // has the mark but not the six characters after it, and "download-0A1B.tmp" has neither a
  // 36-character id nor a process before one, so both stay though they are old.
  const struct {
    fs::path file;
    bool beforeLaunch;
    bool removed;
  } cases[] = {
      {tmp / "0A1B-mirvok-export.jpg", true, true},
      {tmp / ".0A1B-mirvok-export.jpg.tmp-Ab12Cd", true, true},
      {tmp / "0A1B-mirvok-ingest.jpg", true, true},
      {tmp / ".mirvok-app-0A1B.mov.partial", true, true},
      // An export killed between its movie and the movie's removal.
      {tmp / "mirvok-app-0A1B.mov", true, true},
      {originals / ".IMG_0001.mov.partial", true, true},
      {originals / ".IMG_0002.jpg.tmp-Ab12Cd", true, true},
      {catalog / ".catalog-v5.json.tmp-Ab12Cd", true, true},
      {preferences / ".com.mirvok.app.json.tmp-Ab12Cd", true, true},
      {preferences / ".reminders.json.tmp-Ab12Cd", true, true},
      // A write of this run owns its file.
      {tmp / "0A1C-mirvok-export.jpg", false, false},
      {tmp / ".mirvok-app-0A1C.mov.partial", false, false},
      {catalog / ".catalog-v5.json.tmp-Zz99Yy", false, false},
      {tmp / "mirvok-app-0A1C.mov", false, false},
      {preferences / ".com.mirvok.app.json.tmp-Zz99Yy", false, false},
      // Files of other writers, and the finished files, stay.
      {tmp / "mirvok-app-0A1B.mp4", true, false},
      {tmp / "clip-mirvok-app-0A1B.mov", true, false},
      {tmp / "download-0A1B.tmp", true, false},
      {tmp / "notes.partial", true, false},
      {tmp / "photo.jpg", true, false},
      {originals / "IMG_0001.mov", true, false},
      {originals / "IMG_0003.jpg", true, false},
      {catalog / "catalog-v5.json", true, false},
      {catalog / ".catalog-v5.json.tmp-", true, false},
      {preferences / "com.mirvok.app.json", true, false},
      {preferences / "com.mirvok.app.json.corrupt-1700000000", true, false},
  };
  int expected = 0;
  for (const auto& c : cases) {
    make(c.file, c.beforeLaunch);
    expected += c.removed;
  }
  fs::create_directory(tmp / ".folder.mov.partial");
  // The link's name matches and its time, read through the link, is that of the old photo.jpg. It
  // survives because the sweep skips links before it looks at anything else.
  fs::create_symlink(tmp / "photo.jpg", tmp / ".link.mov.partial");

  EXPECT_EQ(removeLeftoverFiles(launch_, media()), expected);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.string());
    EXPECT_EQ(fs::exists(c.file), !c.removed);
  }
  EXPECT_TRUE(fs::is_directory(tmp / ".folder.mov.partial"));
  EXPECT_TRUE(fs::is_symlink(tmp / ".link.mov.partial"));
  EXPECT_EQ(removeLeftoverFiles(launch_, media()), 0);
}

// A child process that waits until the test ends it.
struct RunningProcess {
  // The fork runs in the initializer, so both processes enter the constructor. The child sees 0
  // and never leaves the loop there, which keeps it from running the test a second time.
  pid_t pid = ::fork();
  RunningProcess() {
    if (pid == 0)
      for (;;) ::pause();
  }
  ~RunningProcess() {
    // A failed fork leaves -1 here, and kill() with -1 would signal every process this user may
    // signal.
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
};

// The id of a process that has ended and been reaped.
pid_t endedProcess() {
  const pid_t pid = ::fork();
  // Ends the child without running exit handlers or flushing the buffers it inherited from the
  // test.
  if (pid == 0) ::_exit(0);
  // Until it is waited for, an ended child stays a zombie that still holds its id.
  if (pid > 0) ::waitpid(pid, nullptr, 0);
  return pid;
}

TEST_F(LeftoverFilesTest, WritesNamedByTheirProcessGoOnlyOnceItNoLongerRuns) {
  const RunningProcess other;
  const pid_t ended = endedProcess();
  ASSERT_GT(other.pid, 0);
  ASSERT_GT(ended, 0);
  const std::string live = std::to_string(other.pid), gone = std::to_string(ended),
                    self = std::to_string(fnd::ProcessInfo::processIdentifier());
  const fs::path tmp = fnd::Container::tmp(), staging = tmp / "import-staging";
  for (const char* sub : {"covers", "clips"}) fs::create_directories(media() / sub);
  fs::create_directories(staging);
  // The owner brings its own dash, and the rest is exactly 36 characters long. Owner "1234-" thus
  // gives a 41-character middle, whose dash at index 4 ends the process id. An empty owner leaves
  // just the 36, the older form judged by time alone, and "x-" names no process, so that file
  // stays.
  const auto download = [&](const std::string& owner, char last) {
    return tmp / ("download-" + owner + "0A1B2C3D-0000-4000-8000-00000000000" + last + ".tmp");
  };
  const struct {
    fs::path path;
    bool folder;
    bool beforeLaunch;
    bool removed;
  } cases[] = {
      {download(gone + "-", '1'), false, true, true},
      {download(live + "-", '2'), false, true, false},
      {download(self + "-", '3'), false, false, false},
      // An earlier run that had this process's id.
      {download(self + "-", '4'), false, true, true},
      // Named before downloads carried their process.
      {download("", '5'), false, true, true},
      {download("", '6'), false, false, false},
      {download("x-", '7'), false, true, false},
      {staging / gone, true, true, true},
      {staging / live, true, true, false},
      {staging / self, true, false, false},
      {staging / "0A1B.jpg", false, true, true},  // straight in the staging folder, as before
      {staging / "0A1C.jpg", false, false, false},
      {staging / "notes", true, true, false},
      {media() / "covers" / ("e1.partial-" + gone + "-0.jpg"), false, true, true},
      {media() / "clips" / ("h1.partial-" + gone + "-1.mov"), false, true, true},
      {media() / "covers" / ("e2.partial-" + live + "-2.jpg"), false, true, false},
      {media() / "covers" / "e1.jpg", false, true, false},
  };
  int expected = 0;
  for (const auto& c : cases) {
    if (c.folder) {
      fs::create_directory(c.path);
      make(c.path / "0A1D.heic", c.beforeLaunch);
      // The sweep judges a folder by its own time, which creating the file inside has just moved
      // to now. It is therefore set last, to the file's time.
      fs::last_write_time(c.path, fs::last_write_time(c.path / "0A1D.heic"));
    } else {
      make(c.path, c.beforeLaunch);
    }
    expected += c.removed;
  }
  EXPECT_EQ(removeLeftoverFiles(launch_, media()), expected);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    EXPECT_EQ(fs::exists(c.path), !c.removed);
  }
  EXPECT_EQ(removeLeftoverFiles(launch_, media()), 0);
}

// An export cut off mid-way is said at the next start, once; other leftovers are not.
TEST_F(LeftoverFilesTest, AnUnfinishedExportRemovedLeavesANoticeForTheGallery) {
  const fs::path tmp = fnd::Container::tmp();
  const struct {
    const char* file;
    bool said;
  } cases[] = {
      {".mirvok-app-0A1B.mov.partial", true},
      {".0A1B-mirvok-export.jpg.tmp-Ab12Cd", true},
      // Finished: the library may have its copy already.
      {"mirvok-app-0A1B.mov", false},
      {"0A1B-mirvok-export.jpg", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    make(tmp / c.file, true);
    EXPECT_EQ(removeLeftoverFiles(launch_, media()), 1);
    // Taking must also empty the notices, or the rows for finished exports would find those of the
    // rows before them.
    const auto notices = LaunchNotices::take();
    EXPECT_EQ(notices.size(), c.said ? 1u : 0u);
    if (!notices.empty()) EXPECT_EQ(notices[0].title, LaunchNotices::kExportStoppedTitle);
  }
  make(tmp / cases[0].file, true);
  make(tmp / cases[1].file, true);
  EXPECT_EQ(removeLeftoverFiles(launch_, media()), 2);
  // Unfinished exports are counted over the whole sweep and recorded once, so two files give one
  // notice.
  EXPECT_EQ(LaunchNotices::take().size(), 1u);
}

TEST_F(LeftoverFilesTest, MissingFoldersRemoveNothing) {
  // Moves the library to a folder that SetUp did not create; the catalog media folder does not
  // exist either. The sweep opens folders with an error code, so a missing one ends its loop at
  // once instead of throwing.
  setenv("MIRVOK_PHOTOS", (container_.root() / "NoLibrary").c_str(), 1);
  EXPECT_EQ(removeLeftoverFiles(launch_, media()), 0);
}

}  // namespace
}  // namespace mirvok
