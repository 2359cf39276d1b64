/*
 * Maps a model onto one SQLite file and answers loads, fetches, counts and saves from it. At
 * construction each entity gets a layout of table names and ready SQL; opening a file then creates
 * or extends its schema to match. Public methods take the mutex, check that a store is loaded,
 * turn temporary IDs into permanent ones, and run cached statements on the single connection.
 * Predicates become SQL text with bound parameters, and rows become ObjectState values. A save
 * runs in one transaction, and its new IDs are remembered once that transaction has committed.
 */
#include "platform/coredata/PersistentStoreCoordinator.h"

#include <sqlite3.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <unordered_set>

#include "platform/coredata/CoreDataError.h"

namespace cd {
namespace {

using predicate_detail::Node;
using predicate_detail::Op;
using predicate_detail::Operand;

// Written into new stores; open refuses a file whose number is higher.
constexpr int kStoreFormat = 1;

struct StatementDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;
struct DatabaseDeleter {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseDeleter>;

// Makes an SQL identifier, doubling inner quotes: a"b becomes "a""b". Names that are compared as
// values, as in tableExists, must stay unquoted.
std::string quote(std::string_view identifier) {
  std::string out = "\"";
  for (char c : identifier) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The storage class has to agree with bind and readColumn: booleans are stored as 0 or 1, and
// dates as a floating-point count of seconds.
const char* columnType(AttributeType type) {
  switch (type) {
    case AttributeType::Integer16:
    case AttributeType::Integer32:
    case AttributeType::Integer64:
    case AttributeType::Boolean:
      return "INTEGER";
    case AttributeType::Float:
    case AttributeType::Double:
    case AttributeType::Date:
      return "REAL";
    case AttributeType::String:
    case AttributeType::URI:
      return "TEXT";
    case AttributeType::Binary:
    case AttributeType::UUID:
    case AttributeType::Transformable:
      return "BLOB";
  }
  return "BLOB";
}

// Where the rows of one relationship live.
struct Link {
  // A to-one has a key column in its own table. A to-many whose inverse is to-one reads that
  // inverse's column, so Album.photos uses the column "album" in table "Photo". When both sides
  // are to-many, a join table holds the pairs.
  enum class Kind { ForeignKey, InverseForeignKey, Join } kind = Kind::ForeignKey;
  std::string table;           // table holding the link
  std::string column;          // ForeignKey/InverseForeignKey: the key column; Join: own column
  std::string otherColumn;     // Join: the related object's column
  std::string positionColumn;  // empty when the relationship is unordered
};

// SQL and column order worked out once per entity. Code that binds or reads relies on the order:
// attributes by index, then to-one keys in the order of toOne, and for updates the row key last.
struct EntityLayout {
  std::string table;
  std::string selectColumns;  // "Z_PK", attributes, to-one keys
  std::string selectByKey;
  std::string insertRow;    // attributes
  std::string updateRow;    // attributes and to-one keys, by key
  std::string updateKeys;   // to-one keys, by key; empty without to-one relationships
  std::vector<int> toOne;   // relationship indexes stored as key columns, in select order
  std::vector<Link> links;  // by relationship index
};

}  // namespace

// The connection and everything that depends on it. Its methods do not lock, so the caller must
// hold the mutex, which is not recursive.
struct PersistentStoreCoordinator::Impl {
  explicit Impl(const ManagedObjectModel& model) : model(model) {}

  const ManagedObjectModel& model;
  mutable std::mutex mutex;
  Database db;
  std::string path;
  // Read from the file's metadata as the last step of open. It is part of every permanent ID made
  // here and tells this store's IDs from others.
  std::string storeID;
  // Keyed by entity address, so an ID must carry an entity of this very model instance; for an
  // entity of another model, at() throws.
  std::unordered_map<const EntityDescription*, EntityLayout> layouts;
  // Prepared statements by SQL text. One text has one statement, so two loops over the same query
  // cannot be open at once, and the map must be cleared before the connection is closed.
  std::unordered_map<std::string, Statement> statements;
  // Temporary IDs mapped to the permanent ones they got in committed saves. Entries stay for the
  // coordinator's lifetime, so a context still holding an old temporary ID can be answered.
  std::unordered_map<ManagedObjectID, ManagedObjectID> permanent;

  // sqlite3_errmsg describes the latest call on the connection, so call this before making another
  // SQLite call.
  [[noreturn]] void fail(const std::string& what) const {
    std::string message = what;
    if (db) message += ": " + std::string(sqlite3_errmsg(db.get()));
    throw CoreDataError(message);
  }

  void exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      // SQLite allocates the message, so it is copied and freed before the throw.
      std::string message = error ? error : "unknown error";
      sqlite3_free(error);
      throw CoreDataError("store " + path + ": " + message);
    }
  }

  // Returns a statement that the cache owns, ready for binding. Callers must not finalize it, and
  // asking again for the same text rewinds it.
  sqlite3_stmt* prepare(const std::string& sql) {
    auto it = statements.find(sql);
    if (it == statements.end()) {
      sqlite3_stmt* raw = nullptr;
      if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
        fail("store " + path + ": cannot prepare query");
      it = statements.emplace(sql, Statement(raw)).first;
    }
    sqlite3_stmt* s = it->second.get();
    // A statement left on a row refuses new bindings until it is reset. The result is ignored
    // because reset repeats the error of the last step, which step has already thrown.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return s;
  }

