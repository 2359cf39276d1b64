-- What the checked functions run on: the server's own tables (users, rules, quotas, usage,
-- sign-ups) and the checks of identity, rules, limits and quotas. Errors carry the SQLSTATE the
-- client turns into the database's codes. {bytes} and {depth} are the document limits.
CREATE SCHEMA IF NOT EXISTS mirvok_api;
CREATE TABLE IF NOT EXISTS mirvok.users (uid text PRIMARY KEY, secret_hash bytea NOT NULL,
                                         created timestamptz NOT NULL DEFAULT now());
CREATE TABLE IF NOT EXISTS mirvok.rules (section text NOT NULL, position int NOT NULL,
                                         pattern text[] NOT NULL, rest boolean NOT NULL,
                                         operations jsonb NOT NULL,
                                         PRIMARY KEY (section, position));
-- The roles the set-up made: 'service' (the document service's, which alone calls the checked
-- functions).
CREATE TABLE IF NOT EXISTS mirvok.roles (kind text PRIMARY KEY, name text NOT NULL);
CREATE TABLE IF NOT EXISTS mirvok.quotas (name text PRIMARY KEY, value bigint NOT NULL,
                                          meaning text NOT NULL);
-- What each user's documents take, per collection (its id: the last segment of the parent
-- path, so documents under parents of every name share one bucket) and in all ('');
-- charged to the user who made a document.
CREATE TABLE IF NOT EXISTS mirvok.usage (uid text NOT NULL, collection text NOT NULL,
                                         documents bigint NOT NULL, bytes bigint NOT NULL,
                                         PRIMARY KEY (uid, collection));
-- Sign-ups per address and minute (UTC), counted by each server session in a row of its own.
CREATE TABLE IF NOT EXISTS mirvok.sign_ups (address text NOT NULL, minute timestamptz NOT NULL,
                                            count int NOT NULL, session int NOT NULL DEFAULT 0,
                                            PRIMARY KEY (address, minute, session));
-- Bytes each user wrote per minute (UTC), rewrites included.
CREATE TABLE IF NOT EXISTS mirvok.written (uid text NOT NULL, minute timestamptz NOT NULL,
                                           bytes bigint NOT NULL, PRIMARY KEY (uid, minute));
DO $$ BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_attribute WHERE attrelid = 'mirvok.documents'::regclass
                 AND attname = 'writer' AND NOT attisdropped) THEN
    ALTER TABLE mirvok.documents ADD COLUMN writer text;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_attribute WHERE attrelid = 'mirvok.sign_ups'::regclass
                 AND attname = 'session' AND NOT attisdropped) THEN
    ALTER TABLE mirvok.sign_ups ADD COLUMN session int NOT NULL DEFAULT 0;
    ALTER TABLE mirvok.sign_ups DROP CONSTRAINT sign_ups_pkey;
    ALTER TABLE mirvok.sign_ups ADD PRIMARY KEY (address, minute, session);
  END IF;
  -- Usage kept per whole parent path joins its collection's, and users get their totals.
  IF EXISTS (SELECT 1 FROM mirvok.usage WHERE collection LIKE '%/%') THEN
    WITH old AS (DELETE FROM mirvok.usage WHERE collection LIKE '%/%'
                 RETURNING uid, substring(collection FROM '[^/]*$') AS collection, documents,
                           bytes)
    INSERT INTO mirvok.usage AS u (uid, collection, documents, bytes)
      SELECT uid, collection, sum(documents), sum(bytes) FROM old GROUP BY uid, collection
      ON CONFLICT (uid, collection) DO UPDATE
        SET documents = u.documents + excluded.documents, bytes = u.bytes + excluded.bytes;
  END IF;
  INSERT INTO mirvok.usage (uid, collection, documents, bytes)
    SELECT uid, '', sum(documents), sum(bytes) FROM mirvok.usage GROUP BY uid
    HAVING NOT bool_or(collection = '');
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

-- The caller's uid: none for no uid (what anyone may do), else the uid whose secret's hash
-- matches.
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

