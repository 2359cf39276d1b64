/*
 * Stores documents and one realtime tree in PostgreSQL and tells listeners what changed. It works
 * in two ways: the owner reads and writes the tables directly in transactions, while an app passes
 * a user's id and secret to server functions that check the access rules before they touch a
 * document or the tree. Reads and writes share one connection under a mutex, and a separate thread
 * with its own connection waits for change notices. setUpDocumentServer installs the functions,
 * rules, quotas and grants, and must have run before an app's backend can be made.
 */
#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "platform/foundation/JSON.h"
#include "platform/foundation/Logger.h"
#include "platform/services/AccessRules.h"
#include "platform/services/DocumentBackend.h"
#include "platform/services/DocumentCodec.h"
#include "platform/services/DocumentDatabaseError.h"

namespace svc {
namespace {

// PQfinish is due even after a failed connect, because libpq then still returns an object that has
// to be freed. Holding it here means the throw in connect leaks nothing.
struct ConnectionDeleter {
  void operator()(PGconn* c) const { PQfinish(c); }
};
// Text from PQgetvalue lives inside the PGresult, so callers copy it into strings before the
// Result goes out of scope.
struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Connection = std::unique_ptr<PGconn, ConnectionDeleter>;
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// mirvok.notify in kFunctions spells this name out again in its pg_notify call. The two must stay
// equal, or listeners would miss the changes that apps write.
constexpr const char* kChannel = "mirvok_documents";
// Taken while the tables are made, so two first connections do not race. The set-up takes the
// advisory-lock functions away from PUBLIC, so no app can hold it.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(7262100)";

// What every connection relies on, sent with the connection itself: a role's own defaults
// (which any login may change for itself) come before these and cannot change them.
constexpr const char* kSessionOptions =
    "-c statement_timeout=30s -c lock_timeout=15s -c idle_session_timeout=0"
    " -c idle_in_transaction_session_timeout=0 -c default_transaction_read_only=off"
    " -c default_transaction_isolation=read\\ committed -c search_path=pg_catalog"
    " -c plpgsql.extra_errors=none -c plpgsql.extra_warnings=none -c local_preload_libraries=";

// The tables, in a schema no app may use; tables of an older layout in "public" move in. Only
// what is missing is made, so a run takes no lock an app's open transaction could hold up.
constexpr const char* kTables = R"sql(
DO $$ BEGIN
  IF to_regnamespace('mirvok') IS NULL THEN CREATE SCHEMA mirvok; END IF;
  IF to_regclass('mirvok.documents') IS NULL AND to_regclass('public.documents') IS NOT NULL THEN
    ALTER TABLE public.documents SET SCHEMA mirvok;
  END IF;
  IF to_regclass('mirvok.realtime') IS NULL AND to_regclass('public.realtime') IS NOT NULL THEN
    ALTER TABLE public.realtime SET SCHEMA mirvok;
  END IF;
  IF to_regclass('mirvok.documents') IS NULL THEN
    CREATE TABLE mirvok.documents (path text PRIMARY KEY, collection text NOT NULL,
                                   data jsonb NOT NULL);
  END IF;
  IF to_regclass('mirvok.documents_collection') IS NULL THEN
    CREATE INDEX documents_collection ON mirvok.documents (collection);
  END IF;
  IF to_regclass('mirvok.realtime') IS NULL THEN
    CREATE TABLE mirvok.realtime (name text PRIMARY KEY, tree jsonb NOT NULL);
  END IF;
END $$;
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
-- The logins: 'signUp' (shared, sign-up and anonymous reads) and 'users' (the group of the
-- users' own logins, each named <signUp>_<uid>).
CREATE TABLE IF NOT EXISTS mirvok.roles (kind text PRIMARY KEY, name text NOT NULL);
CREATE TABLE IF NOT EXISTS mirvok.quotas (name text PRIMARY KEY, value bigint NOT NULL,
                                          meaning text NOT NULL);
-- What each user's documents take, per collection; charged to the user who made a document.
CREATE TABLE IF NOT EXISTS mirvok.usage (uid text NOT NULL, collection text NOT NULL,
                                         documents bigint NOT NULL, bytes bigint NOT NULL,
                                         PRIMARY KEY (uid, collection));
CREATE TABLE IF NOT EXISTS mirvok.sign_ups (address text NOT NULL, minute timestamptz NOT NULL,
                                            count int NOT NULL, PRIMARY KEY (address, minute));
DO $$ BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_attribute WHERE attrelid = 'mirvok.documents'::regclass
                 AND attname = 'writer' AND NOT attisdropped) THEN
    ALTER TABLE mirvok.documents ADD COLUMN writer text;
  END IF;
END $$;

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

CREATE OR REPLACE FUNCTION mirvok.quota(p_name text) RETURNS bigint
LANGUAGE sql STABLE SET search_path = mirvok, pg_catalog, pg_temp AS $f$
  SELECT value FROM quotas WHERE name = p_name
$f$;

CREATE OR REPLACE FUNCTION mirvok.role_of(p_kind text) RETURNS text
LANGUAGE sql STABLE SET search_path = mirvok, pg_catalog, pg_temp AS $f$
  SELECT name FROM roles WHERE kind = p_kind
$f$;

-- The caller's uid. A user calls from the login of their own, with the secret issued with the
-- uid; the shared sign-up login calls with no uid, for what anyone may read.
CREATE OR REPLACE FUNCTION mirvok.caller(p_uid text, p_secret text) RETURNS text
LANGUAGE plpgsql STABLE SET search_path = mirvok, pg_catalog, pg_temp AS $f$
BEGIN
  IF p_uid IS NULL AND session_user::text = role_of('signUp') THEN RETURN NULL; END IF;
  IF p_uid IS NULL OR session_user::text <> role_of('signUp') || '_' || p_uid
     OR NOT EXISTS (SELECT 1 FROM users WHERE uid = p_uid
                    AND secret_hash = secret_hash(coalesce(p_secret, ''))) THEN
    RAISE EXCEPTION 'sign-in refused: unknown user or wrong secret' USING ERRCODE = '28000';
  END IF;
  RETURN p_uid;
END $f$;

-- Counts a sign-up (or a login made again) against the caller's address for this minute.
CREATE OR REPLACE FUNCTION mirvok.count_sign_up() RETURNS void
LANGUAGE plpgsql VOLATILE SET search_path = mirvok, pg_catalog, pg_temp AS $f$
DECLARE
  caller_address text := coalesce(host(inet_client_addr()), 'local');
  this_minute timestamptz := date_trunc('minute', now());
  seen int;
BEGIN
  -- Old counts go, but none another session holds (an open transaction would stall every
  -- sign-up behind it).
  DELETE FROM sign_ups WHERE ctid IN (SELECT ctid FROM sign_ups
                                      WHERE minute < this_minute - interval '1 hour'
                                      FOR UPDATE SKIP LOCKED);
  INSERT INTO sign_ups AS s (address, minute, count) VALUES (caller_address, this_minute, 1)
    ON CONFLICT (address, minute) DO UPDATE SET count = s.count + 1 RETURNING s.count INTO seen;
  IF seen > quota('signUpsPerAddressPerMinute') THEN
    RAISE EXCEPTION 'sign-up refused: more than % sign-ups from one address this minute',
      quota('signUpsPerAddressPerMinute') USING ERRCODE = '53400';
  END IF;
END $f$;

-- The user's own login, its password the secret: made, or put back as the server made it
-- (password, connection limit, no settings of its own).
CREATE OR REPLACE FUNCTION mirvok.make_login(p_uid text, p_secret text) RETURNS void
LANGUAGE plpgsql VOLATILE SET search_path = mirvok, pg_catalog, pg_temp AS $f$
DECLARE
  login text := role_of('signUp') || '_' || p_uid;
  members text := role_of('users');
  made boolean := EXISTS (SELECT 1 FROM pg_roles WHERE rolname = login);
BEGIN
  IF made AND NOT pg_has_role(login, members, 'MEMBER') THEN
    RAISE EXCEPTION 'sign-up refused: the login of "%" is not a user''s', p_uid
      USING ERRCODE = '42501';
  END IF;
  -- The statement holds the secret: its failure is told without it.
  BEGIN
    IF made THEN
      EXECUTE format('ALTER ROLE %I WITH LOGIN NOCREATEDB NOCREATEROLE INHERIT PASSWORD %L '
                     'CONNECTION LIMIT %s', login, p_secret, quota('connectionsPerUser'));
      EXECUTE format('ALTER ROLE %I RESET ALL', login);
    ELSE
      EXECUTE format('CREATE ROLE %I WITH LOGIN NOCREATEDB NOCREATEROLE INHERIT PASSWORD %L '
                     'CONNECTION LIMIT %s IN ROLE %I', login, p_secret,
                     quota('connectionsPerUser'), members);
    END IF;
  EXCEPTION WHEN OTHERS THEN
    RAISE EXCEPTION 'sign-up: the login of "%" cannot be made (%)', p_uid, SQLSTATE
      USING ERRCODE = 'XX000';
  END;
END $f$;

-- A change notice, left out while the notice queue is half full: anyone may fill it (NOTIFY
-- needs no right), and a full queue would fail every write's commit.
CREATE OR REPLACE FUNCTION mirvok.notify(p_payload text) RETURNS void
LANGUAGE plpgsql VOLATILE SET search_path = mirvok, pg_catalog, pg_temp AS $f$
BEGIN
  IF pg_notification_queue_usage() < 0.5 THEN
    PERFORM pg_notify('mirvok_documents', p_payload);
  END IF;
END $f$;

-- A collection a notice may name: one any signed-in user may list. Others go out as "*".
CREATE OR REPLACE FUNCTION mirvok.notify_change(p_collection text) RETURNS void
LANGUAGE plpgsql VOLATILE SET search_path = mirvok, pg_catalog, pg_temp AS $f$
BEGIN
  PERFORM notify(
    CASE WHEN allows('documents', 'list', string_to_array(p_collection, '/'), E'\x01', NULL, NULL)
         THEN p_collection ELSE '*' END);
END $f$;

-- Charges a change of `p_documents` documents and `p_bytes` bytes in a collection to the user
-- who made the documents; growth past a quota is refused.
CREATE OR REPLACE FUNCTION mirvok.charge(p_uid text, p_collection text, p_documents bigint,
                                        p_bytes bigint) RETURNS void
LANGUAGE plpgsql VOLATILE SET search_path = mirvok, pg_catalog, pg_temp AS $f$
DECLARE
  held bigint;
  taken bigint;
BEGIN
  IF p_uid IS NULL OR (p_documents = 0 AND p_bytes = 0) THEN RETURN; END IF;
  INSERT INTO usage AS u (uid, collection, documents, bytes)
    VALUES (p_uid, p_collection, greatest(p_documents, 0), greatest(p_bytes, 0))
    ON CONFLICT (uid, collection) DO UPDATE
      SET documents = greatest(u.documents + p_documents, 0), bytes = greatest(u.bytes + p_bytes, 0)
    RETURNING u.documents, u.bytes INTO held, taken;
  IF p_documents > 0 AND held > quota('documentsPerUserPerCollection') THEN
    RAISE EXCEPTION 'quota: more than % documents of one user in "%"',
      quota('documentsPerUserPerCollection'), p_collection USING ERRCODE = '53400';
  END IF;
  IF p_bytes > 0 AND taken > quota('bytesPerUserPerCollection') THEN
    RAISE EXCEPTION 'quota: more than % bytes of one user''s documents in "%"',
      quota('bytesPerUserPerCollection'), p_collection USING ERRCODE = '53400';
  END IF;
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
-- after every ":" and ","), maps ({"map": …}) and arrays nested at most {depth} deep as the
-- client counts (a field's own map or array is the first level), and no delete marker left.
CREATE OR REPLACE FUNCTION mirvok.check_limits(p_path text, p_data jsonb) RETURNS void
LANGUAGE plpgsql IMMUTABLE SET search_path = mirvok, pg_catalog, pg_temp AS $f$
DECLARE
  deepest int;
  markers bigint;
  spaces bigint;
BEGIN
  WITH RECURSIVE walk(value, depth) AS (
    SELECT e.value, 0 FROM jsonb_each(p_data) e
    UNION ALL
    SELECT child.value, walk.depth + 1 FROM walk CROSS JOIN LATERAL (
      SELECT m.value FROM jsonb_each(CASE WHEN is_map(walk.value) THEN walk.value -> 'map'
                                          ELSE '{}' END) m
      UNION ALL
      SELECT a.value FROM jsonb_array_elements(CASE WHEN jsonb_typeof(walk.value) = 'array'
                                                    THEN walk.value ELSE '[]' END) a) child
    WHERE walk.depth < {depth})
  SELECT max(depth + CASE WHEN is_map(value) OR jsonb_typeof(value) = 'array' THEN 1 ELSE 0 END),
         count(*) FILTER (WHERE value = '{"delete": true}')
    INTO deepest, markers FROM walk;
  IF deepest > {depth} THEN
    RAISE EXCEPTION 'document "%" is nested deeper than {depth} levels', p_path
      USING ERRCODE = '22023';
  END IF;
  IF markers > 0 THEN
    RAISE EXCEPTION 'document "%" holds a delete marker outside a merge', p_path
      USING ERRCODE = '22023';
  END IF;
  WITH RECURSIVE walk(value) AS (
    SELECT p_data
    UNION ALL
    SELECT child.value FROM walk CROSS JOIN LATERAL (
      SELECT e.value FROM jsonb_each(CASE WHEN jsonb_typeof(walk.value) = 'object'
                                          THEN walk.value ELSE '{}' END) e
      UNION ALL
      SELECT a.value FROM jsonb_array_elements(CASE WHEN jsonb_typeof(walk.value) = 'array'
                                                    THEN walk.value ELSE '[]' END) a) child)
  SELECT sum(CASE jsonb_typeof(value)
             WHEN 'object' THEN greatest(2 * (SELECT count(*) FROM jsonb_object_keys(value)) - 1, 0)
             WHEN 'array' THEN greatest(jsonb_array_length(value) - 1, 0)
             ELSE 0 END)
    INTO spaces FROM walk;
  IF octet_length(p_data::text) - spaces > {bytes} THEN
    RAISE EXCEPTION 'document "%" is larger than the limit of {bytes} bytes', p_path
      USING ERRCODE = '22023';
  END IF;
END $f$;

-- Whether a value is a map ({"map": {…}} and nothing else); false for every other value.
CREATE OR REPLACE FUNCTION mirvok.is_map(p_value jsonb) RETURNS boolean
LANGUAGE sql IMMUTABLE SET search_path = mirvok, pg_catalog, pg_temp AS $f$
  SELECT CASE WHEN jsonb_typeof(p_value) = 'object'
              THEN jsonb_typeof(p_value -> 'map') = 'object' AND p_value - 'map' = '{}'
              ELSE false END
$f$;

-- `p_update` laid over `p_base`: maps merge key by key (into nothing, a map is merged into an
-- empty one), a delete marker removes its field, other values replace.
CREATE OR REPLACE FUNCTION mirvok.merge_fields(p_base jsonb, p_update jsonb) RETURNS jsonb
LANGUAGE plpgsql IMMUTABLE SET search_path = mirvok, pg_catalog, pg_temp AS $f$
DECLARE
  merged jsonb := p_base;
  key text;
  value jsonb;
BEGIN
  FOR key, value IN SELECT * FROM jsonb_each(p_update) LOOP
    IF value = '{"delete": true}' THEN
      merged := merged - key;
    ELSIF is_map(value) THEN
      merged := merged || jsonb_build_object(key, jsonb_build_object('map', merge_fields(
                  CASE WHEN is_map(merged -> key) THEN merged -> key -> 'map' ELSE '{}' END,
                  value -> 'map')));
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
  PERFORM count_sign_up();
  LOOP
    new_uid := substr(translate(encode(random_bytes(), 'base64'), '+/=', ''), 1, 28);
    EXIT WHEN length(new_uid) = 28 AND NOT EXISTS (SELECT 1 FROM users WHERE uid = new_uid)
      AND NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = role_of('signUp') || '_' || new_uid);
  END LOOP;
  new_secret := encode(random_bytes(), 'hex');
  INSERT INTO users (uid, secret_hash) VALUES (new_uid, secret_hash(new_secret));
  PERFORM make_login(new_uid, new_secret);
END $f$;

-- For a user whose login is missing (issued before users had logins) or was changed by its
-- user: made again as the server makes it, once the secret is shown.
CREATE OR REPLACE FUNCTION mirvok_api.open_login(p_uid text, p_secret text) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = mirvok, pg_catalog, pg_temp AS $f$
BEGIN
  PERFORM count_sign_up();
  IF p_uid IS NULL OR NOT EXISTS (SELECT 1 FROM users WHERE uid = p_uid
                                  AND secret_hash = secret_hash(coalesce(p_secret, ''))) THEN
    RAISE EXCEPTION 'sign-in refused: unknown user or wrong secret' USING ERRCODE = '28000';
  END IF;
  PERFORM make_login(p_uid, p_secret);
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

-- p_mode: 'set', 'merge', 'create' (refused over a stored document) or 'remove'. The text is
-- measured before it is parsed. Writers of one path take turns on its row.
CREATE OR REPLACE FUNCTION mirvok_api.write_document(p_uid text, p_secret text, p_path text,
                                                     p_text text, p_mode text)
RETURNS void LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = mirvok, pg_catalog, pg_temp AS $f$
DECLARE
  who text := caller(p_uid, p_secret);
  segments text[] := check_path(p_path, true);
  parent text := array_to_string(segments[1:array_length(segments, 1) - 1], '/');
  written jsonb;
  stored jsonb;
  maker text;
  held boolean;
  next jsonb;
BEGIN
  IF p_mode IS NULL OR p_mode NOT IN ('set', 'merge', 'create', 'remove') THEN
    RAISE EXCEPTION 'unknown write mode "%"', coalesce(p_mode, 'null') USING ERRCODE = '22023';
  END IF;
  IF p_mode <> 'remove' THEN
    IF octet_length(p_text) > {bytes} THEN
      RAISE EXCEPTION 'document "%" is larger than the limit of {bytes} bytes', p_path
        USING ERRCODE = '22023';
    END IF;
    written := p_text::jsonb;
    IF jsonb_typeof(written) IS DISTINCT FROM 'object' THEN
      RAISE EXCEPTION 'document "%" is not an object of fields', p_path USING ERRCODE = '22023';
    END IF;
  END IF;
  LOOP
    SELECT d.data, d.writer INTO stored, maker FROM documents d WHERE d.path = p_path FOR UPDATE;
    held := FOUND;
    IF p_mode = 'create' AND held THEN
      RAISE EXCEPTION 'document "%" already exists', p_path USING ERRCODE = '23505';
    END IF;
    next := CASE p_mode WHEN 'remove' THEN NULL
                        WHEN 'merge' THEN merge_fields(coalesce(stored, '{}'), written)
                        ELSE written END;
    IF next IS NOT NULL THEN PERFORM check_limits(p_path, next); END IF;
    IF NOT allows('documents', CASE WHEN next IS NULL THEN 'remove'
                                    WHEN held THEN 'update' ELSE 'create' END,
                  segments, who, stored, next) THEN
      PERFORM refuse(format('write "%s"', p_path));
    END IF;
    IF held AND next IS NULL THEN
      DELETE FROM documents WHERE path = p_path;
      PERFORM charge(maker, parent, -1, -octet_length(stored::text));
      EXIT;
    ELSIF held THEN
      UPDATE documents SET data = next WHERE path = p_path;
      PERFORM charge(maker, parent, 0, octet_length(next::text) - octet_length(stored::text));
      EXIT;
    ELSIF next IS NULL THEN
      RETURN;
    END IF;
    -- Nothing stored: the insert holds the path, unless another writer made it meanwhile.
    INSERT INTO documents (path, collection, data, writer) VALUES (p_path, parent, next, who)
      ON CONFLICT (path) DO NOTHING;
    IF FOUND THEN
      PERFORM charge(who, parent, 1, octet_length(next::text));
      EXIT;
    END IF;
  END LOOP;
  PERFORM notify_change(parent);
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
  -- Writers take turns on the tree's row; the first insert holds it, unless another came first.
  LOOP
    SELECT r.tree INTO whole FROM realtime r WHERE r.name = 'root' FOR UPDATE;
    IF FOUND THEN
      UPDATE realtime SET tree = tree_set(whole, coalesce(p_segments, '{}'), p_value)
        WHERE name = 'root';
      EXIT;
    END IF;
    INSERT INTO realtime (name, tree)
      VALUES ('root', tree_set('null', coalesce(p_segments, '{}'), p_value))
      ON CONFLICT (name) DO NOTHING;
    EXIT WHEN FOUND;
  END LOOP;
  PERFORM notify('');
END $f$;
)sql";