  // Parameter indexes start at 1, while the columns of readColumn start at 0. SQLITE_TRANSIENT
  // makes SQLite copy text and blobs, so v may be a temporary.
  void bind(sqlite3_stmt* s, int index, const Value& v) {
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::monostate>(v))
      rc = sqlite3_bind_null(s, index);
    else if (auto i = std::get_if<int64_t>(&v))
      rc = sqlite3_bind_int64(s, index, *i);
    else if (auto d = std::get_if<double>(&v))
      rc = sqlite3_bind_double(s, index, *d);
    else if (auto b = std::get_if<bool>(&v))
      rc = sqlite3_bind_int64(s, index, *b ? 1 : 0);
    else if (auto str = std::get_if<std::string>(&v))
      rc = sqlite3_bind_text(s, index, str->data(), int(str->size()), SQLITE_TRANSIENT);
    else if (auto t = std::get_if<fnd::Date>(&v))
      rc = sqlite3_bind_double(s, index, t->timeIntervalSinceReferenceDate());
    else if (auto bytes = std::get_if<Bytes>(&v))
      rc = sqlite3_bind_blob(s, index, bytes->data(), int(bytes->size()), SQLITE_TRANSIENT);
    else if (auto u = std::get_if<fnd::UUID>(&v))
      rc = sqlite3_bind_blob(s, index, u->bytes().data(), 16, SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) fail("store " + path + ": cannot bind a value");
  }

  // True means a row is ready and false means the statement has finished. A caller that stops
  // while on a row should reset the statement, or its read stays open.
  bool step(sqlite3_stmt* s) {
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail("store " + path + ": query failed");
  }

  static Value readColumn(sqlite3_stmt* s, int col, AttributeType type) {
    // Checked first, because the typed accessors turn NULL into 0 and a missing value would look
    // like a real one.
    if (sqlite3_column_type(s, col) == SQLITE_NULL) return Value();
    switch (type) {
      case AttributeType::Integer16:
      case AttributeType::Integer32:
      case AttributeType::Integer64:
        return Value(int64_t(sqlite3_column_int64(s, col)));
      case AttributeType::Boolean:
        return Value(sqlite3_column_int64(s, col) != 0);
      case AttributeType::Float:
      case AttributeType::Double:
        return Value(sqlite3_column_double(s, col));
      case AttributeType::Date:
        return Value(fnd::Date(sqlite3_column_double(s, col)));
      case AttributeType::String:
      case AttributeType::URI: {
        // Text is asked for before its length, since the call may convert the value and change the
        // byte count. Using the length keeps embedded zero bytes.
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
        return Value(std::string(p, size_t(sqlite3_column_bytes(s, col))));
      }
      case AttributeType::UUID: {
        std::array<uint8_t, 16> bytes{};
        // The copy takes exactly 16 bytes, so a blob of another size is not read and the bytes
        // stay zero.
        if (sqlite3_column_bytes(s, col) == 16)
          std::memcpy(bytes.data(), sqlite3_column_blob(s, col), 16);
        return Value(fnd::UUID(bytes));
      }
      case AttributeType::Binary:
      case AttributeType::Transformable: {
        // SQLite returns a null pointer for an empty blob; the range is then null to null and
        // gives empty Bytes.
        auto p = static_cast<const uint8_t*>(sqlite3_column_blob(s, col));
        return Value(Bytes(p, p + sqlite3_column_bytes(s, col)));
      }
    }
    return Value();
  }

  // --- schema ---

  void buildLayouts() {
    for (const auto& e : model.entities()) {
      // References into an unordered_map survive rehashing, so layout stays valid while later
      // entities are added.
      EntityLayout& layout = layouts[e.get()];
      layout.table = quote(e->name());
      layout.selectColumns = "\"Z_PK\"";
      for (const auto& a : e->attributes()) layout.selectColumns += ", " + quote(a.name);
      layout.links.resize(e->relationships().size());
      for (const auto& r : e->relationships()) {
        Link& link = layout.links[r.index];
        if (!r.toMany) {
          link.kind = Link::Kind::ForeignKey;
          link.table = layout.table;
          link.column = quote(r.name);
          // The position is kept beside the key, in the member's row: if Album.photos is ordered,
          // Photo gets "album_Z_POS" next to "album".
          if (r.inverse->ordered) link.positionColumn = quote(r.name + "_Z_POS");
          // toOne, selectColumns and updateKeys grow together, so the nth entry of toOne is the
          // nth key column read and the nth key bound.
          layout.toOne.push_back(r.index);
          layout.selectColumns += ", " + link.column;
          layout.updateKeys += (layout.updateKeys.empty() ? "" : ", ") + link.column + " = ?";
        } else if (!r.inverse->toMany) {
          link.kind = Link::Kind::InverseForeignKey;
          link.table = quote(r.destination->name());
          link.column = quote(r.inverse->name);
          if (r.ordered) link.positionColumn = quote(r.inverse->name + "_Z_POS");
        } else {
          // Both sides must arrive at the same table without consulting each other, so the smaller
          // name wins. For Photo.tags and Tag.photos, "Photo_tags" sorts before "Tag_photos": both
          // use "Z_Photo_tags", with Photo in Z_A and Tag in Z_B.
          std::string self = e->name() + "_" + r.name;
          std::string other = r.destination->name() + "_" + r.inverse->name;
          bool first = self <= other;
          link.kind = Link::Kind::Join;
          link.table = quote("Z_" + (first ? self : other));
          link.column = first ? "\"Z_A\"" : "\"Z_B\"";
          link.otherColumn = first ? "\"Z_B\"" : "\"Z_A\"";
          // The position belongs to the side that orders its list, so two ordered sides keep
          // separate positions in one shared row.
          if (r.ordered) link.positionColumn = first ? "\"Z_A_POS\"" : "\"Z_B_POS\"";
        }
      }
      buildStatements(*e, layout);
    }
  }