-- Counts a sign-up against the client's address (as the service saw it) for this minute of
-- UTC. Each server session counts in a row of its own and the minute's count is their sum, so
-- a transaction left open holds no row another sign-up waits for.
CREATE OR REPLACE FUNCTION mirvok.count_sign_up(p_address text) RETURNS void
LANGUAGE plpgsql VOLATILE
{settings} AS $f$
DECLARE
  caller_address text := coalesce(p_address, 'unknown');
  this_minute timestamptz := date_trunc('minute', now(), 'UTC');
  seen bigint;
BEGIN
  -- Old counts go, but none another session holds (an open transaction would stall every
  -- sign-up behind it).
  DELETE FROM sign_ups WHERE ctid IN (SELECT ctid FROM sign_ups
                                      WHERE minute < this_minute - interval '1 day'
                                      FOR UPDATE SKIP LOCKED);
  INSERT INTO sign_ups AS s (address, minute, count, session)
    VALUES (caller_address, this_minute, 1, pg_backend_pid())
    ON CONFLICT (address, minute, session) DO UPDATE SET count = s.count + 1;
  SELECT sum(count) INTO seen FROM sign_ups
    WHERE address = caller_address AND minute = this_minute;
  IF seen > quota('signUpsPerAddressPerMinute') THEN
    RAISE EXCEPTION 'sign-up refused: more than % sign-ups from one address this minute',
      quota('signUpsPerAddressPerMinute') USING ERRCODE = '53400';
  END IF;
  SELECT sum(count) INTO seen FROM sign_ups
    WHERE address = caller_address AND minute >= date_trunc('day', now(), 'UTC');
  IF seen > quota('signUpsPerAddressPerDay') THEN
    RAISE EXCEPTION 'sign-up refused: more than % sign-ups from one address today (UTC)',
      quota('signUpsPerAddressPerDay') USING ERRCODE = '53400';
  END IF;
END $f$;

-- Counts `p_bytes` written by `p_uid` against its budget for this minute of UTC, and refuses
-- every growing write once the database has reached its size quota (measured at most every
-- 5 s in each session).
CREATE OR REPLACE FUNCTION mirvok.charge_written(p_uid text, p_bytes bigint) RETURNS void
LANGUAGE plpgsql VOLATILE
{settings} AS $f$
DECLARE
  this_minute timestamptz := date_trunc('minute', now(), 'UTC');
  measured text := current_setting('mirvok.database_size', true);
  size bigint;
  spent bigint;
BEGIN
  IF coalesce(measured, '') = ''
     OR split_part(measured, ' ', 2)::double precision < extract(epoch FROM clock_timestamp()) - 5
  THEN
    size := pg_database_size(current_database());
    PERFORM set_config('mirvok.database_size',
                       size || ' ' || extract(epoch FROM clock_timestamp()), false);
  ELSE
    size := split_part(measured, ' ', 1)::bigint;
  END IF;
  IF size >= quota('databaseBytes') THEN
    RAISE EXCEPTION 'quota: the database is full (% bytes of %); only removals are taken', size,
      quota('databaseBytes') USING ERRCODE = '53400';
  END IF;
  IF p_uid IS NULL THEN RETURN; END IF;
  DELETE FROM written WHERE uid = p_uid AND minute < this_minute;
  INSERT INTO written AS w (uid, minute, bytes) VALUES (p_uid, this_minute, p_bytes)
    ON CONFLICT (uid, minute) DO UPDATE SET bytes = w.bytes + p_bytes
    RETURNING w.bytes INTO spent;
  IF spent > quota('bytesWrittenPerUserPerMinute') THEN
    RAISE EXCEPTION 'quota: more than % bytes written by one user this minute',
      quota('bytesWrittenPerUserPerMinute') USING ERRCODE = '53400';
  END IF;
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

-- Where a change of the document at `p_path` is announced: its path where any signed-in user
-- may read it, else its collection where any signed-in user may list that, else "*".
CREATE OR REPLACE FUNCTION mirvok.change_place(p_path text) RETURNS text
LANGUAGE plpgsql VOLATILE SET search_path = mirvok, pg_catalog, pg_temp AS $f$
DECLARE
  segments text[] := string_to_array(p_path, '/');
  parent text[] := segments[1:coalesce(array_length(segments, 1), 1) - 1];
