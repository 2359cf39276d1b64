#include "app/startup/LeftoverFiles.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <system_error>

#include "catalog/EditsCatalogStore.h"
#include "home/LaunchNotices.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/ProcessInfo.h"
#include "platform/photos/PhotoLibrary.h"
#include "tools/seed-catalog/CatalogSeed.h"

namespace mirvok {
namespace {

namespace fs = std::filesystem;

bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// fnd::writeAtomically writes "name" through ".name.tmp-XXXXXX".
bool isAtomicWriteTemporary(std::string_view name) {
  constexpr std::string_view kMark = ".tmp-";
  constexpr size_t kSuffix = kMark.size() + 6;
  return name.size() > kSuffix + 1 && name.front() == '.' &&
         name.substr(name.size() - kSuffix, kMark.size()) == kMark;
}

// The movie writer and the library's file copy write "name" through ".name.partial".
bool isPartialCopy(std::string_view name) {
  return name.size() > 1 && name.front() == '.' && endsWith(name, ".partial");
}

// The photo export's JPEGs ("<uuid>-mirvok-export.jpg" and the metadata check's
// "-mirvok-ingest.jpg"), complete or still being written.
bool isExportJPEG(std::string_view name) {
  if (isAtomicWriteTemporary(name)) name = name.substr(1, name.size() - 12);
  return endsWith(name, "-mirvok-export.jpg") || endsWith(name, "-mirvok-ingest.jpg");
}

// The video export's movies ("mirvok-app-<uuid>.mov"), kept only until the library has its copy.
bool isExportMovie(std::string_view name) {
  return name.starts_with("mirvok-app-") && endsWith(name, ".mov");
}

bool isTemporaryFileOrMovie(std::string_view name) {
  return isExportJPEG(name) || isExportMovie(name) ||
         (isPartialCopy(name) && endsWith(name, ".mov.partial"));
}

bool isLibraryCopy(std::string_view name) {
  return isPartialCopy(name) || isAtomicWriteTemporary(name);
}

// The process id that leads a name ("<digits>"), when it is one.
std::optional<long> processNamed(std::string_view digits) {
  if (digits.empty() || digits.size() > 10 || digits.front() == '0') return std::nullopt;
  long pid = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

// Whether an entry is a writer's leftover, and the process that wrote it when its name says so.
// A leftover goes when last written before the launch and its writer, if named, no longer runs.
struct Verdict {
  bool leftover = false;
  std::optional<long> owner;
};

Verdict byLaunch(bool leftover) { return {leftover, std::nullopt}; }

// Downloads write "download-<pid>-<uuid>.tmp"; earlier runs wrote "download-<uuid>.tmp".
Verdict download(std::string_view name) {
  constexpr std::string_view kStart = "download-", kEnd = ".tmp";
  constexpr size_t kUUID = 36;
  if (!name.starts_with(kStart) || !endsWith(name, kEnd)) return {};
  const auto middle = name.substr(kStart.size(), name.size() - kStart.size() - kEnd.size());
  if (middle.size() == kUUID) return byLaunch(true);
  if (middle.size() < kUUID + 2 || middle[middle.size() - kUUID - 1] != '-') return {};
  const auto owner = processNamed(middle.substr(0, middle.size() - kUUID - 1));
  return owner ? Verdict{true, owner} : Verdict{};
}

// The import's staging copies sit in a folder named by their process; earlier runs put them
// straight in "import-staging".
Verdict stagingEntry(std::string_view name, bool isFolder) {
  if (!isFolder) return byLaunch(true);
  const auto owner = processNamed(name);
  return owner ? Verdict{true, owner} : Verdict{};
}

struct LeftoverFolder {
  fs::path folder;
  std::function<Verdict(std::string_view name, bool isFolder)> judge;
  bool foldersToo = false;
};

// An export cut off mid-way: its movie or picture still being written.
bool isUnfinishedExport(std::string_view name) {
  return (isPartialCopy(name) && isExportMovie(name.substr(1, name.size() - 9))) ||
         (isAtomicWriteTemporary(name) && isExportJPEG(name));
}

// A writer of this run, or a process that still runs, owns its file.
bool isOwned(const Verdict& verdict, fs::file_time_type written, fs::file_time_type launch) {
  if (written >= launch) return true;
  if (!verdict.owner) return false;
  // An earlier run may have had this process's id; what it left predates the launch.
  return *verdict.owner != fnd::ProcessInfo::processIdentifier() &&
         fnd::ProcessInfo::isRunning(*verdict.owner);
}

int sweep(const LeftoverFolder& where, fs::file_time_type launch, int& unfinishedExports) {
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(where.folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fileError;
    // Only plain files (and folders where the writer makes them): a link is none of theirs.
    if (it->is_symlink(fileError)) continue;
    const bool isFolder = it->is_directory(fileError);
    if (isFolder ? !where.foldersToo : !it->is_regular_file(fileError)) continue;
    const Verdict verdict = where.judge(it->path().filename().string(), isFolder);
    if (!verdict.leftover) continue;
    const auto written = it->last_write_time(fileError);
    if (fileError || isOwned(verdict, written, launch)) continue;
    if (isFolder ? fs::remove_all(it->path(), fileError) != static_cast<std::uintmax_t>(-1)
                 : fs::remove(it->path(), fileError)) {
      ++removed;
      if (!isFolder && isUnfinishedExport(it->path().filename().string())) ++unfinishedExports;
    }
  }
  return removed;
}

// A file-name rule whose files go once older than the launch.
template <bool (*isLeftover)(std::string_view)>
Verdict file(std::string_view name, bool) {
  return byLaunch(isLeftover(name));
}

}  // namespace

int removeLeftoverFiles(fs::file_time_type launch, const fs::path& catalogMedia) {
  const LeftoverFolder folders[] = {
      {fnd::Container::tmp(),
       [](std::string_view name, bool) {
         return isTemporaryFileOrMovie(name) ? byLaunch(true) : download(name);
       }},
      {fnd::Container::tmp() / "import-staging", stagingEntry, true},
      {ph::PhotoLibrary::originalsFolder(), file<isLibraryCopy>},
      {EditsCatalogStore::snapshotFileURL().parent_path(), file<isAtomicWriteTemporary>},
      // The defaults files are rewritten atomically on every change.
      {fnd::Container::preferences(), file<isAtomicWriteTemporary>},
  };
  int removed = 0, unfinishedExports = 0;
  for (const auto& folder : folders) removed += sweep(folder, launch, unfinishedExports);
  if (unfinishedExports > 0)
    LaunchNotices::record(
        {LaunchNotices::kExportStoppedTitle, LaunchNotices::kExportStoppedMessage});
  removed += int(seed::removeStaleMediaPartials(catalogMedia));
  if (removed > 0)
    fnd::Logger("com.mirvok", "startup")
        .info("removed " + std::to_string(removed) + " files left by unfinished writes");
  return removed;
}

}  // namespace mirvok
