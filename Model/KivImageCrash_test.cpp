// Crash safety of the photo store: a child process saves, updates, deletes and migrates photos
// and is killed at random moments; the store is then reopened and checked.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "Model/KivImage.h"
#include "Model/KivImageCore.h"
#include "Model/testdata/StoreFixture.h"
#include "platform/coredata/ManagedObjectContext.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testdata/Waiting.h"
#include "platform/graphics/ImageSource.h"

namespace mirvok {
namespace {

namespace fs = std::filesystem;

// Also the exact number checkRecords expects after each kill. That holds because a child deletes
// only folders from its own import list, so these photos may be migrated or edited but never go
// away.
constexpr int kLegacyPhotos = 40;
// A minimum: the loop runs on, up to 400 points, while no kill has yet landed inside the
// migration.
constexpr int kKillPoints = 50;
// Its presence is what turns KivImageCrashChild.Work from a skipped test into the child process.
// The value is the decimal number of the pipe's write end, which execve leaves open.
constexpr const char* kChildFd = "MIRVOK_STORE_CRASH_FD";
constexpr const char* kChildSeed = "MIRVOK_STORE_CRASH_SEED";

// One unbuffered write per line, so a line is in the pipe, and outlives the process, as soon as
// this returns. Stream buffering would lose lines to SIGKILL.
void report(int fd, const std::string& line) {
  const std::string text = line + "\n";
  (void)!::write(fd, text.data(), text.size());
}

// Turns the completion callback into a flag that a run loop can poll.
class DoneScreen : public MigrationReporting {
 public:
  void migrationProgressed(int64_t, int64_t) override {}
  void migrationCompleted(int64_t, int64_t, bool) override { completed = true; }
  bool completed = false;
};

// The child's work, until it is killed: the migration while it is not done, then imports,
// edits and deletions of its own imports. Lines on `fd`: "R" when ready, "I <folder>" after an
// import was saved, "D <folder>" before a deletion starts.
void childWork(int fd, unsigned seed) {
  std::mt19937 random(seed);
  auto container = cd::PersistentContainer::make("mirvok", MirvokModel::shared());
  container->loadPersistentStores([](const fnd::Error* e) {
    if (e) std::abort();
  });
  StoreEnvironment::install(container);
  // Sent only once the store is open, since the parent counts its delay from this line.
  report(fd, "R");
  // A child that finds the flag unset runs the migration before anything else, so one that a kill
  // cut short is taken up again by the next child.
  if (!fnd::UserDefaults::standard()->boolean("migrateImagesToDisk")) {
    auto screen = std::make_shared<DoneScreen>();
    KivImageCore().migrateImagesToDisk(screen);
    fnd::RunLoop::main().runUntil([&] { return screen->completed; }, fnd::test::kWaitBound);
  }
  std::vector<std::string> imported;
  for (;;) {
    // 0 imports, 3 deletes the newest own import, 1 and 2 edit. An empty store forces an import,
    // and a 3 with nothing left to delete becomes an edit.
    const int action = int(random() % 4);
    auto photos = KivImageCore::fetchAllImages();
    if (action == 0 || photos.empty()) {
      // Keeps the store small: an import still goes ahead at 70 photos and brings it to 71, after
      // which the action is drawn again.
      if (photos.size() > 70) continue;
      auto files = KivImageCore::makeImageFiles(*test::picture(12 + random() % 9, 10));
      // The files are on disk before the record is saved, so a kill in between leaves a folder
      // that no record names. The import is reported only after a successful save, which lets the
      // parent insist on finding it.
      if (files && KivImageCore::saveImportedImage(*files, std::nullopt)) {
        imported.push_back(files->folderName);
        report(fd, "I " + files->folderName);
      }
    } else if (action == 3 && !imported.empty()) {
      const std::string folder = imported.back();
      imported.pop_back();
      for (const auto& photo : photos)
        if (photo->folderName() == folder) {
          // Reported before the deletion: a kill after the record is gone but before the report
          // would otherwise look like a lost import.
          report(fd, "D " + folder);
          KivImageCore::deleteImageAndFiles(photo);
        }
    } else {
      // Any photo can be picked, legacy ones included, so files that a record already names get
      // replaced while the kill is pending.
      auto& photo = photos[random() % photos.size()];
      photo->setBrightness(float(random() % 100) / 100);
      KivImageCore::updateImageFiles(
          photo, test::picture(10, 8), test::picture(5, 5),
          KivImageCore::MaskImages{test::picture(6, 4), test::picture(6, 4)});
    }
  }
}

// The child side: runs only inside the process that the crash test starts.
TEST(KivImageCrashChild, Work) {
  const char* fd = std::getenv(kChildFd);
  if (!fd) GTEST_SKIP() << "runs as the crash test's child process";
  childWork(std::atoi(fd), unsigned(std::atoi(std::getenv(kChildSeed))));
}

// Decodes the first image instead of only looking for the file, so bytes that no decoder accepts
// fail just as a missing file does.
bool decodes(const fs::path& path) {
  auto source = cg::ImageSource::createWithURL(path.string());
  return source && source->createImage(0);
}

class KivImageCrashTest : public test::StoreFixture {
 protected:
  // Starts the child, kills it `delay` after it is ready, and returns what it reported.
  std::vector<std::string> runChildAndKill(unsigned seed, std::chrono::microseconds delay) {
    // The parent lets go of its container before the child opens the same store; openStore below
    // takes it up again.
    StoreEnvironment::install(nullptr);
    container_.reset();
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<std::string> env = {std::string("MIRVOK_HOME=") + home_.root().string(),
                                    std::string(kChildFd) + "=" + std::to_string(fds[1]),
                                    std::string(kChildSeed) + "=" + std::to_string(seed)};
    // The inherited MIRVOK_HOME is dropped so that the list holds one entry for it, the test's own
    // home, and the child's lookup can't pick the wrong one.
    for (char** e = environ; *e; ++e)
      if (std::string_view(*e).rfind("MIRVOK_HOME=", 0) != 0) env.push_back(*e);
    // These hold pointers into env, self and filter, so they are filled only when env has stopped
    // growing. Both end with a null pointer, as execve requires.
    std::vector<char*> envp, argv;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=KivImageCrashChild.Work";
    argv = {const_cast<char*>(self.c_str()), filter.data(), nullptr};
    // Everything execve needs is built before this point: between fork and execve the child may
    // use only async-signal-safe calls, as another thread could have held a lock at the fork. If
    // execve fails, exit code 127 trips the WIFSIGNALED check.
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      ::execve(self.c_str(), argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[4096];
    // Ready first, then the kill.
    pollfd p{fds[0], POLLIN, 0};
    // Waits without a time limit. A child that dies early closes the last write end, read returns
    // 0 and the loop ends.
    while (text.find("R\n") == std::string::npos && ::poll(&p, 1, -1) > 0) {
      const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, size_t(n));
    }
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Lines written before the kill are still in the pipe; reading up to end of file collects
    // them.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
      text.append(buffer, size_t(n));
    ::close(fds[0]);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the child ended before it was killed: " << status;
    // The child has changed defaults and store on disk, so the parent starts afresh with both
    // before it checks anything.
    fnd::UserDefaults::resetForTesting();
    openStore();
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Every record names only files that exist and decode; no legacy photo lost its picture.
  void checkRecords() {
    auto photos = KivImageCore::fetchAllImages();
    size_t legacy = 0;
    for (const auto& photo : photos) {
      const std::string folder = photo->folderName().value_or("");
      const std::optional<std::string> names[] = {
          photo->originalImageURL(),  photo->processedImageURL(), photo->croppedImageURL(),
          photo->thumbnailFileName(), photo->maskImageURL(),      photo->visMaskImageURL()};
      for (const auto& name : names) {
        if (!name || name->empty()) continue;
        // A failed ASSERT leaves only this helper, not the test; the kill loop stops through
        // HasFailure.
        ASSERT_FALSE(folder.empty());
        const fs::path path = KivImageCore::documentsDirectory() / folder / *name;
        EXPECT_TRUE(decodes(path)) << path;
      }
      // The creation date of 1000 is the mark the test puts on legacy photos; a photo with another
      // date counts as an import.
      if (photo->created_at() != fnd::Date(1000)) {
        EXPECT_TRUE(photo->originalImageURL() && !photo->originalImageURL()->empty())
            << "an imported photo without its original";
      } else {
        ++legacy;
        // A kill can leave a legacy photo on either side of the migration, so bytes in the record
        // or a file name will do.
        const bool hasOriginal = photo->originalImage() ||
                                 (photo->originalImageURL() && !photo->originalImageURL()->empty());
        EXPECT_TRUE(hasOriginal) << "a legacy photo lost its original";
        EXPECT_TRUE(photo->processedImage() || photo->processedImageURL())
            << "a legacy photo lost its processed picture";
      }
    }
    EXPECT_EQ(legacy, size_t(kLegacyPhotos));
  }

  // After the clean-up every photo folder and file under Documents is named by a record.
  void checkNoOrphans() {
    // Leftover files are allowed right after a kill; what is tested is that the clean-up finds
    // them all.
    KivImageCore::removeOrphanedImageFiles();
    std::map<std::string, std::set<std::string>> named;
    for (const auto& photo : KivImageCore::fetchAllImages()) {
      if (!photo->folderName()) continue;
      // The lookup also enters a folder whose record names no file, so the folder itself is not
      // taken for an orphan.
      auto& names = named[*photo->folderName()];
      for (const auto& n :
           {photo->originalImageURL(), photo->processedImageURL(), photo->croppedImageURL(),
            photo->thumbnailFileName(), photo->maskImageURL(), photo->visMaskImageURL()})
        if (n) names.insert(*n);
    }
    for (const auto& folder : fs::directory_iterator(KivImageCore::documentsDirectory())) {
      const std::string name = folder.path().filename().string();
      ASSERT_TRUE(named.count(name)) << "orphan folder " << name;
      for (const auto& file : fs::directory_iterator(folder.path()))
        EXPECT_TRUE(named[name].count(file.path().filename().string()))
            << "orphan file " << file.path();
    }
  }
};

TEST_F(KivImageCrashTest, KilledAtRandomPointsTheStoreStaysWhole) {
  const auto original = test::jpegBytes(16, 12), processed = test::jpegBytes(8, 6);
  for (int i = 0; i < kLegacyPhotos; ++i) {
    auto image = KivImage::make(context());
    image->setCreated_at(fnd::Date(1000));
    image->setOriginalImage(fnd::Data(original.begin(), original.end()));
    image->setProcessedImage(fnd::Data(processed.begin(), processed.end()));
  }
  context()->save();

  // A fixed seed repeats the child seeds from run to run, though the moment a kill lands still
  // depends on the machine.
  std::mt19937 random(20261231);
  // Both sets grow over all kill points, so an import must also survive the kills of later
  // children.
  std::set<std::string> alive, mayBeDeleted;
  bool sawMigrationInterrupted = false;
  // Until one kill has fallen inside the migration, kill points step forward a millisecond at a
  // time, so one lands in it however fast this machine runs; random points follow.
  for (int point = 0; point < kKillPoints || (!sawMigrationInterrupted && point < 400); ++point) {
    SCOPED_TRACE("kill point " + std::to_string(point));
    // Point 0 waits 1 ms and point 49 waits 50 ms; once the migration has been hit, the delay is
    // anything below 250 ms.
    const auto delay = sawMigrationInterrupted ? std::chrono::microseconds(random() % 250000)
                                               : std::chrono::microseconds(1000 * (point + 1));
    for (const auto& line : runChildAndKill(unsigned(random()), delay)) {
      if (line.rfind("I ", 0) == 0) alive.insert(line.substr(2));
      if (line.rfind("D ", 0) == 0) mayBeDeleted.insert(line.substr(2));
    }
    checkRecords();
    // No saved import is lost unless its deletion had begun.
    std::set<std::string> present;
    for (const auto& photo : KivImageCore::fetchAllImages())
      if (photo->folderName()) present.insert(*photo->folderName());
    for (const auto& folder : alive)
      if (!mayBeDeleted.count(folder)) {
        EXPECT_TRUE(present.count(folder)) << "lost " << folder;
      }
    checkNoOrphans();
    // Counts records that still hold their bytes: 40 means nothing is migrated yet and 0 that all
    // is, while 12, say, shows a migration stopped halfway.
    size_t inRecords = 0;
    for (const auto& photo : KivImageCore::fetchAllImages())
      if (photo->originalImage()) ++inRecords;
    if (inRecords > 0 && inRecords < size_t(kLegacyPhotos)) sawMigrationInterrupted = true;
    if (HasFailure()) break;
  }
  EXPECT_TRUE(sawMigrationInterrupted) << "no kill point fell inside the migration";

  // Started once more and left to finish, the migration leaves every legacy photo in files.
  fnd::UserDefaults::standard()->set("migrateImagesToDisk", false);
  auto screen = std::make_shared<DoneScreen>();
  KivImageCore().migrateImagesToDisk(screen);
  ASSERT_TRUE(
      fnd::RunLoop::main().runUntil([&] { return screen->completed; }, fnd::test::kWaitBound));
  // Reopened so that the checks below read what was saved, not objects still in memory.
  openStore();
  for (const auto& photo : KivImageCore::fetchAllImages()) {
    EXPECT_FALSE(photo->originalImage());
    EXPECT_FALSE(photo->processedImage());
  }
  checkRecords();
}

}  // namespace
}  // namespace mirvok