  // For attributes name and grain and a to-one album, insertRow has two parameters, updateRow four
  // (name, grain, album, key) and updateKeys two (album, key).
  static void buildStatements(const EntityDescription& e, EntityLayout& layout) {
    layout.selectByKey =
        "SELECT " + layout.selectColumns + " FROM " + layout.table + " WHERE \"Z_PK\" = ?";
    std::string names, values, sets;
    for (const auto& a : e.attributes()) {
      names += (names.empty() ? "" : ", ") + quote(a.name);
      values += values.empty() ? "?" : ", ?";
      sets += (sets.empty() ? "" : ", ") + quote(a.name) + " = ?";
    }
    // An INSERT with an empty column list is not valid SQL, so an entity without attributes uses
    // DEFAULT VALUES.
    layout.insertRow =
        names.empty() ? "INSERT INTO " + layout.table + " DEFAULT VALUES"
                      : "INSERT INTO " + layout.table + " (" + names + ") VALUES (" + values + ")";
    if (!layout.updateKeys.empty()) sets += (sets.empty() ? "" : ", ") + layout.updateKeys;
    layout.updateRow =
        sets.empty() ? "" : "UPDATE " + layout.table + " SET " + sets + " WHERE \"Z_PK\" = ?";
    // Until here updateKeys holds just the assignment list, which updateRow has already taken in;
    // now it is wrapped into a statement of its own.
    if (!layout.updateKeys.empty())
      layout.updateKeys =
          "UPDATE " + layout.table + " SET " + layout.updateKeys + " WHERE \"Z_PK\" = ?";
  }

  // Takes the plain name, since it is compared with a value in sqlite_master and not used as an
  // identifier.
  bool tableExists(const std::string& name) {
    sqlite3_stmt* s = prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    bind(s, 1, Value(name));
    bool exists = step(s);
    sqlite3_reset(s);
    return exists;
  }