BEGIN
  RETURN CASE WHEN allows('documents', 'get', segments, E'\x01', NULL, NULL) THEN p_path
              WHEN allows('documents', 'list', parent, E'\x01', NULL, NULL)
                THEN array_to_string(parent, '/')
              ELSE '*' END;
END $f$;

-- The notice of a change of the document at `p_path`.
CREATE OR REPLACE FUNCTION mirvok.notify_change(p_path text) RETURNS void
LANGUAGE plpgsql VOLATILE SET search_path = mirvok, pg_catalog, pg_temp AS $f$
BEGIN
  PERFORM notify(change_place(p_path));
END $f$;

-- Charges a change of `p_documents` documents and `p_bytes` bytes of a document under
-- `p_parent` to the user who made it, in its collection and in the user's total; growth past a
-- quota is refused. The buckets are taken in one order, so writers never wait on each other in
-- a circle.
CREATE OR REPLACE FUNCTION mirvok.charge(p_uid text, p_parent text, p_documents bigint,
                                        p_bytes bigint) RETURNS void
LANGUAGE plpgsql VOLATILE
{settings} AS $f$
DECLARE
  bucket text;
  documents_quota text;
  bytes_quota text;
  held bigint;
  taken bigint;
BEGIN
  IF p_uid IS NULL OR (p_documents = 0 AND p_bytes = 0) THEN RETURN; END IF;
  FOR bucket, documents_quota, bytes_quota IN
    VALUES (substring(p_parent FROM '[^/]*$'), 'documentsPerUserPerCollection',
            'bytesPerUserPerCollection'),
           ('', 'documentsPerUser', 'bytesPerUser') LOOP
    INSERT INTO usage AS u (uid, collection, documents, bytes)
      VALUES (p_uid, bucket, greatest(p_documents, 0), greatest(p_bytes, 0))
      ON CONFLICT (uid, collection) DO UPDATE
        SET documents = greatest(u.documents + p_documents, 0),
            bytes = greatest(u.bytes + p_bytes, 0)
      RETURNING u.documents, u.bytes INTO held, taken;
    IF p_documents > 0 AND held > quota(documents_quota) THEN
      RAISE EXCEPTION 'quota: more than % documents of one user%', quota(documents_quota),
        CASE WHEN bucket = '' THEN '' ELSE format(' in "%s"', bucket) END USING ERRCODE = '53400';
    END IF;
    IF p_bytes > 0 AND taken > quota(bytes_quota) THEN
      RAISE EXCEPTION 'quota: more than % bytes of one user''s documents%', quota(bytes_quota),
        CASE WHEN bucket = '' THEN '' ELSE format(' in "%s"', bucket) END USING ERRCODE = '53400';
    END IF;
  END LOOP;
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

-- Whether a value is a map ({"map": {…}} and nothing else); false for every other value.
-- This and value_kind are plain expressions without settings of their own, so the walks
-- below take them in line; they are called only from functions that pin the search path.
CREATE OR REPLACE FUNCTION mirvok.is_map(p_value jsonb) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE WHEN jsonb_typeof(p_value) = 'object'
              THEN jsonb_typeof(p_value -> 'map') = 'object' AND p_value - 'map' = '{}'
              ELSE false END
$f$;

-- How the limits see a value: 'map', 'array', 'object' (any other JSON object, nested like a
-- map) or 'leaf': scalars, the typed values {"int": text}, {"double": number or text},
-- {"ts": [number, number]} and the delete marker.
CREATE OR REPLACE FUNCTION mirvok.value_kind(p_value jsonb) RETURNS text
LANGUAGE sql IMMUTABLE AS $f$
  SELECT CASE jsonb_typeof(p_value)
    WHEN 'array' THEN 'array'
    WHEN 'object' THEN CASE
      WHEN jsonb_typeof(p_value -> 'map') = 'object' AND p_value - 'map' = '{}' THEN 'map'
      WHEN p_value - 'int' = '{}' AND jsonb_typeof(p_value -> 'int') = 'string' THEN 'leaf'
      WHEN p_value - 'double' = '{}' AND jsonb_typeof(p_value -> 'double') IN ('number', 'string')
        THEN 'leaf'
      WHEN p_value - 'ts' = '{}' AND jsonb_typeof(p_value -> 'ts') = 'array'
           AND jsonb_array_length(p_value -> 'ts') = 2
           AND jsonb_typeof(p_value -> 'ts' -> 0) = 'number'
           AND jsonb_typeof(p_value -> 'ts' -> 1) = 'number' THEN 'leaf'
      WHEN p_value = '{"delete": true}' THEN 'leaf'
      ELSE 'object' END
    ELSE 'leaf' END
