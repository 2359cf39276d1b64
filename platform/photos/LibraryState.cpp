/*
 * Keeps a photo library in a folder: it indexes pictures and movies found in an import folder,
 * turns what a change block asked for into stored files and index rows, and times simulated
 * downloads of cloud-only originals. A block fills the thread's Transaction; commit checks it,
 * writes the files, applies one index change and only then removes moved sources. scan works the
 * other way, from the files on disk to the rows. Rows hold relative paths, which fileOf resolves
 * against the library or import folder by the record's origin.
 */
#include "platform/photos/LibraryState.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <set>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Container.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/UTType.h"
#include "platform/photos/AssetMetadata.h"

namespace fs = std::filesystem;

namespace ph {
namespace {

// One pointer per thread, so a change block sees just the transaction set on the thread that runs
// it. It owns nothing and must be cleared before that Transaction goes out of scope.
thread_local Transaction* tCurrent = nullptr;

constexpr const char* kIndexFile = "Library.sqlite";
constexpr const char* kOriginalsFolder = "Originals";
// Seconds between progress reports, and also the shortest download, as startDownload raises
// smaller times to it.
constexpr double kDownloadTick = 0.1;

const fnd::Logger& logger() {
  static const fnd::Logger log("com.mirvok", "photos");
  return log;
}

fs::path homeFolder() {
  // An unset or empty HOME falls back to the temporary folder.
  const char* home = std::getenv("HOME");
  return home && *home ? fs::path(home) : fs::temp_directory_path();
}

// Expands "~" alone or a leading "~/": "~/Pics" loses two characters and "Pics" is joined to the
// home folder, while "~other/Pics" stays as it is.
fs::path expandHome(const std::string& path) {
  if (path == "~") return homeFolder();
  if (path.rfind("~/", 0) == 0) return homeFolder() / path.substr(2);
  return fs::path(path);
}

// A file error as the platform reports it: a full disk as Cocoa 640 over POSIX 28, any other
// write failure as Cocoa 512 over its POSIX error.
ErrorRef fileWriteError(const fnd::FileError& e) {
  if (e.code() == std::errc::no_space_on_device) return outOfSpaceError(e.what());
  auto posix = std::make_shared<fnd::Error>(fnd::Error::posix(e.code().value(), e.what()));
  return std::make_shared<fnd::Error>(fnd::kCocoaErrorDomain, 512, e.what(), posix);
}

// True when `inner` lies inside `outer` (both made absolute and normal).
bool isWithin(const fs::path& inner, const fs::path& outer) {
  std::error_code ec;
  // Resolves links and ".." in the part that exists and normalises the rest, so a path that is not
  // there yet can be compared too.
  const fs::path a = fs::weakly_canonical(inner, ec);
  const fs::path b = fs::weakly_canonical(outer, ec);
  // Compares whole components, not characters, so "/a/bc" is not within "/a/b". Equal paths count
  // as within.
  auto ai = a.begin();
  for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
    // A path ending in a slash iterates with an empty last element, which must not be matched
    // against a real name.
    if (bi->empty()) continue;
    if (ai == a.end() || *ai != *bi) return false;
  }
  return true;
}

// The original date a scan gives a file: its picture's own, else the file's time.
fnd::Date fileDate(const fs::path& file) {
  try {
    return fnd::FileManager::modificationDate(file);
  } catch (const fnd::Error&) {
    return fnd::Date::now();
  }
}

// Builds the row for a file found by scan, or gives nothing when the file can't be read or is no
// picture or movie its metadata reader accepts. `relative` must be relative to the import folder,
// since fileOf joins it to that folder later.
std::optional<AssetRecord> describeImportedFile(const fs::path& file, const std::string& relative) {
  AssetRecord r;
  r.origin = AssetOrigin::imported;
  r.relativePath = relative;
  r.originalFilename = file.filename().string();
  r.uniformTypeIdentifier = typeIdentifierForFilename(r.originalFilename);
  r.mediaType = mediaTypeOf(r.uniformTypeIdentifier);
  if (r.mediaType == MediaType::image) {
    fnd::Data bytes;
    try {
      bytes = fnd::readData(file);
    } catch (const fnd::Error&) {
      return std::nullopt;
    }
    if (!readImageMetadata(bytes, r)) return std::nullopt;
  } else if (r.mediaType != MediaType::video || !readVideoMetadata(file, r)) {
    return std::nullopt;
  }
  // A date from the metadata wins; the file's time only fills the gap.
  if (!r.creationDate) r.creationDate = fileDate(file);
  // The identifier is random, not derived from the path, so a file that vanished from the index
  // and is found again comes back as a new asset.
  r.localIdentifier = makeAssetIdentifier();
  return r;
}

}  // namespace