  std::set<std::string> columnsOf(const std::string& table) {
    std::set<std::string> names;
    sqlite3_stmt* s = prepare("SELECT name FROM pragma_table_info(?)");
    bind(s, 1, Value(table));
    while (step(s)) names.insert(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    return names;
  }

  // Creates what the model has and the store lacks; new columns get their defaults.
  void createOrExtendSchema() {
    // Safe to repeat: existing tables, columns and indexes are skipped. Nothing is dropped or
    // retyped, so columns that the model no longer has stay in the file. The caller wraps the run
    // in a transaction.
    for (const auto& e : model.entities()) {
      const EntityLayout& layout = layouts[e.get()];
      struct Column {
        std::string name;
        std::string type;
        // Given to rows that exist when the column is added; later rows get their values from
        // insertRow.
        Value fill;
      };
      std::vector<Column> columns;
      for (const auto& a : e->attributes())
        columns.push_back({a.name, columnType(a.type), a.defaultValue});
      for (const auto& r : e->relationships()) {
        if (r.toMany) continue;
        columns.push_back({r.name, "INTEGER", Value()});
        if (r.inverse->ordered) columns.push_back({r.name + "_Z_POS", "INTEGER", Value()});
      }
      if (!tableExists(e->name())) {
        std::string sql =
            "CREATE TABLE " + layout.table + " (\"Z_PK\" INTEGER PRIMARY KEY AUTOINCREMENT";
        // AUTOINCREMENT keeps SQLite from reusing the key of a deleted row, so an old ID cannot
        // come to mean a newer object.
        for (const auto& c : columns) sql += ", " + quote(c.name) + " " + c.type;
        exec(sql + ")");
      } else {
        auto existing = columnsOf(e->name());
        for (const auto& c : columns) {
          if (existing.count(c.name)) continue;
          exec("ALTER TABLE " + layout.table + " ADD COLUMN " + quote(c.name) + " " + c.type);
          // With no default there is nothing to write, because the added column already reads as
          // NULL in old rows.
          if (!isNil(c.fill)) {
            sqlite3_stmt* s = prepare("UPDATE " + layout.table + " SET " + quote(c.name) + " = ?");
            bind(s, 1, c.fill);
            step(s);
          }
        }
      }
      // Indexes come after the columns, since they may name one that was just added. Unique
      // attributes are left to the next loop, which indexes them anyway.
      for (const auto& a : e->attributes())
        if (a.indexed && !a.unique)
          exec("CREATE INDEX IF NOT EXISTS " + quote("Z_" + e->name() + "_" + a.name) + " ON " +
               layout.table + " (" + quote(a.name) + ")");
      // Creation fails if existing rows repeat a value, and that makes the whole open fail and
      // roll back. Several NULLs are accepted, as SQLite treats them as distinct.
      for (const auto& a : e->attributes())
        if (a.unique)
          exec("CREATE UNIQUE INDEX IF NOT EXISTS " + quote("Z_" + e->name() + "_" + a.name) +
               " ON " + layout.table + " (" + quote(a.name) + ")");
      for (const auto& r : e->relationships()) {
        const Link& link = layout.links[r.index];
        if (link.kind == Link::Kind::ForeignKey) {
          // Loading the inverse to-many filters on this column, and without an index it would scan
          // the table.
          exec("CREATE INDEX IF NOT EXISTS " + quote("Z_" + e->name() + "_" + r.name) + " ON " +
               layout.table + " (" + link.column + ")");
        } else if (link.kind == Link::Kind::Join && link.column == "\"Z_A\"") {
          // Reached from the Z_A side, so the pair's table is not set up twice. The primary key
          // keeps a pair from being stored twice and serves lookups by Z_A; the index below serves
          // lookups by Z_B.
          exec("CREATE TABLE IF NOT EXISTS " + link.table +
               " (\"Z_A\" INTEGER NOT NULL, \"Z_B\" INTEGER NOT NULL, \"Z_A_POS\" INTEGER, "
               "\"Z_B_POS\" INTEGER, PRIMARY KEY (\"Z_A\", \"Z_B\"))");
          // Strips the outer quotes so that the suffix lands inside the new name: "Z_Photo_tags"
          // gives the index "Z_Photo_tags_B".
          std::string plain = link.table.substr(1, link.table.size() - 2);
          exec("CREATE INDEX IF NOT EXISTS " + quote(plain + "_B") + " ON " + link.table +
               " (\"Z_B\")");
        }
      }
    }
  }

  // A missing key gives nullopt, while a NULL value gives an empty string. The table must exist,
  // or preparing the query throws.
  std::optional<std::string> metadata(const std::string& key) {
    sqlite3_stmt* s = prepare("SELECT value FROM \"Z_METADATA\" WHERE key = ?");
    bind(s, 1, Value(key));
    if (!step(s)) return std::nullopt;
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    std::string v = p ? p : "";
    sqlite3_reset(s);
    return v;
  }

  void setMetadata(const std::string& key, const std::string& value) {
    sqlite3_stmt* s = prepare("INSERT OR REPLACE INTO \"Z_METADATA\" (key, value) VALUES (?, ?)");
    bind(s, 1, Value(key));
    bind(s, 2, Value(value));
    step(s);
  }

  static std::optional<int> parseInt(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    int v = 0;
    auto [p, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
    // The whole text must be a number: "12" gives 12, while "12x", an empty text or an overflowing
    // value gives nullopt.
    if (ec != std::errc() || p != text->data() + text->size()) return std::nullopt;
    return v;
  }

  // Either leaves a usable connection with its storeID set, or throws CoreDataError with the
  // connection closed again, so that another open may be tried.
  void open(const std::string& file) {
    path = file;
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite can hand back a handle even when opening fails, so it is owned before the result is
    // checked.
    db.reset(raw);
    if (rc != SQLITE_OK) {
      std::string message = raw ? sqlite3_errmsg(raw) : "out of memory";
      db.reset();
      throw CoreDataError("cannot open store " + file + ": " + message);
    }
    try {
      // Waits up to 5000 milliseconds for another connection's lock before a statement fails as
      // busy.
      sqlite3_busy_timeout(db.get(), 5000);
      bool empty = true;
      {
        // Opening does not read the file yet; this query does, so a file that is not a database
        // fails here. No schema entries at all means a new store.
        sqlite3_stmt* s = prepare("SELECT count(*) FROM sqlite_master");
        step(s);
        empty = sqlite3_column_int64(s, 0) == 0;
        sqlite3_reset(s);
      }
      if (!empty && !tableExists("Z_METADATA"))
        throw CoreDataError("file " + file + " is not a store of this program");
      exec("PRAGMA journal_mode = WAL");
      exec("PRAGMA synchronous = FULL");
      if (empty) {
        // Metadata and schema are committed together; a failure midway leaves an empty file that
        // the next open treats as new.
        exec("BEGIN IMMEDIATE");
        try {
          exec("CREATE TABLE \"Z_METADATA\" (key TEXT PRIMARY KEY, value TEXT)");
          setMetadata("storeUUID", fnd::UUID().uuidString());
          setMetadata("storeFormat", std::to_string(kStoreFormat));
          setMetadata("modelVersion", std::to_string(model.version()));
          createOrExtendSchema();
          exec("COMMIT");
        } catch (...) {
          // Calls SQLite directly and ignores the result, so a failing ROLLBACK cannot replace the
          // error that is being passed on.
          sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
          throw;
        }
      } else {
        auto version = parseInt(metadata("modelVersion"));
        auto format = parseInt(metadata("storeFormat"));
        auto uuid = metadata("storeUUID");
        if (!version || !format || !uuid || uuid->empty())
          throw CoreDataError("store " + file + " has damaged metadata");
        // Older stores are accepted and extended below. A file at version 3 opened with a version
        // 2 model is refused before its schema is touched.
        if (*format > kStoreFormat || *version > model.version())
          throw CoreDataError("store " + file + " was written by a newer model (version " +
                              std::to_string(*version) + ", this model is version " +
                              std::to_string(model.version()) + ")");
        exec("BEGIN IMMEDIATE");
        try {
          // Runs even when the versions are equal. The new version number commits with the new
          // columns, so the file does not claim a schema it lacks.
          createOrExtendSchema();
          setMetadata("modelVersion", std::to_string(model.version()));
          exec("COMMIT");
        } catch (...) {
          sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
          throw;
        }
      }
      storeID = *metadata("storeUUID");
    } catch (const CoreDataError&) {
      // Statements are finalized before the connection goes, since they depend on it.
      statements.clear();
      db.reset();
      throw;
    }
  }

  // --- rows ---

  ObjectState readState(sqlite3_stmt* s, const EntityDescription& e) {
    const EntityLayout& layout = layouts.at(&e);
    ObjectState state;
    state.attributes.reserve(e.attributes().size());
    // Column 0 is the row key, which the caller reads; attributes start at 1 and the to-one keys
    // follow them.
    int col = 1;
    for (const auto& a : e.attributes()) state.attributes.push_back(readColumn(s, col++, a.type));
    state.relations.resize(e.relationships().size());
    state.loaded.assign(e.relationships().size(), false);
    for (int r : layout.toOne) {
      // Marked loaded even when the key is NULL: an empty list then means no related object.
      // To-many entries stay unloaded until someone asks for them.
      state.loaded[r] = true;
      if (sqlite3_column_type(s, col) != SQLITE_NULL) {
        const auto& rel = e.relationship(r);
        state.relations[r].push_back(ManagedObjectID::makePermanent(*rel.destination, storeID,
                                                                    sqlite3_column_int64(s, col)));
      }
      ++col;
    }
    return state;
  }

  void requireStore() const {
    if (!db) throw CoreDataError("no persistent store is loaded");
  }

  // Temporary IDs and IDs of other stores fail here. Pass the ID through canonicalLocked first, or
  // a saved object known by its temporary ID is turned away.
  bool ownID(const ManagedObjectID& id) const {
    return id.isValid() && !id.isTemporaryID() && id.storeIdentifier() == storeID;
  }

  // --- predicates ---

  struct Compiled {
    // Each "?" in the text pairs with the next entry of params, so text and values must be
    // appended in step. Values do not enter the text itself.
    std::string sql;
    std::vector<Value> params;
  };

  // Finds the column for the left side of a comparison. A relationship pointer is set just when
  // isRelation comes back true, and it is null for SELF, which compares the row's own key.
  std::string keyColumn(const EntityDescription& e, const Operand& o, bool& isRelation,
                        const RelationshipDescription** relationship) {
    isRelation = false;
    if (o.kind == Operand::Kind::Self) {
      isRelation = true;
      *relationship = nullptr;
      return "\"Z_PK\"";
    }
    if (e.attributeIndex(o.key) >= 0) return quote(o.key);
    int r = e.relationshipIndex(o.key);
    if (r >= 0 && !e.relationship(r).toMany) {
      isRelation = true;
      *relationship = &e.relationship(r);
      return quote(o.key);
    }
    // To-many relationships end here as well, as they have no column in this table. Checking the
    // key against the model matters because SQLite may read an unknown quoted name as a string.
    throw CoreDataError("predicate: " + e.name() + " has no attribute or to-one relationship '" +
                        o.key + "'");
  }

  // Appends one SQL condition for the node and its children. Parentheses keep the tree's grouping:
  // And(Or(a, b), Not(c)) becomes ((a OR b) AND NOT (c)).
  void compile(const Node& n, const EntityDescription& e, Compiled& out) {
    switch (n.kind) {
      case Node::Kind::True:
        out.sql += "1";
        return;
      case Node::Kind::False:
        out.sql += "0";
        return;
      case Node::Kind::Not:
        out.sql += "NOT (";
        compile(*n.children[0], e, out);
        out.sql += ")";
        return;
      case Node::Kind::And:
      case Node::Kind::Or: {
        // An empty AND holds for every row and an empty OR for none; an empty pair of parentheses
        // would not be valid SQL.
        if (n.children.empty()) {
          out.sql += n.kind == Node::Kind::And ? "1" : "0";
          return;
        }
        out.sql += "(";
        for (size_t i = 0; i < n.children.size(); ++i) {
          if (i) out.sql += n.kind == Node::Kind::And ? " AND " : " OR ";
          compile(*n.children[i], e, out);
        }
        out.sql += ")";
        return;
      }
      case Node::Kind::Comparison:
        compileComparison(n, e, out);
        return;
    }
  }

  void compileComparison(const Node& n, const EntityDescription& e, Compiled& out) {
    bool isRelation = false;
    const RelationshipDescription* relationship = nullptr;
    std::string column = keyColumn(e, n.lhs, isRelation, &relationship);
    // The entity that a compared object must belong to: the relationship's destination, or the
    // fetched entity itself for SELF.
    const EntityDescription* target =
        isRelation ? (relationship ? relationship->destination : &e) : nullptr;
    const Operand& rhs = n.rhs;
    // Row keys are unique only within a table, so the entity is checked too; otherwise Album 5
    // could match Photo 5. An unsaved object or one of another store has no key here.
    auto idKey = [&](const ManagedObjectID& id) -> std::optional<int64_t> {
      ManagedObjectID c = canonicalLocked(id);
      if (!ownID(c) || &c.entity() != target) return std::nullopt;
      return c.primaryKey();
    };
    if (n.op == Op::In) {
      std::vector<Value> items;
      if (rhs.kind == Operand::Kind::ObjectIDList && isRelation) {
        for (const auto& id : rhs.objectIDs)
          if (auto pk = idKey(id)) items.push_back(Value(*pk));
      } else if (rhs.kind == Operand::Kind::ConstantList && !isRelation) {
        // Nil entries are dropped, because a NULL in an SQL list matches nothing and would make a
        // negated IN unknown for rows outside the list.
        for (const auto& v : rhs.values)
          if (!isNil(v)) items.push_back(v);
      } else {
        throw CoreDataError("predicate: IN needs a list of " +
                            std::string(isRelation ? "objects" : "values"));
      }
      // Nothing left to match, either because the list was empty or because no entry had a usable
      // value.
      if (items.empty()) {
        out.sql += "0";
        return;
      }
      out.sql += column + " IN (";
      for (size_t i = 0; i < items.size(); ++i) out.sql += i ? ", ?" : "?";
      out.sql += ")";
      out.params.insert(out.params.end(), items.begin(), items.end());
      return;
    }
    // Nil supports equality and inequality; an ordering against it matches no row.
    if (rhs.kind == Operand::Kind::Constant && isNil(rhs.value)) {
      if (n.op == Op::Equal)
        out.sql += column + " IS NULL";
      else if (n.op == Op::NotEqual)
        out.sql += column + " IS NOT NULL";
      else
        out.sql += "0";
      return;
    }
    Value param;
    if (isRelation) {
      if (rhs.kind != Operand::Kind::ObjectID || (n.op != Op::Equal && n.op != Op::NotEqual))
        throw CoreDataError("predicate: " + (relationship ? relationship->name : "SELF") +
                            " compares only to an object with == or !=");
      auto pk = idKey(rhs.objectID);
      // For != the answer is therefore every row, including rows whose relationship is empty.
      if (!pk) {  // an object that is not in the store matches no row
        out.sql += n.op == Op::Equal ? "0" : "1";
        return;
      }
      param = Value(*pk);
    } else {
      if (rhs.kind != Operand::Kind::Constant)
        throw CoreDataError("predicate: attribute " + n.lhs.key + " compares only to a value");
      param = rhs.value;
    }
    // Indexed by the numeric value of Op, so the order must follow the enumerators. IS NOT counts
    // a NULL column as different from the value, where <> would drop that row.
    static const char* ops[] = {" IS ", " IS NOT ", " < ", " <= ", " > ", " >= "};
    out.sql += column + ops[static_cast<int>(n.op)] + "?";
    out.params.push_back(param);
  }

  // Builds the tail of a fetch. Sorting by name ascending gives ORDER BY "name" ASC, "Z_PK" ASC.
  Compiled whereAndOrder(const FetchRequest& request, const EntityDescription& e) {
    Compiled c;
    if (request.predicate) {
      c.sql = " WHERE ";
      compile(request.predicate->root(), e, c);
    }
    c.sql += " ORDER BY ";
    for (const auto& sd : request.sortDescriptors) {
      if (e.attributeIndex(sd.key) < 0)
        throw CoreDataError("sort: " + e.name() + " has no attribute '" + sd.key + "'");
      c.sql += quote(sd.key) + (sd.ascending ? " ASC, " : " DESC, ");
    }
    // The key breaks ties, so rows with equal sort values keep one order and windows by limit and
    // offset do not overlap on unchanged data. It also closes the list after the trailing comma.
    c.sql += "\"Z_PK\" ASC";
    return c;
  }

  // For callers that already hold the mutex; canonicalID is the locking entrance.
  ManagedObjectID canonicalLocked(const ManagedObjectID& id) const {
    auto it = permanent.find(id);
    return it == permanent.end() ? id : it->second;
  }

  int64_t keyFor(const ManagedObjectID& id,
                 const std::unordered_map<ManagedObjectID, ManagedObjectID>& fresh) const {
    // Objects inserted by the running save are found in fresh alone, because permanent is not
    // updated until the commit has succeeded.
    if (auto it = fresh.find(id); it != fresh.end()) return it->second.primaryKey();
    ManagedObjectID c = canonicalLocked(id);
    if (!ownID(c))
      throw CoreDataError("save: " + id.uriRepresentation().absoluteString() +
                          " is not an object of this store");
    return c.primaryKey();
  }
};

PersistentStoreCoordinator::PersistentStoreCoordinator(
    std::shared_ptr<const ManagedObjectModel> model)
    : model_(std::move(model)), impl_(std::make_unique<Impl>(*model_)) {
  // Follows the inverse and destination pointers of each relationship, so the model must have been
  // finished beforehand.
  impl_->buildLayouts();
}

PersistentStoreCoordinator::~PersistentStoreCoordinator() {
  // Statements go before the connection, as in a failed open.
  std::lock_guard lock(impl_->mutex);
  impl_->statements.clear();
  impl_->db.reset();
}

void PersistentStoreCoordinator::addPersistentStore(const std::string& path) {
  std::lock_guard lock(impl_->mutex);
  // One store per coordinator; after a failed open db is null again, so a retry passes this check.
  if (impl_->db) throw CoreDataError("a store is already loaded (" + impl_->path + ")");
  impl_->open(path);
}

bool PersistentStoreCoordinator::hasStore() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->db != nullptr;
}

const std::string& PersistentStoreCoordinator::storeIdentifier() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->storeID;
}