$f$;

-- What a client may write: at most {bytes} bytes of compact text (jsonb's text adds a space
-- after every ":" and ","), maps, arrays and other objects nested at most {depth} deep as the
-- client counts (a field's own map or array is the first level), and no delete marker left.
-- One walk, which goes no deeper than the limit, finds all three; it returns the compact size.
-- (It was check_limits, which returned nothing.)
DROP FUNCTION IF EXISTS mirvok.check_limits(text, jsonb);
CREATE OR REPLACE FUNCTION mirvok.checked_size(p_path text, p_data jsonb) RETURNS bigint
LANGUAGE plpgsql IMMUTABLE SET search_path = mirvok, pg_catalog, pg_temp AS $f$
DECLARE
  level_values jsonb[] := ARRAY(SELECT e.value FROM jsonb_each(p_data) e);
  level int := 0;
  deepest int := 0;
  markers bigint := 0;
  spaces bigint := 0;
  level_markers bigint;
  level_spaces bigint;
  nested boolean;
BEGIN
  -- One level at a time, holding only that level's values (no more than the document), so the
  -- walk stays within its memory whatever the document's shape.
  WHILE coalesce(cardinality(level_values), 0) > 0 LOOP
    SELECT count(*) FILTER (WHERE value = '{"delete": true}'),
           sum(CASE kind
               WHEN 'map'
                 THEN 1 + greatest(2 * (SELECT count(*) FROM jsonb_object_keys(value -> 'map')) - 1,
                                   0)
               WHEN 'object'
                 THEN greatest(2 * (SELECT count(*) FROM jsonb_object_keys(value)) - 1, 0)
               WHEN 'array' THEN greatest(jsonb_array_length(value) - 1, 0)
               ELSE CASE WHEN jsonb_typeof(value) <> 'object' THEN 0
                         WHEN value ? 'ts' THEN 2 ELSE 1 END END),
           bool_or(kind <> 'leaf')
      INTO level_markers, level_spaces, nested
      FROM (SELECT v AS value, value_kind(v) AS kind FROM unnest(level_values) v) x;
    markers := markers + level_markers;
    spaces := spaces + coalesce(level_spaces, 0);
    deepest := greatest(deepest, level + CASE WHEN nested THEN 1 ELSE 0 END);
    EXIT WHEN level >= {depth} OR NOT nested;
    level_values := ARRAY(
      SELECT child.value FROM unnest(level_values) v CROSS JOIN LATERAL (
        SELECT m.value FROM jsonb_each(CASE value_kind(v) WHEN 'map' THEN v -> 'map'
                                                          WHEN 'object' THEN v
                                                          ELSE '{}' END) m
        UNION ALL
        SELECT a.value FROM jsonb_array_elements(CASE value_kind(v) WHEN 'array' THEN v
                                                                    ELSE '[]' END) a) child);
    level := level + 1;
  END LOOP;
  IF deepest > {depth} THEN
    RAISE EXCEPTION 'document "%" is nested deeper than {depth} levels', p_path
      USING ERRCODE = '22023';
  END IF;
  IF markers > 0 THEN
    RAISE EXCEPTION 'document "%" holds a delete marker outside a merge', p_path
      USING ERRCODE = '22023';
  END IF;
  spaces := coalesce(spaces, 0) +
            greatest(2 * (SELECT count(*) FROM jsonb_object_keys(p_data)) - 1, 0);
  IF octet_length(p_data::text) - spaces > {bytes} THEN
    RAISE EXCEPTION 'document "%" is larger than the limit of {bytes} bytes', p_path
      USING ERRCODE = '22023';
  END IF;
  RETURN octet_length(p_data::text) - spaces;
END $f$;

-- The least compact size a merge of `p_update` into a stored document of `p_base` (compact
-- size `p_base_bytes`) can have, found from the update's fields alone: each field it names
-- leaves the stored one's text at most, each value it writes (a map aside) adds at least two
-- thirds of its text (jsonb's text spends at most one space per two compact characters).
CREATE OR REPLACE FUNCTION mirvok.merged_size_at_least(p_base jsonb, p_base_bytes bigint,
                                                      p_update jsonb) RETURNS bigint
LANGUAGE plpgsql IMMUTABLE SET search_path = mirvok, pg_catalog, pg_temp AS $f$
BEGIN
  RETURN (SELECT p_base_bytes - 1 + coalesce(sum(
           CASE WHEN p_base ? u.key
                THEN -(octet_length(to_jsonb(u.key)::text) + 2 +
                       octet_length((p_base -> u.key)::text))
                ELSE 0 END +
           CASE WHEN u.value = '{"delete": true}' OR is_map(u.value) THEN 0
                WHEN jsonb_typeof(u.value) IN ('object', 'array')
                  THEN octet_length(to_jsonb(u.key)::text) + 2 +
                       (2 * octet_length(u.value::text)) / 3
                ELSE octet_length(to_jsonb(u.key)::text) + 2 + octet_length(u.value::text) END),
         0)
  FROM jsonb_each(p_update) u);
END $f$;

-- `p_update` laid over `p_base`: maps merge key by key (into nothing, a map is merged into an
-- empty one), a delete marker removes its field, other values replace. Each level is built
-- once, so a merge takes time in proportion to its fields.
CREATE OR REPLACE FUNCTION mirvok.merge_fields(p_base jsonb, p_update jsonb) RETURNS jsonb
LANGUAGE plpgsql IMMUTABLE SET search_path = mirvok, pg_catalog, pg_temp AS $f$
BEGIN
  RETURN (SELECT coalesce(jsonb_object_agg(f.key, f.value), '{}') FROM (
    SELECT b.key, b.value FROM jsonb_each(p_base) b WHERE NOT p_update ? b.key
    UNION ALL
    SELECT u.key, CASE WHEN is_map(u.value)
                       THEN jsonb_build_object('map', merge_fields(
                              CASE WHEN is_map(p_base -> u.key) THEN p_base -> u.key -> 'map'
                                   ELSE '{}' END,
                              u.value -> 'map'))
                       ELSE u.value END
    FROM jsonb_each(p_update) u WHERE u.value <> '{"delete": true}') f);
END $f$;

-- The fields a merge leaves at the top, maps unmerged: what the rules look at (a field's text).
-- In plpgsql, as a plain SQL function looks its arguments up far slower, key by key.
CREATE OR REPLACE FUNCTION mirvok.merged_top(p_base jsonb, p_update jsonb) RETURNS jsonb
LANGUAGE plpgsql IMMUTABLE SET search_path = mirvok, pg_catalog, pg_temp AS $f$
BEGIN
  RETURN (SELECT coalesce(jsonb_object_agg(f.key, f.value), '{}') FROM (
    SELECT b.key, b.value FROM jsonb_each(p_base) b WHERE NOT p_update ? b.key
    UNION ALL
    SELECT u.key, u.value FROM jsonb_each(p_update) u WHERE u.value <> '{"delete": true}') f);
END $f$;

-- Whether the rules let `p_uid` make a write of `p_mode` with `p_written` over `p_stored`
-- (`p_held`: a document is stored).
CREATE OR REPLACE FUNCTION mirvok.write_allowed(p_mode text, p_segments text[], p_uid text,
                                                p_stored jsonb, p_held boolean, p_written jsonb)
RETURNS boolean LANGUAGE sql STABLE SET search_path = mirvok, pg_catalog, pg_temp AS $f$
  SELECT allows('documents', CASE WHEN p_mode = 'remove' THEN 'remove'
                                  WHEN p_held THEN 'update' ELSE 'create' END,
                p_segments, p_uid, p_stored,
                CASE p_mode WHEN 'remove' THEN NULL
                            WHEN 'merge' THEN merged_top(coalesce(p_stored, '{}'), p_written)
                            ELSE p_written END)
$f$;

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