Transaction* currentTransaction() { return tCurrent; }
void setCurrentTransaction(Transaction* transaction) { tCurrent = transaction; }

// Gives change requests the transaction to add to, and throws when the calling thread has none
// set.
Transaction& requireTransaction(const char* operation) {
  if (!tCurrent)
    throw fnd::Error(std::string(operation) + " can only be called inside performChanges");
  return *tCurrent;
}

// Each call draws a fresh UUID; the suffix tells an asset from an album, whose identifiers end in
// "/L0/040".
std::string makeAssetIdentifier() { return fnd::UUID().uuidString() + "/L0/001"; }
std::string makeAlbumIdentifier() { return fnd::UUID().uuidString() + "/L0/040"; }

fs::path PhotoLibrary::libraryFolder() {
  // Read on each call, and an empty value counts as unset. An open LibraryState keeps the folder
  // it read when built.
  const char* env = std::getenv("MIRVOK_PHOTOS");
  return env && *env ? expandHome(env) : homeFolder() / "Pictures" / "Mirvok";
}

fs::path PhotoLibrary::originalsFolder() { return libraryFolder() / kOriginalsFolder; }

LibraryState::LibraryState() {
  folder_ = PhotoLibrary::libraryFolder();
  auto setting = fnd::UserDefaults::standard()->string("photosImportFolder");
  // Three cases: no setting means the default folder, an empty one means no import folder at all,
  // and another value is a path that may start with "~".
  if (!setting)
    importFolder_ = homeFolder() / "Pictures";
  else if (!setting->empty())
    importFolder_ = expandHome(*setting);
  // Must come before the index opens its file inside the library folder.
  fnd::FileManager::createDirectory(folder_ / kOriginalsFolder);
  // Shared, because queued download ticks hold the index as well and may outlive this object.
  index_ = std::make_shared<Index>(folder_ / kIndexFile);
  queue_ = fnd::DispatchQueue::make("com.mirvok.photos.library", fnd::QoS::userInitiated);
  // A queue of its own, so request results and progress need not wait behind a long commit.
  requestQueue_ = fnd::DispatchQueue::make("com.mirvok.photos.requests", fnd::QoS::userInitiated);
}