// Accepts the store prefix followed by an entity name, a slash, the letter p and a key: Photo/p12
// gives row 12 of Photo. The row is not looked up, so the object may no longer exist.
std::optional<ManagedObjectID> PersistentStoreCoordinator::managedObjectID(
    const fnd::URL& url) const {
  std::lock_guard lock(impl_->mutex);
  std::string_view uri = url.absoluteString();
  if (!impl_->db) return std::nullopt;
  const std::string prefix = "x-coredata://" + impl_->storeID + "/";
  if (uri.substr(0, prefix.size()) != prefix) return std::nullopt;
  uri.remove_prefix(prefix.size());
  size_t slash = uri.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const EntityDescription* entity = model_->entity(uri.substr(0, slash));
  std::string_view key = uri.substr(slash + 1);
  if (!entity || key.size() < 2 || key[0] != 'p') return std::nullopt;
  int64_t pk = 0;
  auto [p, ec] = std::from_chars(key.data() + 1, key.data() + key.size(), pk);
  // Rejects trailing text, overflow, zero and negative numbers, since SQLite hands out keys from 1
  // upwards here.
  if (ec != std::errc() || p != key.data() + key.size() || pk <= 0) return std::nullopt;
  return ManagedObjectID::makePermanent(*entity, impl_->storeID, pk);
}

