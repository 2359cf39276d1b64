#include <libpq-fe.h>
#include <poll.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/foundation/JSON.h"
#include "platform/foundation/Logger.h"
#include "platform/services/AccessRules.h"
#include "platform/services/DocumentBackend.h"
#include "platform/services/DocumentCodec.h"
#include "platform/services/DocumentDatabaseError.h"

namespace svc {
namespace {

struct ConnectionDeleter {
  void operator()(PGconn* c) const { PQfinish(c); }
};
struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Connection = std::unique_ptr<PGconn, ConnectionDeleter>;
using Result = std::unique_ptr<PGresult, ResultDeleter>;

constexpr const char* kChannel = "mirvok_documents";
// Taken while the tables are made, so two first connections do not race.
constexpr const char* kSchemaLock = "SELECT pg_advisory_lock(7262100)";
constexpr const char* kSchemaUnlock = "SELECT pg_advisory_unlock(7262100)";

// The tables, in a schema no app may use; tables of an older layout in "public" move in.
constexpr const char* kTables = R"sql(
CREATE SCHEMA IF NOT EXISTS mirvok;
DO $$ BEGIN
  IF to_regclass('mirvok.documents') IS NULL AND to_regclass('public.documents') IS NOT NULL THEN
    ALTER TABLE public.documents SET SCHEMA mirvok;
  END IF;
  IF to_regclass('mirvok.realtime') IS NULL AND to_regclass('public.realtime') IS NOT NULL THEN
    ALTER TABLE public.realtime SET SCHEMA mirvok;
  END IF;
END $$;
CREATE TABLE IF NOT EXISTS mirvok.documents (path text PRIMARY KEY, collection text NOT NULL,
                                             data jsonb NOT NULL);
CREATE INDEX IF NOT EXISTS documents_collection ON mirvok.documents (collection);
CREATE TABLE IF NOT EXISTS mirvok.realtime (name text PRIMARY KEY, tree jsonb NOT NULL);
)sql";

// The checked functions apps call, and what they run on. Errors carry the SQLSTATE the client
// turns into the database's codes (see codeOf).
constexpr const char* kFunctions = R"sql(
CREATE SCHEMA IF NOT EXISTS mirvok_api;
CREATE TABLE IF NOT EXISTS mirvok.users (uid text PRIMARY KEY, secret_hash bytea NOT NULL,
                                         created timestamptz NOT NULL DEFAULT now());
CREATE TABLE IF NOT EXISTS mirvok.rules (section text NOT NULL, position int NOT NULL,
                                         pattern text[] NOT NULL, rest boolean NOT NULL,
                                         operations jsonb NOT NULL,
                                         PRIMARY KEY (section, position));

-- What the server keeps of a secret, and random bytes for new ones: pgcrypto's where the
-- extension can be had (postgresql-contrib), else the built-in SHA-256 and random UUIDs' bits.
-- Both hash alike, so a later set-up may choose the other.
DO $$
DECLARE
  crypto text;
BEGIN
  IF EXISTS (SELECT 1 FROM pg_available_extensions WHERE name = 'pgcrypto') THEN
    BEGIN
      CREATE EXTENSION IF NOT EXISTS pgcrypto SCHEMA mirvok;
    EXCEPTION WHEN insufficient_privilege OR feature_not_supported THEN
      NULL;
    END;
  END IF;
  SELECT n.nspname INTO crypto FROM pg_extension e JOIN pg_namespace n ON n.oid = e.extnamespace
    WHERE e.extname = 'pgcrypto';
  IF crypto IS NOT NULL THEN
    EXECUTE format('CREATE OR REPLACE FUNCTION mirvok.secret_hash(p_secret text) RETURNS bytea '
                   'LANGUAGE sql IMMUTABLE AS $f$ SELECT %I.digest(convert_to(p_secret, ''UTF8''), '
                   '''sha256'') $f$', crypto);
    EXECUTE format('CREATE OR REPLACE FUNCTION mirvok.random_bytes() RETURNS bytea '
                   'LANGUAGE sql VOLATILE AS $f$ SELECT %I.gen_random_bytes(32) $f$', crypto);
  ELSE
    CREATE OR REPLACE FUNCTION mirvok.secret_hash(p_secret text) RETURNS bytea
    LANGUAGE sql IMMUTABLE AS $f$ SELECT pg_catalog.sha256(convert_to(p_secret, 'UTF8')) $f$;
    CREATE OR REPLACE FUNCTION mirvok.random_bytes() RETURNS bytea
    LANGUAGE sql VOLATILE AS $f$
      SELECT uuid_send(gen_random_uuid()) || uuid_send(gen_random_uuid()) $f$;
  END IF;
END $$;

-- The caller's uid when the secret is the one issued with it; null for no uid.
CREATE OR REPLACE FUNCTION mirvok.caller(p_uid text, p_secret text) RETURNS text
LANGUAGE plpgsql STABLE SET search_path = mirvok, pg_catalog, pg_temp AS $f$
BEGIN
  IF p_uid IS NULL THEN RETURN NULL; END IF;
  IF NOT EXISTS (SELECT 1 FROM users WHERE uid = p_uid
                 AND secret_hash = secret_hash(coalesce(p_secret, ''))) THEN
    RAISE EXCEPTION 'sign-in refused: unknown user or wrong secret' USING ERRCODE = '28000';
  END IF;
  RETURN p_uid;
END $f$;

CREATE OR REPLACE FUNCTION mirvok.check_path(p_path text, p_document boolean) RETURNS text[]
LANGUAGE plpgsql IMMUTABLE SET search_path = mirvok, pg_catalog, pg_temp AS $f$
DECLARE
  segments text[] := string_to_array(p_path, '/');
  segment text;
BEGIN
  IF coalesce(array_length(segments, 1), 0) = 0 THEN
    RAISE EXCEPTION 'invalid path "%"', p_path USING ERRCODE = '22023';
  END IF;
  FOREACH segment IN ARRAY segments LOOP
    IF segment IN ('', '.', '..') OR octet_length(segment) > 1500 THEN
      RAISE EXCEPTION 'invalid path "%"', p_path USING ERRCODE = '22023';
    END IF;
  END LOOP;
  IF (array_length(segments, 1) % 2 = 0) <> p_document THEN
    RAISE EXCEPTION '"%" is not a % path', p_path,
      CASE WHEN p_document THEN 'document' ELSE 'collection' END USING ERRCODE = '22023';
  END IF;
  RETURN segments;
END $f$;

CREATE OR REPLACE FUNCTION mirvok.holds_uid(p_data jsonb, p_field text, p_uid text)
RETURNS boolean LANGUAGE sql IMMUTABLE SET search_path = mirvok, pg_catalog, pg_temp AS $f$
  SELECT p_data IS NULL OR (jsonb_typeof(p_data -> p_field) = 'string' AND p_data ->> p_field = p_uid)
$f$;

-- The first rule whose pattern matches decides; a list is matched with the id unknown.
CREATE OR REPLACE FUNCTION mirvok.allows(p_section text, p_op text, p_segments text[],
                                         p_uid text, p_stored jsonb, p_written jsonb)
RETURNS boolean LANGUAGE plpgsql STABLE SET search_path = mirvok, pg_catalog, pg_temp AS $f$
DECLARE
  r record;
  given int := coalesce(array_length(p_segments, 1), 0);
  wanted int := given + CASE WHEN p_op = 'list' THEN 1 ELSE 0 END;
  size int;
  matched boolean;
  bound jsonb;
  part text;
  conditions jsonb;
  c jsonb;
BEGIN
  FOR r IN SELECT * FROM rules WHERE section = p_section ORDER BY position LOOP
    size := coalesce(array_length(r.pattern, 1), 0);
    CONTINUE WHEN (r.rest AND wanted < size) OR (NOT r.rest AND wanted <> size);
    matched := true;
    bound := '{}';
    FOR i IN 1 .. size LOOP
      part := r.pattern[i];
      IF i > given THEN
        matched := part LIKE '{%}' AND length(part) > 2;
      ELSIF part LIKE '{%}' AND length(part) > 2 THEN
        bound := bound || jsonb_build_object(substr(part, 2, length(part) - 2), p_segments[i]);
      ELSE
        matched := part = p_segments[i];
      END IF;
      EXIT WHEN NOT matched;
    END LOOP;
    CONTINUE WHEN NOT matched;
    conditions := r.operations -> p_op;
    IF conditions IS NULL THEN RETURN false; END IF;
    FOR c IN SELECT value FROM jsonb_array_elements(conditions) LOOP
      IF c ->> 'kind' = 'anyone' THEN RETURN true; END IF;
      CONTINUE WHEN p_uid IS NULL OR p_uid = '';
      CASE c ->> 'kind'
        WHEN 'signedIn' THEN RETURN true;
        WHEN 'admin' THEN
          IF EXISTS (SELECT 1 FROM documents WHERE path = 'admins/' || p_uid) THEN
            RETURN true;
          END IF;
        WHEN 'owner' THEN
          IF bound ->> (c ->> 'name') = p_uid THEN RETURN true; END IF;
        WHEN 'author' THEN
          IF p_op IN ('create', 'update', 'remove')
             AND (p_stored IS NOT NULL OR p_written IS NOT NULL)
             AND holds_uid(p_stored, c ->> 'name', p_uid)
             AND holds_uid(p_written, c ->> 'name', p_uid) THEN
            RETURN true;
          END IF;
          IF p_op = 'get' AND p_stored IS NOT NULL AND holds_uid(p_stored, c ->> 'name', p_uid) THEN
            RETURN true;
          END IF;
        ELSE NULL;
      END CASE;
    END LOOP;
    RETURN false;
  END LOOP;
  RETURN false;
END $f$;

CREATE OR REPLACE FUNCTION mirvok.refuse(p_what text) RETURNS void
LANGUAGE plpgsql IMMUTABLE AS $f$
BEGIN
  RAISE EXCEPTION 'Missing or insufficient permissions to %', p_what USING ERRCODE = '42501';
END $f$;

-- What a client may write: at most {bytes} bytes of compact text (jsonb's text adds a space
-- after every ":" and ","), nested no deeper than the client's limit of {depth} levels gives in
-- encoded JSON (a map is two levels, its innermost value up to two more).
CREATE OR REPLACE FUNCTION mirvok.check_limits(p_path text, p_data jsonb) RETURNS void
LANGUAGE plpgsql IMMUTABLE SET search_path = mirvok, pg_catalog, pg_temp AS $f$
DECLARE
  deepest int;
  spaces bigint;
BEGIN
  WITH RECURSIVE walk(value, depth) AS (
    SELECT p_data, 1
    UNION ALL
    SELECT child.value, walk.depth + 1 FROM walk CROSS JOIN LATERAL (
      SELECT e.value FROM jsonb_each(CASE WHEN jsonb_typeof(walk.value) = 'object'
                                          THEN walk.value ELSE '{}' END) e
      UNION ALL
      SELECT a.value FROM jsonb_array_elements(CASE WHEN jsonb_typeof(walk.value) = 'array'
                                                    THEN walk.value ELSE '[]' END) a) child
    WHERE walk.depth <= {jsonDepth})
  SELECT max(depth), sum(CASE jsonb_typeof(value)
             WHEN 'object' THEN greatest(2 * (SELECT count(*) FROM jsonb_object_keys(value)) - 1, 0)
             WHEN 'array' THEN greatest(jsonb_array_length(value) - 1, 0)
             ELSE 0 END)
    INTO deepest, spaces FROM walk;
  IF deepest > {jsonDepth} THEN
    RAISE EXCEPTION 'document "%" is nested deeper than {depth} levels', p_path
      USING ERRCODE = '22023';
  END IF;
  IF octet_length(p_data::text) - spaces > {bytes} THEN
    RAISE EXCEPTION 'document "%" is larger than the limit of {bytes} bytes', p_path
      USING ERRCODE = '22023';
  END IF;
END $f$;

-- `p_update` laid over `p_base`: maps ({"map": …}) merge key by key, other values replace.
CREATE OR REPLACE FUNCTION mirvok.merge_fields(p_base jsonb, p_update jsonb) RETURNS jsonb
LANGUAGE plpgsql IMMUTABLE SET search_path = mirvok, pg_catalog, pg_temp AS $f$
DECLARE
  merged jsonb := p_base;
  key text;
  value jsonb;
BEGIN
  FOR key, value IN SELECT * FROM jsonb_each(p_update) LOOP
    IF jsonb_typeof(value -> 'map') = 'object' AND value - 'map' = '{}'
       AND jsonb_typeof(merged -> key -> 'map') = 'object' AND (merged -> key) - 'map' = '{}' THEN
      merged := merged || jsonb_build_object(key, jsonb_build_object('map',
                  merge_fields(merged -> key -> 'map', value -> 'map')));
    ELSE
      merged := merged || jsonb_build_object(key, value);
    END IF;
  END LOOP;
  RETURN merged;
END $f$;

-- `p_value` placed at `p_segments` of `p_tree`; null and emptied branches are removed.
CREATE OR REPLACE FUNCTION mirvok.tree_set(p_tree jsonb, p_segments text[], p_value jsonb)
RETURNS jsonb LANGUAGE plpgsql IMMUTABLE SET search_path = mirvok, pg_catalog, pg_temp AS $f$
DECLARE
  node jsonb;
  child jsonb;
BEGIN
  IF coalesce(array_length(p_segments, 1), 0) = 0 THEN RETURN p_value; END IF;
  node := CASE WHEN jsonb_typeof(p_tree) = 'object' THEN p_tree ELSE '{}' END;
  child := tree_set(coalesce(node -> p_segments[1], 'null'), p_segments[2:], p_value);
  IF child = 'null' OR child = '{}' THEN RETURN node - p_segments[1]; END IF;
  RETURN node || jsonb_build_object(p_segments[1], child);
END $f$;

CREATE OR REPLACE FUNCTION mirvok_api.sign_up(OUT new_uid text, OUT new_secret text)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = mirvok, pg_catalog, pg_temp AS $f$
BEGIN
  LOOP
    new_uid := substr(translate(encode(random_bytes(), 'base64'), '+/=', ''), 1, 28);
    EXIT WHEN length(new_uid) = 28 AND NOT EXISTS (SELECT 1 FROM users WHERE uid = new_uid);
  END LOOP;
  new_secret := encode(random_bytes(), 'hex');
  INSERT INTO users (uid, secret_hash) VALUES (new_uid, secret_hash(new_secret));
END $f$;

CREATE OR REPLACE FUNCTION mirvok_api.get_document(p_uid text, p_secret text, p_path text)
RETURNS text LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = mirvok, pg_catalog, pg_temp AS $f$
DECLARE
  who text := caller(p_uid, p_secret);
  segments text[] := check_path(p_path, true);
  stored jsonb;
BEGIN
  SELECT data INTO stored FROM documents WHERE path = p_path;
  IF NOT allows('documents', 'get', segments, who, stored, NULL) THEN
    PERFORM refuse(format('read "%s"', p_path));
  END IF;
  RETURN stored::text;
END $f$;

CREATE OR REPLACE FUNCTION mirvok_api.list_documents(p_uid text, p_secret text,
                                                     p_collection text)
RETURNS TABLE (id text, data text) LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = mirvok, pg_catalog, pg_temp AS $f$
DECLARE
  who text := caller(p_uid, p_secret);
  segments text[] := check_path(p_collection, false);
BEGIN
  IF NOT allows('documents', 'list', segments, who, NULL, NULL) THEN
    PERFORM refuse(format('list "%s"', p_collection));
  END IF;
  RETURN QUERY SELECT substr(d.path, length(p_collection) + 2), d.data::text
               FROM documents d WHERE d.collection = p_collection ORDER BY d.path;
END $f$;

-- p_mode: 'set', 'merge', 'create' (refused over a stored document) or 'remove'.
CREATE OR REPLACE FUNCTION mirvok_api.write_document(p_uid text, p_secret text, p_path text,
                                                     p_data jsonb, p_mode text)
RETURNS void LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = mirvok, pg_catalog, pg_temp AS $f$
DECLARE
  who text := caller(p_uid, p_secret);
  segments text[] := check_path(p_path, true);
  parent text := array_to_string(segments[1:array_length(segments, 1) - 1], '/');
  stored jsonb;
  next jsonb;
BEGIN
  IF p_mode NOT IN ('set', 'merge', 'create', 'remove') THEN
    RAISE EXCEPTION 'unknown write mode "%"', p_mode USING ERRCODE = '22023';
  END IF;
  PERFORM pg_advisory_xact_lock(hashtext(p_path));
  SELECT data INTO stored FROM documents WHERE path = p_path FOR UPDATE;
  IF p_mode = 'create' AND stored IS NOT NULL THEN
    RAISE EXCEPTION 'document "%" already exists', p_path USING ERRCODE = '23505';
  END IF;
  IF p_mode <> 'remove' THEN
    IF jsonb_typeof(p_data) IS DISTINCT FROM 'object' THEN
      RAISE EXCEPTION 'document "%" is not an object of fields', p_path USING ERRCODE = '22023';
    END IF;
    next := CASE WHEN p_mode = 'merge' AND stored IS NOT NULL
                 THEN merge_fields(stored, p_data) ELSE p_data END;
    PERFORM check_limits(p_path, next);
  END IF;
  IF NOT allows('documents', CASE WHEN next IS NULL THEN 'remove'
                                  WHEN stored IS NOT NULL THEN 'update' ELSE 'create' END,
                segments, who, stored, next) THEN
    PERFORM refuse(format('write "%s"', p_path));
  END IF;
  IF next IS NOT NULL THEN
    INSERT INTO documents (path, collection, data) VALUES (p_path, parent, next)
      ON CONFLICT (path) DO UPDATE SET data = excluded.data;
  ELSIF stored IS NOT NULL THEN
    DELETE FROM documents WHERE path = p_path;
  ELSE
    RETURN;
  END IF;
  PERFORM pg_notify('mirvok_documents', parent);
END $f$;

-- The realtime branch at p_segments, with the keys above it.
CREATE OR REPLACE FUNCTION mirvok_api.read_tree(p_uid text, p_secret text, p_segments text[])
RETURNS text LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = mirvok, pg_catalog, pg_temp AS $f$
DECLARE
  who text := caller(p_uid, p_secret);
  branch jsonb;
BEGIN
  IF NOT allows('realtime', 'get', p_segments, who, NULL, NULL) THEN
    PERFORM refuse('read the realtime path');
  END IF;
  SELECT tree #> coalesce(p_segments, '{}') INTO branch FROM realtime WHERE name = 'root';
  IF branch IS NULL THEN RETURN NULL; END IF;
  FOR i IN REVERSE coalesce(array_length(p_segments, 1), 0) .. 1 LOOP
    branch := jsonb_build_object(p_segments[i], branch);
  END LOOP;
  RETURN branch::text;
END $f$;

CREATE OR REPLACE FUNCTION mirvok_api.write_tree(p_uid text, p_secret text, p_segments text[],
                                                 p_value jsonb)
RETURNS void LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = mirvok, pg_catalog, pg_temp AS $f$
DECLARE
  who text := caller(p_uid, p_secret);
  whole jsonb;
BEGIN
  IF NOT allows('realtime', 'update', p_segments, who, NULL, NULL) THEN
    PERFORM refuse('write the realtime path');
  END IF;
  PERFORM pg_advisory_xact_lock(hashtext('realtime'));
  SELECT r.tree INTO whole FROM realtime r WHERE r.name = 'root' FOR UPDATE;
  whole := tree_set(coalesce(whole, 'null'), coalesce(p_segments, '{}'), p_value);
  INSERT INTO realtime (name, tree) VALUES ('root', whole)
    ON CONFLICT (name) DO UPDATE SET tree = excluded.tree;
  PERFORM pg_notify('mirvok_documents', '');
END $f$;
)sql";

const fnd::Logger& pgLog() {
  static const fnd::Logger logger("com.mirvok", "DocumentDatabase");
  return logger;
}

std::string collectionOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

Connection connect(const std::string& uri) {
  Connection conn(PQconnectdb(uri.c_str()));
  if (!conn || PQstatus(conn.get()) != CONNECTION_OK) {
    // libpq's message names the host and the reason, never the password.
    const std::string reason = conn ? PQerrorMessage(conn.get()) : "out of memory";
    throw DocumentDatabaseError(DocumentErrorCode::unavailable,
                                "document server: cannot connect: " + reason);
  }
  PQsetNoticeProcessor(conn.get(), [](void*, const char*) {}, nullptr);
  return conn;
}

// The database's code for a failed statement: the checked functions raise these SQLSTATEs.
DocumentErrorCode codeOf(const PGresult* result) {
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  const std::string code = state ? state : "";
  if (code == "42501") return DocumentErrorCode::permissionDenied;
  if (code == "28000") return DocumentErrorCode::unauthenticated;
  if (code == "23505") return DocumentErrorCode::alreadyExists;
  // Data exceptions: bad text, NUL, malformed values.
  if (code.starts_with("22")) return DocumentErrorCode::invalidArgument;
  return DocumentErrorCode::internal;
}

using Params = std::vector<std::optional<std::string>>;

// Runs one statement with text parameters (never spliced into the SQL); `reset` reconnects a
// lost connection before the error is thrown.
Result run(PGconn* conn, const char* sql, const Params& params, bool reset = true) {
  std::vector<const char*> values;
  for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
  Result r(PQexecParams(conn, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                        nullptr, 0));
  const auto status = PQresultStatus(r.get());
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return r;
  const bool lost = PQstatus(conn) != CONNECTION_OK;
  const char* primary = r ? PQresultErrorField(r.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  const std::string reason = primary ? primary : PQerrorMessage(conn);
  if (lost && reset) PQreset(conn);
  throw DocumentDatabaseError(lost ? DocumentErrorCode::unavailable : codeOf(r.get()),
                              std::string("document server: ") + reason);
}

void runScript(PGconn* conn, const std::string& sql) {
  Result r(PQexec(conn, sql.c_str()));
  if (PQresultStatus(r.get()) != PGRES_COMMAND_OK && PQresultStatus(r.get()) != PGRES_TUPLES_OK)
    throw DocumentDatabaseError(DocumentErrorCode::internal,
                                std::string("document server set-up: ") + PQerrorMessage(conn));
}

// Runs `body` holding the schema lock, in one transaction.
template <class F>
void underSchemaLock(PGconn* conn, F&& body) {
  run(conn, kSchemaLock, {});
  try {
    runScript(conn, "BEGIN");
    body();
    runScript(conn, "COMMIT");
  } catch (...) {
    PQclear(PQexec(conn, "ROLLBACK"));
    PQclear(PQexec(conn, kSchemaUnlock));
    throw;
  }
  run(conn, kSchemaUnlock, {});
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string jsonArray(const std::vector<std::string>& items) {
  return fnd::serializeJSON(fnd::Json(items));
}

class PostgresDocumentBackend final : public DocumentBackend {
 public:
  PostgresDocumentBackend(const std::string& uri, bool owner)
      : uri_(uri), owner_(owner), conn_(connect(uri)) {
    if (owner_) {
      underSchemaLock(conn_.get(), [&] { runScript(conn_.get(), kTables); });
      return;
    }
    const auto r = exec(
        "SELECT to_regprocedure('mirvok_api.write_document(text,text,text,jsonb,text)')"
        " IS NOT NULL",
        {});
    if (std::string(PQgetvalue(r.get(), 0, 0)) != "t")
      throw DocumentDatabaseError(DocumentErrorCode::unavailable,
                                  "document server: not set up for apps (run mirvok-back-office "
                                  "setup as the database's owner)");
  }

  ~PostgresDocumentBackend() override {
    stop_ = true;
    if (listener_.joinable()) listener_.join();
  }

  bool checksAccess() const override { return !owner_; }
  void setCaller(CallerSource caller) override { caller_ = std::move(caller); }

  Caller signUp() override {
    std::lock_guard lock(mutex_);
    const auto r = exec("SELECT new_uid, new_secret FROM mirvok_api.sign_up()", {});
    return {PQgetvalue(r.get(), 0, 0), PQgetvalue(r.get(), 0, 1)};
  }

  std::optional<std::string> read(const std::string& path) override {
    if (owner_) {
      std::lock_guard lock(mutex_);
      return readLocked(path);
    }
    const auto who = credentials();
    std::lock_guard lock(mutex_);
    return optionalText(
        exec("SELECT mirvok_api.get_document($1, $2, $3)", {who.first, who.second, path}));
  }

  std::vector<std::pair<std::string, std::string>> readCollection(
      const std::string& collection) override {
    std::vector<std::pair<std::string, std::string>> out;
    const auto who = owner_ ? std::pair<Param, Param>() : credentials();
    std::lock_guard lock(mutex_);
    if (!owner_) {
      const auto r = exec("SELECT id, data FROM mirvok_api.list_documents($1, $2, $3)",
                          {who.first, who.second, collection});
      for (int i = 0; i < PQntuples(r.get()); ++i)
        out.emplace_back(PQgetvalue(r.get(), i, 0), PQgetvalue(r.get(), i, 1));
      return out;
    }
    const auto r = exec(
        "SELECT path, data::text FROM mirvok.documents WHERE collection = $1 "
        "ORDER BY path",
        {collection});
    const size_t prefix = collection.size() + 1;
    for (int i = 0; i < PQntuples(r.get()); ++i)
      out.emplace_back(std::string(PQgetvalue(r.get(), i, 0)).substr(prefix),
                       PQgetvalue(r.get(), i, 1));
    return out;
  }

  void transact(const std::string& path, const std::function<void(Transaction&)>& body) override {
    requireOwner();
    std::lock_guard lock(mutex_);
    exec("BEGIN", {});
    try {
      // Writers of one path, in any process, take their turns (the checked write takes it too).
      exec("SELECT pg_advisory_xact_lock(hashtext($1))", {path});
      Tx tx(*this);
      body(tx);
      exec("COMMIT", {});
    } catch (...) {
      PQclear(PQexec(conn_.get(), "ROLLBACK"));
      throw;
    }
  }

  void writeChecked(const std::string& path, const std::string&,
                    const std::optional<std::string>& text, WriteMode mode) override {
    static constexpr const char* kModes[] = {"set", "merge", "create", "remove"};
    const auto who = credentials();
    std::lock_guard lock(mutex_);
    exec("SELECT mirvok_api.write_document($1, $2, $3, $4::jsonb, $5)",
         {who.first, who.second, path, text, kModes[static_cast<int>(mode)]});
  }

  std::optional<std::string> readTree(const std::vector<std::string>& under) override {
    if (owner_) {
      std::lock_guard lock(mutex_);
      return readTreeLocked();
    }
    const auto who = credentials();
    std::lock_guard lock(mutex_);
    return optionalText(
        exec("SELECT mirvok_api.read_tree($1, $2, "
             "ARRAY(SELECT jsonb_array_elements_text($3::jsonb)))",
             {who.first, who.second, jsonArray(under)}));
  }

  void updateTree(
      const std::function<std::string(const std::optional<std::string>&)>& update) override {
    requireOwner();
    std::lock_guard lock(mutex_);
    exec("BEGIN", {});
    try {
      exec("SELECT pg_advisory_xact_lock(hashtext('realtime'))", {});
      const std::string text = update(readTreeLocked());
      exec(
          "INSERT INTO mirvok.realtime (name, tree) VALUES ('root', $1::jsonb) "
          "ON CONFLICT (name) DO UPDATE SET tree = excluded.tree",
          {text});
      exec("SELECT pg_notify($1, '')", {kChannel});
      exec("COMMIT", {});
    } catch (...) {
      PQclear(PQexec(conn_.get(), "ROLLBACK"));
      throw;
    }
  }

  void writeTreeChecked(const std::vector<std::string>& segments,
                        const std::string& value) override {
    const auto who = credentials();
    std::lock_guard lock(mutex_);
    exec(
        "SELECT mirvok_api.write_tree($1, $2, ARRAY(SELECT jsonb_array_elements_text($3::jsonb)), "
        "$4::jsonb)",
        {who.first, who.second, jsonArray(segments), value});
  }

  void setChangeHandler(std::function<void(const std::string&)> handler) override {
    if (listener_.joinable() || !handler) return;
    auto conn = connect(uri_);
    Result r(PQexec(conn.get(), (std::string("LISTEN ") + kChannel).c_str()));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
      throw DocumentDatabaseError(
          DocumentErrorCode::unavailable,
          std::string("document server: listen: ") + PQerrorMessage(conn.get()));
    // A notice names only the collection; what listeners then read goes through the checks.
    listener_ = std::thread([this, conn = std::move(conn), handler = std::move(handler)] {
      while (!stop_) {
        pollfd fd{PQsocket(conn.get()), POLLIN, 0};
        if (poll(&fd, 1, 100) < 0) continue;
        if (!PQconsumeInput(conn.get())) {
          pgLog().error(std::string("change notices stopped: ") + PQerrorMessage(conn.get()));
          return;
        }
        while (PGnotify* n = PQnotifies(conn.get())) {
          const std::string collection = n->extra;
          PQfreemem(n);
          handler(collection);
        }
      }
    });
  }

 private:
  using Param = std::optional<std::string>;

  class Tx final : public Transaction {
   public:
    explicit Tx(PostgresDocumentBackend& owner) : owner_(owner) {}
    std::optional<std::string> read(const std::string& path) override {
      return owner_.readLocked(path);
    }
    void write(const std::string& path, const std::string& collection,
               const std::string& text) override {
      owner_.exec(
          "INSERT INTO mirvok.documents (path, collection, data) "
          "VALUES ($1, $2, $3::jsonb) ON CONFLICT (path) DO UPDATE SET data = excluded.data",
          {path, collection, text});
      owner_.exec("SELECT pg_notify($1, $2)", {kChannel, collection});
    }
    void remove(const std::string& path) override {
      owner_.exec("DELETE FROM mirvok.documents WHERE path = $1", {path});
      owner_.exec("SELECT pg_notify($1, $2)", {kChannel, collectionOf(path)});
    }

   private:
    PostgresDocumentBackend& owner_;
  };

  // The caller's uid and secret, or nulls for no signed-in user. Asked before the connection's
  // lock is taken, as the source may wait for a sign-in that itself calls the server.
  std::pair<Param, Param> credentials() const {
    const auto caller = caller_ ? caller_() : std::nullopt;
    if (!caller) return {};
    return {caller->uid, caller->secret};
  }

  void requireOwner() const {
    if (!owner_)
      throw DocumentDatabaseError(DocumentErrorCode::internal,
                                  "document server: an app's connection writes through the "
                                  "checked functions only");
  }

  static std::optional<std::string> optionalText(const Result& r) {
    if (PQntuples(r.get()) == 0 || PQgetisnull(r.get(), 0, 0)) return std::nullopt;
    return std::string(PQgetvalue(r.get(), 0, 0));
  }

  std::optional<std::string> readLocked(const std::string& path) {
    return optionalText(exec("SELECT data::text FROM mirvok.documents WHERE path = $1", {path}));
  }

  std::optional<std::string> readTreeLocked() {
    return optionalText(exec("SELECT tree::text FROM mirvok.realtime WHERE name = 'root'", {}));
  }

  Result exec(const char* sql, const Params& params) { return run(conn_.get(), sql, params); }

  std::string uri_;
  bool owner_;
  CallerSource caller_;
  std::mutex mutex_;
  Connection conn_;
  std::atomic<bool> stop_{false};
  std::thread listener_;
};

}  // namespace

std::unique_ptr<DocumentBackend> makePostgresDocumentBackend(const std::string& connection,
                                                             bool owner) {
  return std::make_unique<PostgresDocumentBackend>(connection, owner);
}

void setUpDocumentServer(const std::string& ownerConnection, const AccessRules& rules,
                         const std::string& appRole) {
  auto conn = connect(ownerConnection);
  PGconn* c = conn.get();
  const auto role = run(c,
                        "SELECT rolsuper, rolname = current_user FROM pg_roles "
                        "WHERE rolname = $1",
                        {appRole});
  if (PQntuples(role.get()) == 0)
    throw DocumentDatabaseError(DocumentErrorCode::invalidArgument,
                                "document server set-up: no role \"" + appRole + "\"");
  if (std::string(PQgetvalue(role.get(), 0, 0)) == "t" ||
      std::string(PQgetvalue(role.get(), 0, 1)) == "t")
    throw DocumentDatabaseError(DocumentErrorCode::invalidArgument,
                                "document server set-up: the apps' role \"" + appRole +
                                    "\" must be neither a superuser nor the owner");
  std::unique_ptr<char, decltype(&PQfreemem)> quoted(
      PQescapeIdentifier(c, appRole.c_str(), appRole.size()), &PQfreemem);
  if (!quoted)
    throw DocumentDatabaseError(DocumentErrorCode::invalidArgument,
                                std::string("document server set-up: ") + PQerrorMessage(c));
  const std::string app = quoted.get();
  std::string functions = replaced(kFunctions, "{bytes}", std::to_string(kMaxDocumentBytes));
  functions = replaced(functions, "{jsonDepth}", std::to_string(2 * kMaxDocumentDepth + 4));
  functions = replaced(functions, "{depth}", std::to_string(kMaxDocumentDepth));
  underSchemaLock(c, [&] {
    runScript(c, kTables);
    runScript(c, functions);
    run(c, "DELETE FROM mirvok.rules", {});
    run(c,
        "INSERT INTO mirvok.rules (section, position, pattern, rest, operations) "
        "SELECT s.key, r.position, ARRAY(SELECT jsonb_array_elements_text(r.rule -> 'pattern')), "
        "(r.rule ->> 'rest')::boolean, r.rule -> 'operations' "
        "FROM jsonb_each($1::jsonb) s, jsonb_array_elements(s.value) WITH ORDINALITY "
        "AS r(rule, position)",
        {fnd::serializeJSON(rules.serverForm())});
    // Apps own nothing and reach the tables only through the checked functions.
    runScript(c, "REVOKE ALL ON SCHEMA mirvok FROM PUBLIC, " + app +
                     "; REVOKE ALL ON ALL TABLES IN SCHEMA mirvok FROM PUBLIC, " + app +
                     "; REVOKE ALL ON ALL SEQUENCES IN SCHEMA mirvok FROM PUBLIC, " + app +
                     "; REVOKE ALL ON ALL FUNCTIONS IN SCHEMA mirvok, mirvok_api FROM PUBLIC, " +
                     app + "; REVOKE ALL ON SCHEMA mirvok_api FROM PUBLIC" +
                     "; REVOKE CREATE ON SCHEMA public FROM PUBLIC, " + app +
                     "; GRANT USAGE ON SCHEMA mirvok_api TO " + app +
                     "; GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA mirvok_api TO " + app);
    const std::string literal = replaced(app, "'", "''");
    runScript(c, "DO $$ BEGIN EXECUTE format('REVOKE ALL ON DATABASE %I FROM PUBLIC, " + literal +
                     "', current_database()); EXECUTE format('GRANT CONNECT ON DATABASE %I TO " +
                     literal + "', current_database()); END $$");
  });
}

}  // namespace svc