std::optional<fs::path> LibraryState::fileOf(const AssetRecord& record) const {
  fs::path base;
  if (record.origin == AssetOrigin::library)
    base = folder_;
  else if (importFolder_)
    base = *importFolder_;
  else
    return std::nullopt;
  try {
    // Joins one component at a time, so safeJoin checks each by itself: "Originals/x.jpg" adds
    // "Originals", then "x.jpg". One refused component means the asset has no file.
    size_t start = 0;
    while (true) {
      const size_t slash = record.relativePath.find('/', start);
      base = fnd::safeJoin(
          base, std::string_view(record.relativePath)
                    .substr(start, slash == std::string::npos ? std::string::npos : slash - start));
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
  } catch (const fnd::UnsafePathError& e) {
    logger().error(std::string("refused a stored asset path: ") + e.what());
    return std::nullopt;
  }
  return base;
}

bool LibraryState::isVisible(const AssetRecord& record) const {
  switch (PhotoLibrary::authorizationStatus(AccessLevel::readWrite)) {
    case AuthorizationStatus::authorized:
      return true;
    case AuthorizationStatus::limited:
      // Limited access shows only what was added through the library and hides files indexed from
      // the import folder.
      return record.origin == AssetOrigin::library;
    default:
      return false;
  }
}

std::vector<AssetRecord> LibraryState::visibleAssets() const {
  std::vector<AssetRecord> out;
  for (AssetRecord& r : index_->allAssets())
    if (isVisible(r)) out.push_back(std::move(r));
  return out;
}

// Gathers all differences in one change: first rows whose file is gone, then import folder files
// that have no row. Applying them together saves a write per file.
void LibraryState::scan() {
  Index::Change change;
  std::map<std::string, AssetRecord> imported;
  for (AssetRecord& r : index_->allAssets()) {
    auto file = fileOf(r);
    if (!file || !fnd::FileManager::fileExists(*file)) {
      // A row also goes when fileOf gives no path, for instance once the import folder is set to
      // none.
      change.removeAssets.push_back(r.localIdentifier);
    } else if (r.origin == AssetOrigin::imported) {
      imported.emplace(r.relativePath, std::move(r));
    }
  }
  if (importFolder_ && fnd::FileManager::isDirectory(*importFolder_)) {
    std::error_code ec;
    fs::recursive_directory_iterator it(*importFolder_,
                                        fs::directory_options::skip_permission_denied, ec);
    // The body reuses ec, but increment sets it afresh, so only a failed open or step ends the
    // walk.
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      const fs::path& path = it->path();
      const std::string name = path.filename().string();
      // The default library folder lies inside the default import folder; without this test the
      // library's own originals would be indexed a second time as imported files. Names starting
      // with a dot are left out too.
      if (name.empty() || name[0] == '.' || isWithin(path, folder_)) {
        // Skipping the entry alone would still descend into it, so recursion is switched off for a
        // folder.
        if (it->is_directory(ec)) it.disable_recursion_pending();
        continue;
      }
      if (!it->is_regular_file(ec)) continue;
      const std::string relative = fs::relative(path, *importFolder_, ec).generic_string();
      // Files are matched by relative path alone, so one that already has a row is not read again.
      if (ec || relative.empty() || imported.count(relative)) continue;
      if (auto record = describeImportedFile(path, relative)) {
        imported.emplace(relative, *record);
        change.insertAssets.push_back(std::move(*record));
      }
    }
  }
  if (change.insertAssets.empty() && change.removeAssets.empty()) return;
  try {
    index_->apply(change);
  } catch (const fnd::Error& e) {
    // Logged and not thrown, so opening the library or rescanning carries on with the index as it
    // is.
    logger().error(std::string("library scan not recorded: ") + e.what());
  }
}

std::optional<PhotoLibrary::Failure> LibraryState::takeInjectedFailure() {
  // Reads and disarms in one step, so an injected failure hits a single commit. A change refused
  // before commit leaves it armed.
  const int value = injected_.exchange(-1);
  if (value < 0) return std::nullopt;
  return PhotoLibrary::Failure(value);
}

bool LibraryState::isInsideContainer(const fs::path& file) const {
  // Decides whether commit may delete a moved source. The import folder is never written, so its
  // files don't qualify even when the container encloses that folder.
  if (importFolder_ && isWithin(file, *importFolder_)) return false;
  return isWithin(file, fnd::Container::root());
}