std::optional<ObjectState> PersistentStoreCoordinator::loadState(const ManagedObjectID& id) {
  std::lock_guard lock(impl_->mutex);
  impl_->requireStore();
  ManagedObjectID c = impl_->canonicalLocked(id);
  if (!impl_->ownID(c)) return std::nullopt;
  const EntityLayout& layout = impl_->layouts.at(&c.entity());
  sqlite3_stmt* s = impl_->prepare(layout.selectByKey);
  impl_->bind(s, 1, Value(c.primaryKey()));
  // Stepping past the end finishes the statement, so this exit needs no reset, unlike the one
  // below that stops on a row.
  if (!impl_->step(s)) return std::nullopt;
  ObjectState state = impl_->readState(s, c.entity());
  sqlite3_reset(s);
  return state;
}

// Expects the index of a to-many relationship; the link of a to-one has no other column to select.
std::vector<ManagedObjectID> PersistentStoreCoordinator::loadToMany(const ManagedObjectID& id,
                                                                    int relationship) {
  std::lock_guard lock(impl_->mutex);
  impl_->requireStore();
  ManagedObjectID c = impl_->canonicalLocked(id);
  std::vector<ManagedObjectID> out;
  if (!impl_->ownID(c)) return out;
  const auto& rel = c.entity().relationship(relationship);
  const Link& link = impl_->layouts.at(&c.entity()).links[relationship];
  std::string sql;
  if (link.kind == Link::Kind::InverseForeignKey) {
    // For an ordered Album.photos this selects from "Photo" where "album" is the given key,
    // ordered by "album_Z_POS" and then "Z_PK".
    sql = "SELECT \"Z_PK\" FROM " + link.table + " WHERE " + link.column + " = ? ORDER BY " +
          (link.positionColumn.empty() ? "" : link.positionColumn + ", ") + "\"Z_PK\"";
  } else {
    sql = "SELECT " + link.otherColumn + " FROM " + link.table + " WHERE " + link.column +
          " = ? ORDER BY " + (link.positionColumn.empty() ? "" : link.positionColumn + ", ") +
          link.otherColumn;
  }
  sqlite3_stmt* s = impl_->prepare(sql);
  impl_->bind(s, 1, Value(c.primaryKey()));
  while (impl_->step(s))
    out.push_back(ManagedObjectID::makePermanent(*rel.destination, impl_->storeID,
                                                 sqlite3_column_int64(s, 0)));
  return out;
}

