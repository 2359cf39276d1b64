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