void LibraryState::copyFileAtomically(const fs::path& from, const fs::path& to,
                                      bool failWithFullDisk) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw fnd::FileError("open", from, std::error_code(errno, std::generic_category()));
  // The copy grows under a hidden name beside the target. Being in the same folder, the rename at
  // the end replaces the target in one step, and nobody sees a half-written file under the final
  // name.
  const fs::path temp = to.parent_path() / ("." + to.filename().string() + ".partial");
  // O_TRUNC clears a partial file left by a copy that was cut short.
  const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    // Saved first, because close may overwrite errno.
    const int err = errno;
    ::close(in);
    throw fnd::FileError("create", temp, std::error_code(err, std::generic_category()));
  }
  // Cleans up and throws, so nothing after a call to it runs. The error number is passed by value
  // before close and unlink can change errno.
  auto fail = [&](const char* operation, int err) {
    ::close(in);
    ::close(out);
    ::unlink(temp.c_str());
    throw fnd::FileError(operation, temp, std::error_code(err, std::generic_category()));
  };
  std::vector<char> buffer(1 << 20);
  while (true) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("read", errno);
    }
    if (n == 0) break;
    if (failWithFullDisk) fail("write", ENOSPC);
    // write may take fewer bytes than asked: if 300,000 of 1,048,576 go out, the next turn asks
    // for the remaining 748,576.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        fail("write", errno);
      }
      done += w;
    }
  }
  // An empty source never reaches the check inside the loop, so the simulated full disk has to
  // strike here.
  if (failWithFullDisk) fail("write", ENOSPC);
  // The data must be on disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (::fsync(out) != 0) fail("fsync", errno);
  ::close(in);
  // From here on both descriptors have been closed, so the error paths clean up themselves: fail
  // would close them again.
  if (::close(out) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    throw fnd::FileError("close", temp, std::error_code(err, std::generic_category()));
  }
  if (::rename(temp.c_str(), to.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    throw fnd::FileError("rename", to, std::error_code(err, std::generic_category()));
  }
  // Syncing the folder makes the rename itself durable. This is best effort, and a failure is
  // ignored.
  const int dir = ::open(to.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

// Applies one transaction and returns null on success. Any error returned before the index change
// succeeds leaves no new file behind: checks come before writing, and later failures call undo.
ErrorRef LibraryState::commit(Transaction& t) {
  const auto injected = takeInjectedFailure();
  if (injected == PhotoLibrary::Failure::operationInterrupted)
    return photosError(PhotosErrorCode::operationInterrupted, "the change was interrupted");
  if (injected == PhotoLibrary::Failure::invalid)
    return photosError(PhotosErrorCode::invalid, "the change could not be applied");

  // Work out every new asset before anything is written.
  struct Write {
    // Points into the transaction, which must stay unchanged until the sources are removed at the
    // end.
    const PendingResource* resource;
    fs::path destination;
    std::optional<fnd::Date> creationDate;  // the request's own
  };
  std::vector<Write> writes;
  Index::Change change;
  // Identifiers created by this transaction, which the index doesn't hold yet but album members
  // may name.
  std::set<std::string> known;
  for (const auto& pending : t.assets) {
    const PendingResource* primary = nullptr;
    for (const PendingResource& r : pending->resources) {
      if (r.type != AssetResourceType::photo && r.type != AssetResourceType::video)
        return photosError(PhotosErrorCode::invalidResource,
                           "only photo and video resources can be added");
      if (primary)
        return photosError(PhotosErrorCode::invalidResource,
                           "an asset takes one photo or video resource");
      primary = &r;
    }
    if (!primary)
      return photosError(PhotosErrorCode::invalidResource, "the new asset has no resource");

    AssetRecord record;
    record.localIdentifier = pending->localIdentifier;
    record.origin = AssetOrigin::library;
    // The name comes from the options, else from the source file; data without a name ends up with
    // the generated stored name below.
    std::string name = primary->options.originalFilename.value_or(
        primary->file ? primary->file->filename().string() : std::string());
    std::string uti =
        primary->options.uniformTypeIdentifier.value_or(typeIdentifierForFilename(name));
    fnd::Data bytes;
    if (primary->file) {
      if (!fnd::FileManager::fileExists(*primary->file) ||
          fnd::FileManager::isDirectory(*primary->file))
        return photosError(PhotosErrorCode::missingResource,
                           "no file at " + primary->file->string());
    }
    const MediaType expected =
        primary->type == AssetResourceType::photo ? MediaType::image : MediaType::video;
    if (expected == MediaType::image) {
      try {
        bytes = primary->data ? *primary->data : fnd::readData(*primary->file);
      } catch (const fnd::Error& e) {
        return photosError(PhotosErrorCode::missingResource, e.what());
      }
      // Set before reading and taken back after, so a type the reader puts in the record wins over
      // the one guessed from the name.
      record.uniformTypeIdentifier = uti;
      if (!readImageMetadata(bytes, record))
        return photosError(PhotosErrorCode::invalidResource, "the photo resource is no picture");
      uti = record.uniformTypeIdentifier;
    }
    // Movies are judged by their declared or guessed type here: a video resource named "a.jpg"
    // with no type given is refused before anything is copied.
    if (mediaTypeOf(uti) != expected)
      return photosError(PhotosErrorCode::invalidResource,
                         "the resource's type \"" + uti + "\" does not fit its kind");
    record.mediaType = expected;
    record.uniformTypeIdentifier = uti;
    auto type = cg::UTType::withIdentifier(uti);
    const std::string extension = type ? type->preferredFilenameExtension() : std::string();
    // A fresh UUID keeps two assets with the same original name from colliding on disk; the
    // original name lives only in the row.
    const std::string stored =
        fnd::UUID().uuidString() + (extension.empty() ? "" : "." + extension);
    if (name.empty()) name = stored;
    record.originalFilename = name;
    record.relativePath = std::string(kOriginalsFolder) + "/" + stored;
    if (pending->creationDate) record.creationDate = pending->creationDate;
    // The request's date comes first, then the picture's, then now. A movie waits until its file
    // has been read.
    if (!record.creationDate && expected == MediaType::image)
      record.creationDate = fnd::Date::now();
    // writes and insertAssets grow in step, so index i means the same asset in both; the movie
    // pass below relies on it.
    writes.push_back({primary, folder_ / kOriginalsFolder / stored, pending->creationDate});
    known.insert(record.localIdentifier);
    change.insertAssets.push_back(std::move(record));
  }
  for (const AlbumRecord& album : t.albums) known.insert(album.localIdentifier);
  std::set<std::string> existingAlbums;
  for (const AlbumRecord& a : index_->albums()) existingAlbums.insert(a.localIdentifier);
  // Each side of a pair may be new in this transaction or already in the index; otherwise the
  // whole change is refused.
  for (const auto& [album, asset] : t.members) {
    if (!known.count(album) && !existingAlbums.count(album))
      return photosError(PhotosErrorCode::identifierNotFound, "no album " + album);
    if (!known.count(asset) && !index_->asset(asset))
      return photosError(PhotosErrorCode::identifierNotFound, "no asset " + asset);
  }
  change.insertAlbums = t.albums;
  change.addMembers = t.members;

  // Files first, each complete before the index names it.
  std::vector<fs::path> written;
  auto undo = [&] {
    for (const fs::path& p : written) {
      std::error_code ec;
      fs::remove(p, ec);
    }
  };
  for (size_t i = 0; i < writes.size(); ++i) {
    const Write& w = writes[i];
    // The simulated full disk hits the last file, so with three assets two are already written and
    // undo has work to do.
    const bool fullDisk = injected == PhotoLibrary::Failure::diskFull && i + 1 == writes.size();
    try {
      if (w.resource->data) {
        if (fullDisk)
          throw fnd::FileError("write", w.destination,
                               std::make_error_code(std::errc::no_space_on_device));
        fnd::writeAtomically(w.destination, *w.resource->data);
      } else {
        copyFileAtomically(*w.resource->file, w.destination, fullDisk);
      }
      // Listed only once complete; a failed copy removes its own partial file.
      written.push_back(w.destination);
    } catch (const fnd::FileError& e) {
      undo();
      return fileWriteError(e);
    }
  }
  // A movie is read once written, wherever it came from.
  for (size_t i = 0; i < writes.size(); ++i) {
    AssetRecord& record = change.insertAssets[i];
    if (record.mediaType != MediaType::video) continue;
    if (!readVideoMetadata(writes[i].destination, record)) {
      undo();
      return photosError(PhotosErrorCode::invalidResource, "the video resource is no movie");
    }
    // Put back because reading the movie may have replaced the date the request asked for.
    if (writes[i].creationDate) record.creationDate = writes[i].creationDate;
    if (!record.creationDate) record.creationDate = fnd::Date::now();
  }
  if (injected == PhotoLibrary::Failure::notEnoughSpace) {
    undo();
    return photosError(PhotosErrorCode::notEnoughSpace, "not enough space in the photo library");
  }
  try {
    // If this throws, the files go as well, so none stays behind without a row.
    index_->apply(change);
  } catch (const fnd::Error& e) {
    undo();
    return photosError(PhotosErrorCode::invalid, e.what());
  }
  // Moved files leave their place only once the library holds them.
  for (const Write& w : writes) {
    const PendingResource& r = *w.resource;
    // Without the move option, or for a source outside the container, the original stays and the
    // change was a copy.
    if (!r.file || !r.options.shouldMoveFile || !isInsideContainer(*r.file)) continue;
    std::error_code ec;
    fs::remove(*r.file, ec);
    if (ec) logger().error("moved file left in place: " + r.file->string() + ": " + ec.message());
  }
  return nullptr;
}

bool Download::finish(ErrorRef error) {
  std::function<void(ErrorRef)> callback;
  {
    // The callback is taken out under the lock but called after it is released, so it can call
    // cancel without deadlock. Whichever of finish and cancel comes first wins, and the other does
    // nothing.
    std::lock_guard lock(mutex);
    if (finished) return false;
    finished = true;
    callback = std::move(done);
    progress = nullptr;
  }
  if (callback) callback(std::move(error));
  return true;
}

void Download::cancel() {
  std::function<void(ErrorRef)> callback;
  {
    std::lock_guard lock(mutex);
    if (finished) return;
    finished = true;
    callback = std::move(done);
    progress = nullptr;
  }
  if (callback)
    queue->async([callback] {
      callback(photosError(PhotosErrorCode::userCancelled, "the download was cancelled"));
    });
}

std::shared_ptr<Download> LibraryState::requestOriginal(
    const AssetRecord& record, bool network, std::function<void(double)> progress,
    std::function<void(const AssetRecord&, ErrorRef)> ready) {
  // No download time means the original is on disk. Even then `ready` goes through the queue,
  // never from inside this call.
  if (!record.cloudDownloadSeconds) {
    requestQueue_->async([ready, record] { ready(record, nullptr); });
    return nullptr;
  }
  if (!network) {
    requestQueue_->async([ready, record] {
      ready(record, photosError(PhotosErrorCode::networkAccessRequired,
                                "the original is in the cloud and network access is not allowed"));
    });
    return nullptr;
  }
  return startDownload(record, std::move(progress),
                       [ready, record](ErrorRef error) { ready(record, std::move(error)); });
}

std::shared_ptr<Download> LibraryState::startDownload(const AssetRecord& record,
                                                      std::function<void(double)> progress,
                                                      std::function<void(ErrorRef)> done) {
  auto download = std::make_shared<Download>();
  download->progress = std::move(progress);
  download->done = std::move(done);
  download->queue = requestQueue_;
  const double seconds = std::max(kDownloadTick, record.cloudDownloadSeconds.value_or(0));
  // Rounds to whole ticks, at least one: 0.52 s gives int(5.2 + 0.5) = 5 steps, 0.104 s apart,
  // reporting 0.2, 0.4 and so on up to 1.
  const int steps = std::max(1, int(seconds / kDownloadTick + 0.5));
  const std::string id = record.localIdentifier;
  // The ticks capture this copy and not the LibraryState, so they can still run after it is gone.
  std::shared_ptr<Index> index = index_;
  // Every tick is due at its own time from the start, so a clock moved far at once still
  // reports each step in order.
  for (int k = 1; k <= steps; ++k) {
    requestQueue_->asyncAfter(seconds * k / steps, [index, download, k, steps, id] {
      std::function<void(double)> report;
      {
        std::lock_guard lock(download->mutex);
        // Ticks are not withdrawn on cancel; the ones left find the flag set and do nothing.
        if (download->finished) return;
        report = download->progress;
      }
      if (report) report(double(k) / steps);
      if (k == steps) {
        try {
          // Clears the cloud mark before finish, so `done` runs with the index updated and later
          // requests are answered without a download.
          index->setCloudDownloadSeconds(id, std::nullopt);
        } catch (const fnd::Error& e) {
          logger().error(std::string("downloaded asset not recorded: ") + e.what());
        }
        download->finish(nullptr);
      }
    });
  }
  return download;
}

}  // namespace ph