std::vector<ManagedObjectID> PersistentStoreCoordinator::fetchIDs(
    const FetchRequest& request, std::unordered_map<ManagedObjectID, ObjectState>* states) {
  std::lock_guard lock(impl_->mutex);
  impl_->requireStore();
  const EntityDescription& e = model_->entityNamed(request.entityName);
  const EntityLayout& layout = impl_->layouts.at(&e);
  auto c = impl_->whereAndOrder(request, e);
  // With states, whole rows are read in the column order that readState needs; otherwise the key
  // is enough.
  std::string sql = "SELECT " + (states ? layout.selectColumns : std::string("\"Z_PK\"")) +
                    " FROM " + layout.table + c.sql;
  if (request.fetchLimit || request.fetchOffset) sql += " LIMIT ? OFFSET ?";
  sqlite3_stmt* s = impl_->prepare(sql);
  int index = 1;
  for (const auto& v : c.params) impl_->bind(s, index++, v);
  if (request.fetchLimit || request.fetchOffset) {
    // SQLite has no OFFSET without LIMIT, and a negative limit means none: limit 0 with offset 20
    // becomes LIMIT -1 OFFSET 20.
    impl_->bind(s, index++, Value(request.fetchLimit ? int64_t(request.fetchLimit) : int64_t(-1)));
    impl_->bind(s, index++, Value(int64_t(request.fetchOffset)));
  }
  std::vector<ManagedObjectID> out;
  while (impl_->step(s)) {
    auto id = ManagedObjectID::makePermanent(e, impl_->storeID, sqlite3_column_int64(s, 0));
    // emplace keeps a state that the caller's map already holds for this ID.
    if (states) states->emplace(id, impl_->readState(s, e));
    out.push_back(std::move(id));
  }
  return out;
}

size_t PersistentStoreCoordinator::count(const FetchRequest& request) {
  std::lock_guard lock(impl_->mutex);
  impl_->requireStore();
  const EntityDescription& e = model_->entityNamed(request.entityName);
  const EntityLayout& layout = impl_->layouts.at(&e);
  // Built without ORDER BY, since order does not change a count; the sort descriptors are
  // therefore not checked here.
  Impl::Compiled c;
  if (request.predicate) {
    c.sql = " WHERE ";
    impl_->compile(request.predicate->root(), e, c);
  }
  std::string sql = "SELECT \"Z_PK\" FROM " + layout.table + c.sql;
  if (request.fetchLimit || request.fetchOffset) sql += " LIMIT ? OFFSET ?";
  // The window applies inside the subquery, so it limits the count: 50 matches with limit 20 and
  // offset 40 count as 10.
  sqlite3_stmt* s = impl_->prepare("SELECT count(*) FROM (" + sql + ")");
  int index = 1;
  for (const auto& v : c.params) impl_->bind(s, index++, v);
  if (request.fetchLimit || request.fetchOffset) {
    impl_->bind(s, index++, Value(request.fetchLimit ? int64_t(request.fetchLimit) : int64_t(-1)));
    impl_->bind(s, index++, Value(int64_t(request.fetchOffset)));
  }
  impl_->step(s);
  size_t n = size_t(sqlite3_column_int64(s, 0));
  sqlite3_reset(s);
  return n;
}

ManagedObjectID PersistentStoreCoordinator::canonicalID(const ManagedObjectID& id) {
  std::lock_guard lock(impl_->mutex);
  return impl_->canonicalLocked(id);
}