const fnd::Logger& pgLog() {
  static const fnd::Logger logger("com.mirvok", "DocumentDatabase");
  return logger;
}

// "users/7/posts/3" gives "users/7/posts"; a path without a slash gives an empty string.
std::string collectionOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A login other than the connection string's own: a user's, by name and password.
struct Login {
  std::string user;
  std::string password;
};

// Connects with the session settings the client relies on (see kSessionOptions).
Connection connect(const std::string& uri, const std::optional<Login>& login = std::nullopt) {
  // The two lists run in parallel and hold bare pointers into `uri` and `login`, which outlive the
  // call. The whole connection string goes in as "dbname"; libpq expands it because the last
  // argument of PQconnectdbParams is 1. Where a keyword occurs twice libpq takes the later one, so
  // whatever must win over the connection string has to come after it.
  std::vector<const char*> keys{"dbname"};
  std::vector<const char*> values{uri.c_str()};
  if (login) {
    // Placed after "dbname", so a user's name and password replace those in the connection string
    // while its host, port and database stay in force.
    keys.insert(keys.end(), {"user", "password"});
    values.insert(values.end(), {login->user.c_str(), login->password.c_str()});
  }
  // These also override the same keywords in the connection string. The closing null pointer ends
  // the keyword list for libpq, so new entries belong before it.
  keys.insert(keys.end(), {"options", "client_encoding", nullptr});
  values.insert(values.end(), {kSessionOptions, "UTF8", nullptr});
  Connection conn(PQconnectdbParams(keys.data(), values.data(), 1));
  // The pointer is null only when libpq could not allocate the object; every other failure shows
  // in the status. Both end as `unavailable`, even a wrong password, so userConnection has to look
  // at the message text to tell the causes apart.
  if (!conn || PQstatus(conn.get()) != CONNECTION_OK) {
    // libpq's message names the host and the reason, never the password.
    const std::string reason = conn ? PQerrorMessage(conn.get()) : "out of memory";
    throw DocumentDatabaseError(DocumentErrorCode::unavailable,
                                "document server: cannot connect: " + reason);
  }
  // Without this libpq prints server notices to stderr, and the set-up scripts cause many of them
  // through IF NOT EXISTS and DROP IF EXISTS. Errors are not affected, as they come back in the
  // result.
  PQsetNoticeProcessor(conn.get(), [](void*, const char*) {}, nullptr);
  return conn;
}

