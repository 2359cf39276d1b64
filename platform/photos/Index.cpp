/*
 * Stores the photo library's assets, albums and memberships in one SQLite database. The
 * constructor opens the file, sets the connection up and creates missing tables. Each query or
 * change then locks the mutex in Impl, prepares a statement, binds its values and steps it. The
 * Impl helpers take no lock themselves, so they must be called with it held or during
 * construction. Asset rows are written and read by column position, which ties the column list,
 * the reader and the insert together.
 */
#include "platform/photos/Index.h"

#include <sqlite3.h>

#include "platform/foundation/Error.h"
#include "platform/foundation/FileManager.h"

namespace ph {
namespace {

struct StatementDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;
// sqlite3_close_v2 also accepts a connection with unfinalized statements and puts off the real
// close until they are gone.
struct DatabaseDeleter {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseDeleter>;

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS assets (
  local_id TEXT PRIMARY KEY,
  media_type INTEGER NOT NULL,
  origin INTEGER NOT NULL,
  relative_path TEXT NOT NULL,
  original_filename TEXT NOT NULL,
  uti TEXT NOT NULL,
  creation_date REAL,
  latitude REAL,
  longitude REAL,
  altitude REAL,
  duration REAL NOT NULL DEFAULT 0,
  pixel_width INTEGER NOT NULL DEFAULT 0,
  pixel_height INTEGER NOT NULL DEFAULT 0,
  frame_rate REAL NOT NULL DEFAULT 0,
  slow_motion INTEGER NOT NULL DEFAULT 0,
  cloud_seconds REAL,
  position INTEGER NOT NULL,
  UNIQUE (origin, relative_path));
CREATE TABLE IF NOT EXISTS albums (
  local_id TEXT PRIMARY KEY,
  title TEXT NOT NULL,
  position INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS album_members (
  album_id TEXT NOT NULL REFERENCES albums(local_id) ON DELETE CASCADE,
  asset_id TEXT NOT NULL REFERENCES assets(local_id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  PRIMARY KEY (album_id, asset_id));
)";

// The order is a contract: readAsset reads these as columns 0 to 15, and apply binds them as
// parameters 1 to 16, with position added as the 17th. A new column has to be added in all three
// places.
constexpr const char* kAssetColumns =
    "local_id, media_type, origin, relative_path, original_filename, uti, creation_date, "
    "latitude, longitude, altitude, duration, pixel_width, pixel_height, frame_rate, "
    "slow_motion, cloud_seconds";

// Copies the text at once, because SQLite's pointer is valid only until the statement moves on or
// is finalized. NULL becomes an empty string.
std::string text(sqlite3_stmt* s, int column) {
  const unsigned char* t = sqlite3_column_text(s, column);
  return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
}

// The type is tested first because sqlite3_column_double returns 0 for NULL, which would turn a
// missing date into the reference date.
std::optional<double> optionalReal(sqlite3_stmt* s, int column) {
  if (sqlite3_column_type(s, column) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_double(s, column);
}

AssetRecord readAsset(sqlite3_stmt* s) {
  AssetRecord r;
  r.localIdentifier = text(s, 0);
  // Media type and origin are stored as plain integers, so renumbering either enum would change
  // the meaning of rows already written.
  r.mediaType = MediaType(sqlite3_column_int(s, 1));
  r.origin = AssetOrigin(sqlite3_column_int(s, 2));
  r.relativePath = text(s, 3);
  r.originalFilename = text(s, 4);
  r.uniformTypeIdentifier = text(s, 5);
  if (auto d = optionalReal(s, 6)) r.creationDate = fnd::Date(*d);
  auto lat = optionalReal(s, 7), lon = optionalReal(s, 8);
  // A location needs both latitude and longitude; a missing altitude alone is read as 0.
  if (lat && lon) r.location = Location{*lat, *lon, optionalReal(s, 9).value_or(0)};
  r.duration = sqlite3_column_double(s, 10);
  r.pixelWidth = sqlite3_column_int64(s, 11);
  r.pixelHeight = sqlite3_column_int64(s, 12);
  r.frameRate = sqlite3_column_double(s, 13);
  r.slowMotion = sqlite3_column_int(s, 14) != 0;
  r.cloudDownloadSeconds = optionalReal(s, 15);
  return r;
}

}  // namespace

struct Index::Impl {
  mutable std::mutex mutex;
  Database db;
  std::filesystem::path file;

  // sqlite3_errmsg describes the connection's latest failure, so this must be called before any
  // other call on the same connection.
  [[noreturn]] void fail(const std::string& what) const {
    throw fnd::Error("photo library index " + file.string() + ": " + what + ": " +
                     sqlite3_errmsg(db.get()));
  }

  // Accepts several statements separated by semicolons. SQLite allocates the error text, so it is
  // copied into a string and released with sqlite3_free before the throw.
  void exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db.get(), sql, nullptr, nullptr, &error) != SQLITE_OK) {
      std::string message = error ? error : "unknown error";
      sqlite3_free(error);
      throw fnd::Error("photo library index " + file.string() + ": " + message);
    }
  }

