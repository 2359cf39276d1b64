#include "app/startup/LeftoverFiles.h"

#include <functional>
#include <string_view>
#include <system_error>

#include "catalog/EditsCatalogStore.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/Logger.h"
#include "platform/photos/PhotoLibrary.h"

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

struct LeftoverFolder {
  fs::path folder;
  std::function<bool(std::string_view)> isLeftover;
};

int sweep(const LeftoverFolder& where, fs::file_time_type launch) {
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(where.folder, ec), end; !ec && it != end; it.increment(ec)) {
    // The name first, so the folder's other files cost no more than their listing.
    if (!where.isLeftover(it->path().filename().string())) continue;
    std::error_code fileError;
    // Only plain files: a link or folder of that name is none of the writers'.
    if (!it->is_regular_file(fileError) || it->is_symlink(fileError)) continue;
    const auto written = it->last_write_time(fileError);
    if (fileError || written >= launch) continue;
    if (fs::remove(it->path(), fileError)) ++removed;
  }
  return removed;
}

}  // namespace

int removeLeftoverFiles(fs::file_time_type launch) {
  const LeftoverFolder folders[] = {
      {fnd::Container::tmp(), isTemporaryFileOrMovie},
      {ph::PhotoLibrary::originalsFolder(), isLibraryCopy},
      {EditsCatalogStore::snapshotFileURL().parent_path(), isAtomicWriteTemporary},
      // The defaults files are rewritten atomically on every change.
      {fnd::Container::preferences(), isAtomicWriteTemporary},
  };
  int removed = 0;
  for (const auto& folder : folders) removed += sweep(folder, launch);
  if (removed > 0)
    fnd::Logger("com.mirvok", "startup")
        .info("removed " + std::to_string(removed) + " files left by unfinished writes");
  return removed;
}

}  // namespace mirvok