// The database's code for a failed statement: the checked functions raise these SQLSTATEs.
DocumentErrorCode codeOf(const PGresult* result) {
  // Ties the client to the ERRCODE values raised in kFunctions: refuse raises 42501, caller 28000,
  // a 'create' over a stored document 23505, and the quota checks 53400. Class 22 takes in the
  // 22023 of check_path and check_limits as well as the parser's own complaint about malformed
  // JSON. A null result or one without a state falls through to `internal`. A new code in the SQL
  // needs a line here too.
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  const std::string code = state ? state : "";
  if (code == "42501") return DocumentErrorCode::permissionDenied;
  if (code == "28000") return DocumentErrorCode::unauthenticated;
  if (code == "23505") return DocumentErrorCode::alreadyExists;
  if (code == "53400") return DocumentErrorCode::resourceExhausted;
  // Data exceptions (bad text, NUL, malformed values) and values past the parser's limits.
  if (code.starts_with("22") || code.starts_with("54")) return DocumentErrorCode::invalidArgument;
  return DocumentErrorCode::internal;
}

using Params = std::vector<std::optional<std::string>>;

// Runs one statement with text parameters (never spliced into the SQL); `reset` reconnects a
// lost connection before the error is thrown.
Result run(PGconn* conn, const char* sql, const Params& params, bool reset = true) {
  // An empty optional becomes a null pointer, which libpq sends as SQL NULL; an empty string stays
  // an empty string. The pointers refer into `params`, which must not change until the statement
  // has run.
  std::vector<const char*> values;
  for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
  // No parameter types are given, so the server infers them from the statement; that is why some
  // statements carry casts such as $1::jsonb. The final 0 asks for results as text, so a boolean
  // arrives as "t" or "f".
  Result r(PQexecParams(conn, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                        nullptr, 0));
  const auto status = PQresultStatus(r.get());
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return r;
  // Whether the connection was lost and the reason for it are both taken before PQreset, which
  // changes the status and overwrites the connection's message.
  const bool lost = PQstatus(conn) != CONNECTION_OK;
  const char* primary = r ? PQresultErrorField(r.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  const std::string reason = primary ? primary : PQerrorMessage(conn);
  // The failed statement is not repeated, since it may already have taken effect. The caller gets
  // `unavailable` and the next statement runs in a new session, without the old one's transaction
  // or locks. Connections used for one statement and then closed pass `reset` as false.
  if (lost && reset) PQreset(conn);
  throw DocumentDatabaseError(lost ? DocumentErrorCode::unavailable : codeOf(r.get()),
                              std::string("document server: ") + reason);
}

void runScript(PGconn* conn, const std::string& sql) {
  // PQexec accepts several statements in one string, which PQexecParams does not, and this is why
  // scripts take this way. It binds no parameters, so names put into the text must have gone
  // through quotedIdentifier first.
  Result r(PQexec(conn, sql.c_str()));
  if (PQresultStatus(r.get()) != PGRES_COMMAND_OK && PQresultStatus(r.get()) != PGRES_TUPLES_OK)
    throw DocumentDatabaseError(DocumentErrorCode::internal,
                                std::string("document server set-up: ") + PQerrorMessage(conn));
}

// Runs `body` in one transaction that holds the schema lock.
template <class F>
void underSchemaLock(PGconn* conn, F&& body) {
  // PostgreSQL rolls back schema changes like any others, so a body that fails half-way leaves no
  // partial set-up behind. The lock belongs to the transaction and ends with it on either path.
  // The body must not begin or commit a transaction of its own, as that would let the lock go
  // early.
  runScript(conn, "BEGIN");
  try {
    run(conn, kSchemaLock, {});
    body();
    runScript(conn, "COMMIT");
  } catch (...) {
    // Sent through plain PQexec so that a failing ROLLBACK, for instance on a lost connection,
    // cannot throw and hide the error that led here.
    PQclear(PQexec(conn, "ROLLBACK"));
    throw;
  }
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text. Turning ' into '' would otherwise find its own
  // output again and never end. `from` must not be empty, because an empty string is found at
  // every position.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Lets a list of path segments travel as a single text parameter, which the statement unpacks with
// jsonb_array_elements_text. Commas, quotes and braces inside a segment therefore need no
// PostgreSQL array quoting.
std::string jsonArray(const std::vector<std::string>& items) {
  return fnd::serializeJSON(fnd::Json(items));
}

// A listener hands on what changed at most this often, however many notices arrive.
constexpr auto kNoticeGap = std::chrono::milliseconds(250);
// More places than this in one hand-over go out as "*".
constexpr size_t kNoticePlaces = 16;
// How soon a lost or refused listening connection is tried again.
constexpr auto kListenRetry = std::chrono::seconds(1);

// `owner_` is fixed at construction and picks the way every call goes. An owner keeps one
// connection for its lifetime and may use transact and updateTree. An app opens its connection on
// the first call, replaces it when the user changes, and writes through writeChecked and
// writeTreeChecked. Methods that talk over `conn_` take `mutex_` themselves, while the private
// helpers below them expect it to be held already.
class PostgresDocumentBackend final : public DocumentBackend {
 public:
  // Members are initialised in the order of their declaration, and `conn_` is declared before
  // `signUpUser_`, so PQuser has a live connection to ask. Swapping the two fields would break
  // this. The user name is kept because loginOf builds each user's login from it, also after
  // `conn_` has been closed.
  PostgresDocumentBackend(const std::string& uri, bool owner)
      : uri_(uri), owner_(owner), conn_(connect(uri)), signUpUser_(PQuser(conn_.get())) {
    if (owner_) {
      underSchemaLock(conn_.get(), [&] { runScript(conn_.get(), kTables); });
      // to_regprocedure answers NULL for a function that does not exist instead of failing, so a
      // database that has only the tables reads as "f". Notices then go out directly through
      // pg_notify.
      const auto r = exec("SELECT to_regprocedure('mirvok.notify_change(text)') IS NOT NULL", {});
      checkedNotices_ = std::string(PQgetvalue(r.get(), 0, 0)) == "t";
      return;
    }
    // The argument types are part of the question: a function of the same name with other types
    // does not count. If the signature changes in kFunctions, this text, the DROP and the GRANT in
    // setUpDocumentServer have to follow.
    const auto r = exec(
        "SELECT to_regprocedure('mirvok_api.write_document(text,text,text,text,text)')"
        " IS NOT NULL",
        {});
    if (std::string(PQgetvalue(r.get(), 0, 0)) != "t")
      throw DocumentDatabaseError(DocumentErrorCode::unavailable,
                                  "document server: not set up for apps (run mirvok-back-office "
                                  "setup as a superuser)");
    // The shared login's few connections are not held while the app waits for its user.
    conn_.reset();
  }

  ~PostgresDocumentBackend() override {
    // The flag comes first, or the join would wait forever. The listener sees it after its current
    // poll of at most 100 ms, plus the time of a connect or handler in progress. Joining in the
    // body keeps the members alive until the thread is done with them. A handler must not destroy
    // the backend, since a thread cannot join itself.
    stop_ = true;
    if (listener_.joinable()) listener_.join();
  }

  bool checksAccess() const override { return !owner_; }
  // The listener thread reads this without a lock, so it has to be set before setChangeHandler
  // starts that thread.
  void setCaller(CallerSource caller) override { caller_ = std::move(caller); }

  // On a sign-up connection of its own, closed when done: the shared login's few connections
  // are held only while a user is made.
  Caller signUp() override {
    // Uses neither `mutex_` nor `conn_`, so a caller source that signs a user up from within
    // credentials() does not block on this backend. The server makes the uid, the secret and the
    // login in one statement, so a failure leaves none of them behind.
    auto conn = connect(uri_);
    const auto r =
        run(conn.get(), "SELECT new_uid, new_secret FROM mirvok_api.sign_up()", {}, false);
    return {PQgetvalue(r.get(), 0, 0), PQgetvalue(r.get(), 0, 1)};
  }

  std::optional<std::string> read(const std::string& path) override {
    // The owner sees any document. An app's call is judged by the rules together with the stored
    // data: an absent document gives nullopt when the rules allow the read, but where only an
    // 'author' condition could allow it the answer is permissionDenied, as there is no stored
    // field to compare.
    if (owner_) {
      std::lock_guard lock(mutex_);
      return readLocked(path);
    }
    const auto who = credentials();
    std::lock_guard lock(mutex_);
    return optionalText(call(who, "SELECT mirvok_api.get_document($1, $2, $3)", {path}));
  }

  std::vector<std::pair<std::string, std::string>> readCollection(
      const std::string& collection) override {
    std::vector<std::pair<std::string, std::string>> out;
    // The owner needs no user, so the caller source is not asked. For an app it is asked before
    // the lock is taken, because it may wait for a sign-in.
    const auto who = owner_ ? std::nullopt : credentials();
    std::lock_guard lock(mutex_);
    if (!owner_) {
      // The server checks the right to list as if one more segment of unknown value followed the
      // collection. For "users/7/posts" it looks for a rule pattern that fits four segments, and a
      // fixed last segment in the pattern does not match. The ids arrive already cut from the
      // paths.
      const auto r =
          call(who, "SELECT id, data FROM mirvok_api.list_documents($1, $2, $3)", {collection});
      for (int i = 0; i < PQntuples(r.get()); ++i)
        out.emplace_back(PQgetvalue(r.get(), i, 0), PQgetvalue(r.get(), i, 1));
      return out;
    }
    const auto r = exec(
        "SELECT path, data::text FROM mirvok.documents WHERE collection = $1 "
        "ORDER BY path",
        {collection});
    // Skips the collection and the slash after it. For "users" the prefix is 6, so "users/ab"
    // yields "ab"; the `id` column of list_documents is cut at the same place.
    const size_t prefix = collection.size() + 1;
    for (int i = 0; i < PQntuples(r.get()); ++i)
      out.emplace_back(std::string(PQgetvalue(r.get(), i, 0)).substr(prefix),
                       PQgetvalue(r.get(), i, 1));
    return out;
  }

  void transact(const std::string& path, const std::function<void(Transaction&)>& body) override {
    // The body runs with `mutex_` held and a transaction open, so it must go through the
    // Transaction it is given. Calling read() or another public method of this backend from it
    // would deadlock. An exception from the body undoes all its writes and reaches the caller
    // unchanged.
    requireOwner();
    std::lock_guard lock(mutex_);
    exec("BEGIN", {});
    try {
      // Writers of one path take their turns: the owner's among themselves by the path's
      // advisory lock (held for paths not stored yet), everyone on its row.
      exec("SELECT pg_advisory_xact_lock(hashtext($1))", {path});
      // Sessions run at read committed, where each statement sees what was committed before it
      // began. Reads made by the body after this wait therefore see the previous writer's result.
      // With no row stored this statement locks nothing, which leaves the advisory lock to order
      // the owner's writers.
      exec("SELECT 1 FROM mirvok.documents WHERE path = $1 FOR UPDATE", {path});
      Tx tx(*this);
      body(tx);
      // Notices raised by Tx::write and Tx::remove are held by the server until this point, so
      // listeners hear of a change only once they can read it, and a rollback sends none.
      exec("COMMIT", {});
    } catch (...) {
      // If the connection was lost, run() has already reset it and this reaches a new session with
      // no transaction open, where it does no harm.
      PQclear(PQexec(conn_.get(), "ROLLBACK"));
      throw;
    }
  }

  // The unnamed second argument, the collection, is not sent: the server derives the parent from
  // the path, so a client cannot have a document charged to or announced for some other
  // collection. The server function locks the row, applies the mode, checks limits and rules on
  // the outcome, charges the quota and sends the notice, all in the one statement. An unchanged
  // repeat of 'remove' on an absent path is still checked, but charges and announces nothing.
  void writeChecked(const std::string& path, const std::string&,
                    const std::optional<std::string>& text, WriteMode mode) override {
    // Indexed by the numeric value of WriteMode, so the order here must match the enumerators, or
    // a write would run in another mode.
    static constexpr const char* kModes[] = {"set", "merge", "create", "remove"};
    const auto who = credentials();
    std::lock_guard lock(mutex_);
    // `text` may be empty for a removal, as the server does not look at it there; in the other
    // modes a NULL is refused as not being an object. In a merge, stored
    // {"a":{"map":{"x":1,"y":2}}} with the update {"a":{"map":{"x":{"delete":true}}}} leaves
    // {"a":{"map":{"y":2}}}.
    call(who, "SELECT mirvok_api.write_document($1, $2, $3, $4, $5)",
         {path, text, kModes[static_cast<int>(mode)]});
  }

  std::optional<std::string> readTree(const std::vector<std::string>& under) override {
    if (owner_) {
      std::lock_guard lock(mutex_);
      // The owner gets the whole tree and `under` is ignored, while an app gets only the asked
      // branch wrapped in the keys above it. For {"rooms","7"} that is {"rooms":{"7":…}}. Both
      // results start at the root, so callers can walk them alike.
      return readTreeLocked();
    }
    const auto who = credentials();
    std::lock_guard lock(mutex_);
    // An empty `under` makes an empty array, which selects the whole tree. A branch that does not
    // exist comes back as NULL and so as nullopt.
    return optionalText(call(who,
                             "SELECT mirvok_api.read_tree($1, $2, "
                             "ARRAY(SELECT jsonb_array_elements_text($3::jsonb)))",
                             {jsonArray(under)}));
  }

  void updateTree(
      const std::function<std::string(const std::optional<std::string>&)>& update) override {
    // Unlike writeTreeChecked, which names one place, this hands the complete tree to `update` and
    // stores what it returns. `update` runs under `mutex_` and inside the transaction, so it must
    // not call back into this backend.
    requireOwner();
    std::lock_guard lock(mutex_);
    exec("BEGIN", {});
    try {
      // One fixed key for every owner that changes the tree. It covers the first write, when there
      // is no row yet for the next statement to lock.
      exec("SELECT pg_advisory_xact_lock(hashtext('realtime'))", {});
      exec("SELECT 1 FROM mirvok.realtime WHERE name = 'root' FOR UPDATE", {});
      // `update` receives nullopt as long as no tree is stored. It is called after both locks are
      // held, so no other writer can change the tree between this read and the insert below.
      const std::string text = update(readTreeLocked());
      exec(
          "INSERT INTO mirvok.realtime (name, tree) VALUES ('root', $1::jsonb) "
          "ON CONFLICT (name) DO UPDATE SET tree = excluded.tree",
          {text});
      // An empty payload stands for the realtime tree, as it does in mirvok_api.write_tree. There
      // is no collection name to check, so this does not go through notify().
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
    // The server changes only the branch at `segments`. A JSON null removes it together with
    // parents left empty: with {"a":{"b":1}}, writing null at a, b empties "a", which is dropped
    // as well, and {} is stored. Text that is not JSON fails at the cast and is reported as
    // invalidArgument.
    call(who,
         "SELECT mirvok_api.write_tree($1, $2, ARRAY(SELECT jsonb_array_elements_text($3::jsonb)), "
         "$4::jsonb)",
         {jsonArray(segments), value});
  }

  // The owner listens from the start. An app listens from its user's own login once signed in
  // (and again after a change of user or a lost connection), then re-reads everything once, so
  // nothing changed meanwhile is missed.
  void setChangeHandler(std::function<void(const std::string&)> handler) override {
    // Only the first handler counts: once the thread runs, later calls return without effect, and
    // an empty handler does not start it.
    if (listener_.joinable() || !handler) return;
    Connection conn;
    std::optional<std::string> uid;
    if (owner_) {
      // An owner that cannot connect gets the exception here and no thread is started. An app's
      // failure is only logged below, because its listener keeps trying by itself.
      conn = listening(connect(uri_));
    } else if (const auto who = credentials()) {
      try {
        conn = listening(userConnection(*who));
        // Set only after the connection is up. If connecting failed, `uid` stays empty, listen()
        // sees a different user in its first round and tries again at once.
        uid = who->uid;
      } catch (const DocumentDatabaseError& e) {
        pgLog().error(std::string("change notices wait: ") + e.what());
      }
    }
    // The connection is moved into the thread and belongs to it alone, since a libpq connection
    // must not be used by two threads at the same time. The lambda is mutable so that it can move
    // its captures on into listen().
    listener_ =
        std::thread([this, conn = std::move(conn), uid, handler = std::move(handler)]() mutable {
          listen(std::move(conn), std::move(uid), handler);
        });
  }

 private:
  using Param = std::optional<std::string>;
  using Clock = std::chrono::steady_clock;

  // The view of the backend that a transact() body works with. It takes no lock because transact()
  // already holds `mutex_`, and it is valid only while that call runs. Its reads see its own
  // earlier writes, as they share the connection and the transaction.
  class Tx final : public Transaction {
   public:
    explicit Tx(PostgresDocumentBackend& owner) : owner_(owner) {}
    std::optional<std::string> read(const std::string& path) override {
      return owner_.readLocked(path);
    }
    void write(const std::string& path, const std::string& collection,
               const std::string& text) override {
      // On an existing path only the data is replaced; `collection` and `writer` keep their
      // values. A document first made here has no writer, and mirvok.charge returns at once for a
      // NULL user, so later changes to it count against nobody's quota.
      owner_.exec(
          "INSERT INTO mirvok.documents (path, collection, data) "
          "VALUES ($1, $2, $3::jsonb) ON CONFLICT (path) DO UPDATE SET data = excluded.data",
          {path, collection, text});
      owner_.notify(collection);
    }
    void remove(const std::string& path) override {
      // A path that is not stored deletes nothing and raises no error, but the notice goes out all
      // the same.
      owner_.exec("DELETE FROM mirvok.documents WHERE path = $1", {path});
      owner_.notify(collectionOf(path));
    }

   private:
    PostgresDocumentBackend& owner_;
  };

  // A notice of a change in `collection`; on a served database it names only what any user
  // may list.
  void notify(const std::string& collection) {
    // The checked function sends the collection's name when the rules let any signed-in user list
    // it, and "*" otherwise. It also leaves the notice out while the server's notification queue
    // is at least half full.
    if (checkedNotices_)
      exec("SELECT mirvok.notify_change($1)", {collection});
    else
      exec("SELECT pg_notify($1, $2)", {kChannel, collection});
  }

  // The signed-in user's id and secret, or none. Asked before the connection's lock is taken,
  // as the source may wait for a sign-in that itself calls the server.
  std::optional<Caller> credentials() const { return caller_ ? caller_() : std::nullopt; }

  // `who`'s own login: the sign-up login's name and the user's id.
  Login loginOf(const Caller& who) const { return {signUpUser_ + "_" + who.uid, who.secret}; }

  // A connection on `who`'s own login. One refused for its password may be missing (a user
  // issued before users had logins) or changed by its user: shown the secret, the server makes
  // it again, once per backend (each time counts against the address's sign-ups). A refused
  // secret is told again without asking.
  Connection userConnection(const Caller& who) {
    // The normal case is a single connect. Only after a failure does the sign-up login ask the
    // server to put this user's login back, followed by one more attempt. The method may be
    // entered with `mutex_` held, from call(), or without it, from the listener thread, so its own
    // state sits under `loginMutex_`.
    try {
      return connect(uri_, loginOf(who));
    } catch (const DocumentDatabaseError& e) {
      // Here the login exists and its connections are simply used up. Making it again would not
      // free one and would use up part of the address's sign-up allowance. connect() reports every
      // failure with the same code, hence the look at the text.
      if (std::string(e.what()).find("too many connections") != std::string::npos) throw;
      {
        std::lock_guard lock(loginMutex_);
        // A remembered refusal goes first, as it tells the caller that the secret is wrong; the
        // plain rethrow below it passes on the connection error instead.
        if (loginRefusal_) throw *loginRefusal_;
        if (loginOpened_) throw;
        // Set before the server is asked, so that when the listener and a request fail together
        // only one of them sends open_login. The lock is let go before the network calls, so the
        // other thread is not held up by them.
        loginOpened_ = true;
      }
      try {
        auto signUp = connect(uri_);
        run(signUp.get(), "SELECT mirvok_api.open_login($1, $2)", {who.uid, who.secret}, false);
      } catch (const DocumentDatabaseError& refusal) {
        std::lock_guard lock(loginMutex_);
        // Only a refused secret is kept for later calls, since asking again would bring the same
        // answer. Other failures, such as an unreachable server or a reached quota, are passed on
        // without being stored.
        if (refusal.errorCode() == DocumentErrorCode::unauthenticated) loginRefusal_ = refusal;
        throw;
      }
      return connect(uri_, loginOf(who));
    }
  }

  // Runs a checked function as `who` (its uid and secret first): on the user's own login, or
  // the sign-up login for no user. The connection's lock is held.
  Result call(const std::optional<Caller>& who, const char* sql, Params params) {
    // Calls of one user in a row reuse the connection. When the user signs out or another signs
    // in, it is replaced, because the server ties the uid it is given to the login of the session.
    const Param uid = who ? Param(who->uid) : std::nullopt;
    // `conn_` is tested as well as the uid: after construction both the stored and the wanted uid
    // may be empty while no connection exists yet.
    if (!conn_ || connUid_ != uid) {
      conn_.reset();
      conn_ = who ? userConnection(*who) : connect(uri_);
      // Recorded only after the connect succeeded. If that throws, `conn_` is left empty and the
      // next call tries again.
      connUid_ = uid;
    }
    // The uid and the secret take $1 and $2, so the caller's own parameters start at $3 in every
    // statement passed here. Without a user both are NULL, which mirvok.caller accepts from the
    // sign-up login alone.
    params.insert(params.begin(), {uid, who ? Param(who->secret) : std::nullopt});
    return exec(sql, params);
  }

  static Connection listening(Connection conn) {
    // LISTEN takes no bound parameter, so the constant is put into the text. It lasts as long as
    // the session, which is why each new connection has to come through here before it is waited
    // on. On failure the connection is closed with the exception.
    Result r(PQexec(conn.get(), (std::string("LISTEN ") + kChannel).c_str()));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
      throw DocumentDatabaseError(
          DocumentErrorCode::unavailable,
          std::string("document server: listen: ") + PQerrorMessage(conn.get()));
    return conn;
  }

  // Gathers notices and hands them on at most every kNoticeGap. A notice names only the
  // collection (or "*"); what listeners then read goes through the checks.
  void listen(Connection conn, std::optional<std::string> uid,
              const std::function<void(const std::string&)>& handler) {
    // Collections waiting to be handed on. Being a set, it folds repeats: a hundred writes to one
    // collection within the gap lead to a single call of the handler.
    std::set<std::string> due;
    // Set one gap into the past, so the first notice after the start is handed on without delay.
    auto handedOn = Clock::now() - kNoticeGap;
    auto tried = Clock::now();
    while (!stop_) {
      if (!owner_) {
        // The user is asked for in each round, which is how a sign-in or sign-out is noticed
        // without any signal. No lock is held while the source is asked.
        const auto who = credentials();
        const Param now = who ? Param(who->uid) : std::nullopt;
        // The old connection belongs to the previous user's login and is dropped even if nobody is
        // signed in now. Moving `tried` back by a full retry interval lets the block below connect
        // in this same round.
        if (now != uid) {
          conn.reset();
          uid = now;
          tried = Clock::now() - kListenRetry;
        }
        if (!conn && who && Clock::now() - tried >= kListenRetry) {
          // Taken before the attempt, so a server that refuses quickly is still not asked more
          // than once per kListenRetry.
          tried = Clock::now();
          try {
            conn = listening(userConnection(*who));
            // PostgreSQL does not keep notices for sessions that were not listening, so "*" stands
            // for whatever changed while there was no connection.
            due.insert("*");
          } catch (const DocumentDatabaseError& e) {
            pgLog().error(std::string("change notices wait: ") + e.what());
          }
        }
      }
      // With something waiting, the pause is what is left of the gap: 200 ms after the last
      // hand-over that is 50 ms. With nothing waiting it would be 250 ms, but the cap of 100 ms
      // applies, so the stop flag and the signed-in user are looked at often.
      const auto wait =
          due.empty() ? kNoticeGap
                      : std::max(Clock::duration::zero(), handedOn + kNoticeGap - Clock::now());
      const int waitMs = static_cast<int>(std::min<long long>(
          100, std::chrono::duration_cast<std::chrono::milliseconds>(wait).count()));
      if (!conn) {
        // With no descriptors poll is just a pause, which keeps the loop from spinning while
        // nobody is signed in or the server is away.
        poll(nullptr, 0, waitMs);
      } else {
        pollfd fd{PQsocket(conn.get()), POLLIN, 0};
        // A negative return, as after a signal, starts a new round, which checks the stop flag
        // again before waiting.
        if (poll(&fd, 1, waitMs) < 0) continue;
        // PQnotifies only hands out what has already been read from the socket, so this call has
        // to come first. Zero means the connection is broken.
        if (!PQconsumeInput(conn.get())) {
          pgLog().error(std::string("change notices stopped: ") + PQerrorMessage(conn.get()));
          // The owner's listening ends here for good. An app drops the connection instead and,
          // with `tried` set to now, makes the next attempt after kListenRetry.
          if (owner_) return;
          conn.reset();
          tried = Clock::now();
        }
        // Several notices can arrive in one read, so they are taken until none is left. Each is
        // allocated by libpq and must be freed; the payload is copied into the set before that.
        // The test of `conn` covers the reset just above.
        while (PGnotify* n = conn ? PQnotifies(conn.get()) : nullptr) {
          due.insert(n->extra);
          PQfreemem(n);
        }
      }
      // What is waiting stays in `due` until the gap has passed, so notices are delayed and merged
      // but not dropped here.
      if (due.empty() || Clock::now() - handedOn < kNoticeGap) continue;
      // Sixteen places are still named one by one, while seventeen become a single "*". One "*"
      // among them already asks for everything, so the other names would add nothing.
      if (due.size() > kNoticePlaces || due.count("*")) due = {"*"};
      // Runs on the listener thread with no lock held, so the handler may read through this
      // backend. An exception that is not caught by the handler would end the process, as it
      // leaves the thread's function.
      for (const auto& collection : due) handler(collection);
      due.clear();
      // Taken after the handlers have returned, so the gap counts from the end of their work and
      // slow handlers are not called back to back.
      handedOn = Clock::now();
    }
  }

  void requireOwner() const {
    if (!owner_)
      throw DocumentDatabaseError(DocumentErrorCode::internal,
                                  "document server: an app's connection writes through the "
                                  "checked functions only");
  }

  static std::optional<std::string> optionalText(const Result& r) {
    // The NULL test is needed because PQgetvalue gives an empty string for NULL, which could not
    // be told from stored empty text.
    if (PQntuples(r.get()) == 0 || PQgetisnull(r.get(), 0, 0)) return std::nullopt;
    return std::string(PQgetvalue(r.get(), 0, 0));
  }

  // Expects `mutex_` to be held. It takes no lock itself, so that Tx can use it inside a
  // transaction.
  std::optional<std::string> readLocked(const std::string& path) {
    return optionalText(exec("SELECT data::text FROM mirvok.documents WHERE path = $1", {path}));
  }

  std::optional<std::string> readTreeLocked() {
    return optionalText(exec("SELECT tree::text FROM mirvok.realtime WHERE name = 'root'", {}));
  }

  // Expects `mutex_` to be held and `conn_` to be open; the constructor is the exception, as no
  // other thread knows the object yet. A lost connection is reset by run(), so `conn_` stays
  // usable for the next statement.
  Result exec(const char* sql, const Params& params) { return run(conn_.get(), sql, params); }

  std::string uri_;
  bool owner_;
  CallerSource caller_;
  // Guards `conn_` and `connUid_` and, for the owner, keeps a transaction's statements together on
  // the shared connection. It is not recursive.
  std::mutex mutex_;
  Connection conn_;  // the owner's; an app's for connUid_ (none: the sign-up login)
  Param connUid_;
  std::string signUpUser_;       // the connection string's login
  bool checkedNotices_ = false;  // the owner's notices go through the served database's checks
  // Guards the two fields below. It is separate from `mutex_` because the listener reaches
  // userConnection without that lock and must not wait for a long statement.
  std::mutex loginMutex_;
  bool loginOpened_ = false;  // open_login was asked for
  std::optional<DocumentDatabaseError> loginRefusal_;
  // Atomic because the destructor sets it while the listener reads it without a lock.
  std::atomic<bool> stop_{false};
  // Being joinable doubles as the sign that a handler has been set.
  std::thread listener_;
};

}  // namespace

// The constructor connects at once, so an unreachable server, or for an app a database that was
// not set up, shows as an exception here and not at the first read.
std::unique_ptr<DocumentBackend> makePostgresDocumentBackend(const std::string& connection,
                                                             bool owner) {
  return std::make_unique<PostgresDocumentBackend>(connection, owner);
}

namespace {

// The quotas the set-up states in mirvok.quotas; a value changed there later is kept.
struct Quota {
  // The key that mirvok.quota looks up, so it must match the names written in kFunctions. An
  // unknown name yields NULL there, and a comparison with NULL refuses nothing.
  const char* name;
  long long value;
  const char* meaning;
};
// These values are only starting points for the server's table; 64ll << 20 is 67,108,864 bytes.
// connectionsPerUser takes effect when a login is made or put back, and signUpConnections when the
// set-up runs, so changing either row does not alter existing logins by itself.
constexpr Quota kQuotas[] = {
    {"signUpsPerAddressPerMinute", 10,
     "new users (and logins made again) from one client address in one minute"},
    {"documentsPerUserPerCollection", 10000, "documents one user may make in one collection"},
    {"bytesPerUserPerCollection", 64ll << 20,
     "bytes of the documents one user made in one collection"},
    {"connectionsPerUser", 6, "connections of one user's own login at once"},
    {"signUpConnections", 20, "connections of the shared sign-up login at once"},
};

// What PUBLIC may no longer run in the database: large objects and messages into the
// write-ahead log (storage outside every rule), advisory locks (levers on other sessions'
// writes and on the set-up) and the views of other sessions and their locks.
constexpr const char* kServerLevers = R"sql(
DO $$
DECLARE
  f regprocedure;
BEGIN
  FOR f IN SELECT p.oid::regprocedure FROM pg_proc p
           WHERE p.pronamespace = 'pg_catalog'::regnamespace
             AND p.proname ~ ('^(lo_.*|loread|lowrite|pg_advisory_.*|pg_try_advisory_.*'
                              '|pg_stat_get_activity|pg_stat_get_backend_.*|pg_lock_status'
                              '|pg_blocking_pids|pg_safe_snapshot_blocking_pids'
                              '|pg_logical_emit_message)$') LOOP
    EXECUTE format('REVOKE EXECUTE ON FUNCTION %s FROM PUBLIC', f);
  END LOOP;
  REVOKE SELECT ON pg_catalog.pg_stat_activity, pg_catalog.pg_locks FROM PUBLIC;
END $$;
)sql";

std::string quotedIdentifier(PGconn* c, const std::string& name) {
  // Names of roles cannot be bound as parameters, so they are quoted for use in the text: my-app
  // becomes "my-app" with the double quotes included. libpq allocates the result, and it has to be
  // freed with PQfreemem.
  std::unique_ptr<char, decltype(&PQfreemem)> quoted(
      PQescapeIdentifier(c, name.c_str(), name.size()), &PQfreemem);
  if (!quoted)
    throw DocumentDatabaseError(DocumentErrorCode::invalidArgument,
                                std::string("document server set-up: ") + PQerrorMessage(c));
  return quoted.get();
}

[[noreturn]] void setUpRefused(const std::string& why) {
  throw DocumentDatabaseError(DocumentErrorCode::invalidArgument, "document server set-up: " + why);
}

}  // namespace

// Checks the roles first, then does all its work in one transaction, so either the complete set-up
// takes effect or nothing does. It can be run again: tables and users stay, functions, rules and
// grants are renewed. Running apps see the previous rules until the commit.
void setUpDocumentServer(const std::string& superuserConnection, const AccessRules& rules,
                         const std::string& signUpRole) {
  auto conn = connect(superuserConnection);
  PGconn* c = conn.get();
  // Returns one row: whether the connected role is a superuser, then the database owner's name and
  // whether that is one.
  const auto who = run(c,
                       "SELECT r.rolsuper, o.rolname, o.rolsuper FROM pg_roles r, pg_database d "
                       "JOIN pg_roles o ON o.oid = d.datdba "
                       "WHERE r.rolname = current_user AND d.datname = current_database()",
                       {});
  if (std::string(PQgetvalue(who.get(), 0, 0)) != "t")
    setUpRefused("run it as a superuser (it takes functions away from PUBLIC)");
  const std::string ownerName = PQgetvalue(who.get(), 0, 1);
  // The checked functions are SECURITY DEFINER and run with the rights of their owner, who is this
  // role. A superuser here would give that power to code that any app can call.
  if (std::string(PQgetvalue(who.get(), 0, 2)) == "t")
    setUpRefused("the database's owner \"" + ownerName +
                 "\" must not be a superuser (make the database with createdb -O ROLE)");
  // Users' logins are <role>_<28-letter uid>, within PostgreSQL's 63 bytes.
  if (signUpRole.size() + 29 > 63) setUpRefused("the apps' role's name is too long");
  // Both are refused because grants would not hold them: a superuser passes every permission
  // check, and the owner has full rights on its own tables.
  const auto role = run(c, "SELECT rolsuper FROM pg_roles WHERE rolname = $1", {signUpRole});
  if (PQntuples(role.get()) == 0) setUpRefused("no role \"" + signUpRole + "\"");
  if (std::string(PQgetvalue(role.get(), 0, 0)) == "t" || signUpRole == ownerName)
    setUpRefused("the apps' role \"" + signUpRole +
                 "\" must be neither a superuser nor the database's owner");
  const std::string usersName = signUpRole + "_users";
  const std::string app = quotedIdentifier(c, signUpRole);
  const std::string users = quotedIdentifier(c, usersName);
  const std::string owner = quotedIdentifier(c, ownerName);
  // The limits are written into the SQL text from the same constants that the C++ code has, so
  // changing a constant reaches the server only when the set-up is run again. The replacement is
  // textual, and other braces in the script, as in '{}', are left alone.
  std::string functions = replaced(kFunctions, "{bytes}", std::to_string(kMaxDocumentBytes));
  functions = replaced(functions, "{depth}", std::to_string(kMaxDocumentDepth));
  fnd::Json quotas = fnd::Json::array();
  for (const auto& q : kQuotas)
    quotas.push_back({{"name", q.name}, {"value", q.value}, {"meaning", q.meaning}});
  // The order of steps counts. Roles and server functions need the superuser, the tables must
  // exist before the functions that use them, and the grants come last because they name objects
  // made before.
  underSchemaLock(c, [&] {
    // As the superuser: the users' group, the owner's right to make their logins, and what
    // PUBLIC may no longer run.
    if (PQntuples(run(c, "SELECT 1 FROM pg_roles WHERE rolname = $1", {usersName}).get()) == 0)
      runScript(c, "CREATE ROLE " + users + " NOLOGIN");
    // make_login runs as the owner and creates roles, hence CREATEROLE. The group only carries
    // rights for its members and cannot log in itself.
    runScript(c, "ALTER ROLE " + owner + " CREATEROLE; ALTER ROLE " + users +
                     " NOLOGIN NOCREATEDB NOCREATEROLE");
    runScript(c, kServerLevers);
    // The script above took this from PUBLIC and so from the owner too, who needs it for the
    // schema lock and in transact and updateTree. The bigint form is enough, since the integer
    // from hashtext is widened to it.
    runScript(c, "GRANT EXECUTE ON FUNCTION pg_catalog.pg_advisory_xact_lock(bigint) TO " + owner);
    // The rest belongs to the owner, whose checked functions run as it.
    runScript(c, "SET LOCAL ROLE " + owner);
    runScript(c, kTables);
    // CREATE OR REPLACE only replaces a function with the same argument types. Without this drop,
    // a form taking jsonb would stay beside the text one as an overload of its own.
    runScript(c,
              "DROP FUNCTION IF EXISTS mirvok_api.write_document(text, text, text, jsonb, text)");
    runScript(c, functions);
    // The rules are replaced as a whole, so one that is gone from `rules` does not live on in the
    // table.
    run(c, "DELETE FROM mirvok.rules", {});
    // The parameter is an object with one array of rules per section. WITH ORDINALITY numbers each
    // array from 1, so a section's second rule gets position 2. mirvok.allows reads in this order
    // and lets the first matching pattern decide, which makes the order part of the rules'
    // meaning.
    run(c,
        "INSERT INTO mirvok.rules (section, position, pattern, rest, operations) "
        "SELECT s.key, r.position, ARRAY(SELECT jsonb_array_elements_text(r.rule -> 'pattern')), "
        "(r.rule ->> 'rest')::boolean, r.rule -> 'operations' "
        "FROM jsonb_each($1::jsonb) s, jsonb_array_elements(s.value) WITH ORDINALITY "
        "AS r(rule, position)",
        {fnd::serializeJSON(rules.serverForm())});
    // For a quota already in the table only the description is refreshed. A new number in kQuotas
    // therefore reaches just those databases that have no row for it yet.
    run(c,
        "INSERT INTO mirvok.quotas (name, value, meaning) "
        "SELECT q ->> 'name', (q ->> 'value')::bigint, q ->> 'meaning' "
        "FROM jsonb_array_elements($1::jsonb) q "
        "ON CONFLICT (name) DO UPDATE SET meaning = excluded.meaning",
        {fnd::serializeJSON(quotas)});
    // mirvok.role_of reads these names when it checks a caller or makes a login. Running the
    // set-up with another role replaces them, and the logins of existing users, named after the
    // former role, then no longer match.
    run(c,
        "INSERT INTO mirvok.roles (kind, name) VALUES ('signUp', $1), ('users', $2) "
        "ON CONFLICT (kind) DO UPDATE SET name = excluded.name",
        {signUpRole, usersName});
    // Read back from the table, not taken from kQuotas, so a value changed there is applied by the
    // next run.
    const auto limit = run(c, "SELECT mirvok.quota('signUpConnections')", {});
    runScript(c, "ALTER ROLE " + app + " CONNECTION LIMIT " +
                     std::to_string(std::stoll(PQgetvalue(limit.get(), 0, 0))));
    // Apps own nothing and reach the tables only through the checked functions: the sign-up
    // login signs up and reads what anyone may; a user's login runs the checked functions.
    const std::string both = app + ", " + users;
    // Kept in this order, so each run first clears what earlier ones gave and then grants exactly
    // this list. The revoke on functions is needed every time, because PostgreSQL lets PUBLIC
    // execute a newly created function. The sign-up login gets no write function, so nothing can
    // be written without a user's own login, even where a rule says 'anyone'.
    const std::vector<std::string> grants = {
        "REVOKE ALL ON SCHEMA mirvok FROM PUBLIC, " + both,
        "REVOKE ALL ON ALL TABLES IN SCHEMA mirvok FROM PUBLIC, " + both,
        "REVOKE ALL ON ALL SEQUENCES IN SCHEMA mirvok FROM PUBLIC, " + both,
        "REVOKE ALL ON ALL FUNCTIONS IN SCHEMA mirvok, mirvok_api FROM PUBLIC, " + both,
        "REVOKE ALL ON SCHEMA mirvok_api FROM PUBLIC",
        "REVOKE CREATE ON SCHEMA public FROM PUBLIC, " + both,
        "GRANT USAGE ON SCHEMA mirvok_api TO " + both,
        "GRANT EXECUTE ON FUNCTION mirvok_api.sign_up(), mirvok_api.open_login(text, text) TO " +
            app,
        "GRANT EXECUTE ON FUNCTION mirvok_api.get_document(text, text, text), "
        "mirvok_api.list_documents(text, text, text), mirvok_api.read_tree(text, text, text[]) "
        "TO " + both,
        "GRANT EXECUTE ON FUNCTION mirvok_api.write_document(text, text, text, text, text), "
        "mirvok_api.write_tree(text, text, text[], jsonb) TO " + users,
    };
    for (const auto& grant : grants) runScript(c, grant);
    // GRANT needs the database's name as an identifier, so the server builds the statement itself
    // from current_database(). The role names stand inside a quoted string there and their single
    // quotes are doubled: "o'neil" becomes "o''neil". PUBLIC loses its default right to connect,
    // and only the two roles get it back.
    runScript(c, "DO $$ BEGIN EXECUTE format('REVOKE ALL ON DATABASE %I FROM PUBLIC, " +
                     replaced(both, "'", "''") +
                     "', current_database()); EXECUTE format('GRANT CONNECT ON DATABASE %I TO " +
                     replaced(both, "'", "''") + "', current_database()); END $$");
  });
}

}  // namespace svc