// Writes in a fixed order: new rows, key columns, updated rows, to-many lists, then deletions. A
// throw at any point rolls back the whole save.
std::unordered_map<ManagedObjectID, ManagedObjectID> PersistentStoreCoordinator::commit(
    const ChangeSet& changes) {
  std::lock_guard lock(impl_->mutex);
  impl_->requireStore();
  Impl& d = *impl_;
  std::unordered_map<ManagedObjectID, ManagedObjectID> fresh;
  // Takes the write lock at once, so a competing writer is met here and not halfway through the
  // save.
  d.exec("BEGIN IMMEDIATE");
  try {
    // Rows first, so that keys of new objects are known.
    for (const auto& entry : changes.inserted) {
      const EntityDescription& e = entry.id.entity();
      const EntityLayout& layout = d.layouts.at(&e);
      // Only attributes go in now and to-one keys stay NULL, so two new objects may refer to each
      // other.
      sqlite3_stmt* s = d.prepare(layout.insertRow);
      for (size_t i = 0; i < e.attributes().size(); ++i)
        d.bind(s, int(i) + 1, entry.state->attributes[i]);
      d.step(s);
      // The row id is that of the latest insert on this connection, so it is taken before the next
      // one runs.
      fresh.emplace(entry.id, ManagedObjectID::makePermanent(
                                  e, d.storeID, sqlite3_last_insert_rowid(d.db.get())));
    }
    auto writeRow = [&](const ChangeSet::Entry& entry, bool attributes) {
      const EntityDescription& e = entry.id.entity();
      const EntityLayout& layout = d.layouts.at(&e);
      const std::string& sql = attributes ? layout.updateRow : layout.updateKeys;
      // Without to-one relationships a new object has no keys to fill in, and an entity with no
      // columns of its own has nothing to update.
      if (sql.empty()) return;
      sqlite3_stmt* s = d.prepare(sql);
      int index = 1;
      if (attributes)
        for (const auto& v : entry.state->attributes) d.bind(s, index++, v);
      for (int r : layout.toOne) {
        const auto& rel = entry.state->relations[r];
        d.bind(s, index++, rel.empty() ? Value() : Value(d.keyFor(rel[0], fresh)));
      }
      // index now points at the last parameter, the key in the WHERE clause.
      d.bind(s, index, Value(d.keyFor(entry.id, fresh)));
      d.step(s);
      // The key selects at most one row, so any other count means the row has been deleted since
      // the object was loaded.
      if (sqlite3_changes(d.db.get()) != 1)
        throw CoreDataError("save: " + entry.id.uriRepresentation().absoluteString() +
                            " no longer exists");
    };
    for (const auto& entry : changes.inserted) writeRow(entry, false);
    for (const auto& entry : changes.updated) writeRow(entry, true);

    auto writeLists = [&](const ChangeSet::Entry& entry) {
      const EntityDescription& e = entry.id.entity();
      const EntityLayout& layout = d.layouts.at(&e);
      int64_t self = d.keyFor(entry.id, fresh);
      for (const auto& rel : e.relationships()) {
        // An unloaded list is empty because it was not read. Writing it would delete links that
        // the context knows nothing about.
        if (!rel.toMany || !entry.state->loaded[rel.index]) continue;
        const Link& link = layout.links[rel.index];
        const auto& members = entry.state->relations[rel.index];
        if (link.kind == Link::Kind::InverseForeignKey) {
          // Membership is stored in the members' own key columns and saved with their rows, so
          // just the order is left to write here.
          if (link.positionColumn.empty()) continue;
          sqlite3_stmt* s = d.prepare("UPDATE " + link.table + " SET " + link.positionColumn +
                                      " = ? WHERE \"Z_PK\" = ?");
          for (size_t i = 0; i < members.size(); ++i) {
            // The statement has been stepped in the previous round and must be reset before it
            // takes new values.
            sqlite3_reset(s);
            d.bind(s, 1, Value(int64_t(i)));
            d.bind(s, 2, Value(d.keyFor(members[i], fresh)));
            d.step(s);
          }
          continue;
        }
        // Links to remove are those in the table but not in the list. With 1, 2, 3 stored and 2,
        // 3, 4 wanted, 1 is deleted and the insert below adds 4.
        std::unordered_set<int64_t> keep;
        for (const auto& m : members) keep.insert(d.keyFor(m, fresh));
        // Gathered first and deleted afterwards, so the table is not changed while the SELECT is
        // still walking it.
        std::vector<int64_t> stale;
        sqlite3_stmt* s = d.prepare("SELECT " + link.otherColumn + " FROM " + link.table +
                                    " WHERE " + link.column + " = ?");
        d.bind(s, 1, Value(self));
        while (d.step(s))
          if (!keep.count(sqlite3_column_int64(s, 0))) stale.push_back(sqlite3_column_int64(s, 0));
        s = d.prepare("DELETE FROM " + link.table + " WHERE " + link.column + " = ? AND " +
                      link.otherColumn + " = ?");
        for (int64_t other : stale) {
          sqlite3_reset(s);
          d.bind(s, 1, Value(self));
          d.bind(s, 2, Value(other));
          d.step(s);
        }
        std::string position = link.positionColumn.empty() ? "\"Z_A_POS\"" : link.positionColumn;
        // An existing pair gets just this side's position updated. Replacing the row would lose
        // the position that the other side stores in it.
        std::string sql = "INSERT INTO " + link.table + " (" + link.column + ", " +
                          link.otherColumn + ", " + position +
                          ") VALUES (?, ?, ?) ON CONFLICT (\"Z_A\", \"Z_B\") DO UPDATE SET " +
                          position + " = excluded." + position;
        // An unordered side leaves an existing pair untouched, including the position the other
        // side may keep there.
        if (link.positionColumn.empty())
          sql = "INSERT OR IGNORE INTO " + link.table + " (" + link.column + ", " +
                link.otherColumn + ") VALUES (?, ?)";
        s = d.prepare(sql);
        for (size_t i = 0; i < members.size(); ++i) {
          sqlite3_reset(s);
          d.bind(s, 1, Value(self));
          d.bind(s, 2, Value(d.keyFor(members[i], fresh)));
          if (!link.positionColumn.empty()) d.bind(s, 3, Value(int64_t(i)));
          d.step(s);
        }
      }
    };
    // Lists come after all rows, since a member may be any object inserted in the same save.
    for (const auto& entry : changes.inserted) writeLists(entry);
    for (const auto& entry : changes.updated) writeLists(entry);

    // Join rows go along with the object. Key columns in other rows that point to it are not
    // cleared here; they change only if those objects are among the updates. Deleting a row that
    // is already gone is not an error.
    for (const auto& id : changes.deleted) {
      const EntityDescription& e = id.entity();
      const EntityLayout& layout = d.layouts.at(&e);
      int64_t pk = d.keyFor(id, fresh);
      sqlite3_stmt* s = d.prepare("DELETE FROM " + layout.table + " WHERE \"Z_PK\" = ?");
      d.bind(s, 1, Value(pk));
      d.step(s);
      for (const auto& rel : e.relationships()) {
        const Link& link = layout.links[rel.index];
        if (link.kind != Link::Kind::Join) continue;
        s = d.prepare("DELETE FROM " + link.table + " WHERE " + link.column + " = ?");
        d.bind(s, 1, Value(pk));
        d.step(s);
      }
    }
    d.exec("COMMIT");
  } catch (...) {
    sqlite3_exec(d.db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
  // Recorded after COMMIT, so a failed save leaves no temporary ID pointing at a row that was
  // rolled back.
  for (const auto& [temp, perm] : fresh) d.permanent[temp] = perm;
  return fresh;
}

}  // namespace cd