  Statement prepare(const std::string& sql) const {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
      fail("cannot prepare query");
    return Statement(raw);
  }

  // For statements that return no rows, where success is SQLITE_DONE. A broken constraint throws
  // here, and inside apply that undoes the whole change.
  void step(sqlite3_stmt* s) const {
    if (sqlite3_step(s) != SQLITE_DONE) fail("write failed");
  }

  // Parameters count from 1, while result columns count from 0. SQLITE_TRANSIENT makes SQLite copy
  // the bytes, so the string need not live until the step.
  static void bindText(sqlite3_stmt* s, int i, const std::string& v) {
    sqlite3_bind_text(s, i, v.c_str(), int(v.size()), SQLITE_TRANSIENT);
  }
  static void bindOptional(sqlite3_stmt* s, int i, std::optional<double> v) {
    if (v)
      sqlite3_bind_double(s, i, *v);
    else
      sqlite3_bind_null(s, i);
  }

  // An empty table gives 1, and a highest position of 7 gives 8. The aggregate yields one row even
  // for an empty table. A table name cannot be a bound parameter, so it is joined into the SQL,
  // and callers pass literals.
  int64_t nextPosition(const char* table) const {
    auto s = prepare(std::string("SELECT COALESCE(MAX(position), 0) + 1 FROM ") + table);
    sqlite3_step(s.get());
    return sqlite3_column_int64(s.get(), 0);
  }
};

Index::Index(const std::filesystem::path& file) : impl_(std::make_unique<Impl>()) {
  impl_->file = file;
  // SQLite creates the database file but not its folder.
  fnd::FileManager::createDirectory(file.parent_path());
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(file.c_str(), &raw,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  // The handle is taken over before the result is checked, because a failed open usually still
  // returns one. It supplies the error message and has to be closed.
  impl_->db.reset(raw);
  if (rc != SQLITE_OK) impl_->fail("cannot open");
  // Foreign keys are a setting of each connection, so this must run at every open; otherwise
  // deleting an asset would leave its album memberships behind.
  impl_->exec("PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;");
  impl_->exec(kSchema);
}

// Defined here, where Impl is complete, because the unique_ptr needs the full type to delete it.
Index::~Index() = default;

std::vector<AssetRecord> Index::allAssets() const {
  std::lock_guard lock(impl_->mutex);
  // "creation_date IS NULL" is 0 or 1, so undated assets come last, and position settles ties.
  // Dates 5, none and 3 come out as 3, 5, none.
  auto s = impl_->prepare(std::string("SELECT ") + kAssetColumns +
                          " FROM assets ORDER BY creation_date IS NULL, creation_date, position");
  std::vector<AssetRecord> out;
  while (sqlite3_step(s.get()) == SQLITE_ROW) out.push_back(readAsset(s.get()));
  return out;
}

std::optional<AssetRecord> Index::asset(const std::string& localIdentifier) const {
  std::lock_guard lock(impl_->mutex);
  auto s =
      impl_->prepare(std::string("SELECT ") + kAssetColumns + " FROM assets WHERE local_id = ?");
  Impl::bindText(s.get(), 1, localIdentifier);
  if (sqlite3_step(s.get()) != SQLITE_ROW) return std::nullopt;
  return readAsset(s.get());
}

std::vector<AlbumRecord> Index::albums() const {
  std::lock_guard lock(impl_->mutex);
  auto s = impl_->prepare("SELECT local_id, title FROM albums ORDER BY position");
  std::vector<AlbumRecord> out;
  while (sqlite3_step(s.get()) == SQLITE_ROW) out.push_back({text(s.get(), 0), text(s.get(), 1)});
  return out;
}

// An unknown album gives an empty list, just like an album without members.
std::vector<std::string> Index::members(const std::string& albumIdentifier) const {
  std::lock_guard lock(impl_->mutex);
  auto s =
      impl_->prepare("SELECT asset_id FROM album_members WHERE album_id = ? ORDER BY position");
  Impl::bindText(s.get(), 1, albumIdentifier);
  std::vector<std::string> out;
  while (sqlite3_step(s.get()) == SQLITE_ROW) out.push_back(text(s.get(), 0));
  return out;
}

void Index::apply(const Change& change) {
  std::lock_guard lock(impl_->mutex);
  Impl& d = *impl_;
  // Takes the write lock at once, so the positions computed below cannot be overtaken by another
  // connection. It stands outside the try because a failed BEGIN leaves nothing to roll back.
  d.exec("BEGIN IMMEDIATE");
  try {
    // Numbers continue from the highest stored one: after 12, two new assets get 13 and 14.
    int64_t position = d.nextPosition("assets");
    for (const AssetRecord& r : change.insertAssets) {
      auto s = d.prepare(std::string("INSERT INTO assets (") + kAssetColumns +
                         ", position) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
      Impl::bindText(s.get(), 1, r.localIdentifier);
      sqlite3_bind_int(s.get(), 2, int(r.mediaType));
      sqlite3_bind_int(s.get(), 3, int(r.origin));
      Impl::bindText(s.get(), 4, r.relativePath);
      Impl::bindText(s.get(), 5, r.originalFilename);
      Impl::bindText(s.get(), 6, r.uniformTypeIdentifier);
      // A missing date or location is stored as NULL and not as 0, so readAsset gives it back as
      // absent.
      Impl::bindOptional(
          s.get(), 7,
          r.creationDate ? std::optional<double>(r.creationDate->timeIntervalSinceReferenceDate())
                         : std::nullopt);
      Impl::bindOptional(s.get(), 8,
                         r.location ? std::optional<double>(r.location->latitude) : std::nullopt);
      Impl::bindOptional(s.get(), 9,
                         r.location ? std::optional<double>(r.location->longitude) : std::nullopt);
      Impl::bindOptional(s.get(), 10,
                         r.location ? std::optional<double>(r.location->altitude) : std::nullopt);
      sqlite3_bind_double(s.get(), 11, r.duration);
      sqlite3_bind_int64(s.get(), 12, r.pixelWidth);
      sqlite3_bind_int64(s.get(), 13, r.pixelHeight);
      sqlite3_bind_double(s.get(), 14, r.frameRate);
      sqlite3_bind_int(s.get(), 15, r.slowMotion ? 1 : 0);
      Impl::bindOptional(s.get(), 16, r.cloudDownloadSeconds);
      sqlite3_bind_int64(s.get(), 17, position++);
      d.step(s.get());
    }
    int64_t albumPosition = d.nextPosition("albums");
    for (const AlbumRecord& a : change.insertAlbums) {
      auto s = d.prepare("INSERT INTO albums (local_id, title, position) VALUES (?,?,?)");
      Impl::bindText(s.get(), 1, a.localIdentifier);
      Impl::bindText(s.get(), 2, a.title);
      sqlite3_bind_int64(s.get(), 3, albumPosition++);
      d.step(s.get());
    }
    // Members go in after assets and albums because their foreign keys need both rows to exist, so
    // one change can create an album and fill it. The counter runs across all albums, and only the
    // order within an album matters.
    int64_t memberPosition = d.nextPosition("album_members");
    for (const auto& [album, asset] : change.addMembers) {
      // A pair already present is skipped and keeps its old position, but still uses up a number:
      // starting at 6, a repeated pair takes 6 and the next new one gets 7. OR IGNORE does not
      // cover foreign keys, so an unknown album or asset still fails the change.
      auto s = d.prepare(
          "INSERT OR IGNORE INTO album_members (album_id, asset_id, position) VALUES (?,?,?)");
      Impl::bindText(s.get(), 1, album);
      Impl::bindText(s.get(), 2, asset);
      sqlite3_bind_int64(s.get(), 3, memberPosition++);
      d.step(s.get());
    }
    // The cascade also removes the asset's memberships. An unknown identifier deletes no row and
    // is not an error.
    for (const std::string& id : change.removeAssets) {
      auto s = d.prepare("DELETE FROM assets WHERE local_id = ?");
      Impl::bindText(s.get(), 1, id);
      d.step(s.get());
    }
    d.exec("COMMIT");
  } catch (...) {
    // Calls SQLite directly and ignores the result, so a failing rollback cannot replace the
    // exception being rethrown. Unwinding has already finalized the statement that failed.
    sqlite3_exec(d.db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

// A single UPDATE commits by itself. An empty value writes NULL, and an unknown identifier changes
// nothing without an error.
void Index::setCloudDownloadSeconds(const std::string& localIdentifier,
                                    std::optional<double> seconds) {
  std::lock_guard lock(impl_->mutex);
  auto s = impl_->prepare("UPDATE assets SET cloud_seconds = ? WHERE local_id = ?");
  Impl::bindOptional(s.get(), 1, seconds);
  Impl::bindText(s.get(), 2, localIdentifier);
  impl_->step(s.get());
}

}  // namespace ph
