-- The checked functions the document service calls (SECURITY DEFINER, run as the database's
-- owner).

-- A new user, counted against the client's address.
CREATE OR REPLACE FUNCTION mirvok_api.sign_up(p_address text, OUT new_uid text,
                                              OUT new_secret text)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
{settings} AS $f$
BEGIN
  PERFORM count_sign_up(p_address);
  LOOP
    new_uid := substr(translate(encode(random_bytes(), 'base64'), '+/=', ''), 1, 28);
    EXIT WHEN length(new_uid) = 28 AND NOT EXISTS (SELECT 1 FROM users WHERE uid = new_uid);
  END LOOP;
  new_secret := encode(random_bytes(), 'hex');
  INSERT INTO users (uid, secret_hash) VALUES (new_uid, secret_hash(new_secret));
END $f$;

-- Refuses an unknown uid or a wrong secret; nothing for no uid.
CREATE OR REPLACE FUNCTION mirvok_api.check_caller(p_uid text, p_secret text) RETURNS void
LANGUAGE plpgsql STABLE SECURITY DEFINER
{settings} AS $f$
BEGIN
  PERFORM caller(p_uid, p_secret);
END $f$;

CREATE OR REPLACE FUNCTION mirvok_api.get_document(p_uid text, p_secret text, p_path text)
RETURNS text LANGUAGE plpgsql STABLE SECURITY DEFINER
{settings} AS $f$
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

-- One page of a collection, in path order: the documents after the id `p_after` (none: from
-- the first), at most `p_limit` of them (at most 1,000) and at most 4 MiB of them by their
-- compact size, but always one; `more` tells whether documents are left after the page.
DROP FUNCTION IF EXISTS mirvok_api.list_documents(text, text, text);
CREATE OR REPLACE FUNCTION mirvok_api.list_documents(p_uid text, p_secret text,
                                                     p_collection text, p_after text,
                                                     p_limit int)
RETURNS TABLE (id text, data text, more boolean) LANGUAGE plpgsql STABLE SECURITY DEFINER
{settings} AS $f$
#variable_conflict use_column
DECLARE
  who text := caller(p_uid, p_secret);
  segments text[] := check_path(p_collection, false);
  wanted int := least(greatest(coalesce(p_limit, 1000), 1), 1000);
BEGIN
  IF NOT allows('documents', 'list', segments, who, NULL, NULL) THEN
    PERFORM refuse(format('list "%s"', p_collection));
  END IF;
  RETURN QUERY
    WITH page AS (
      SELECT d.path, coalesce(d.bytes, pg_column_size(d.data)) AS size FROM documents d
      WHERE d.collection = p_collection
        AND (p_after IS NULL OR d.path > p_collection || '/' || p_after)
      ORDER BY d.path LIMIT wanted + 1),
    measured AS (
      SELECT g.path, row_number() OVER w AS n, sum(g.size) OVER w AS upto,
             count(*) OVER () AS total
      FROM page g WINDOW w AS (ORDER BY g.path)),
    kept AS (
      SELECT m.path, m.total, count(*) OVER () AS taken FROM measured m
      WHERE m.n <= wanted AND (m.n = 1 OR m.upto <= 4194304))
    SELECT substr(k.path, length(p_collection) + 2), d.data::text, k.total > k.taken
    FROM kept k JOIN documents d ON d.path = k.path ORDER BY k.path;
END $f$;

-- p_mode: 'set', 'merge', 'create' (refused over a stored document) or 'remove'. The text is
-- measured before it is parsed, and the rules are asked on an unlocked read before any row is
-- locked, so a refused writer never holds or waits for another's row; writers of one path then
-- take turns on its row, where the rules are asked again. Returns the place of the change's
-- notice where the caller sends it (see the end), else null.
CREATE OR REPLACE FUNCTION mirvok_api.write_document(p_uid text, p_secret text, p_path text,
                                                     p_text text, p_mode text)
RETURNS text LANGUAGE plpgsql VOLATILE SECURITY DEFINER
{settings} AS $f$
DECLARE
  who text := caller(p_uid, p_secret);
  segments text[] := check_path(p_path, true);
  parent text := array_to_string(segments[1:array_length(segments, 1) - 1], '/');
  written jsonb;
  stored jsonb;
  stored_bytes bigint;
  size bigint;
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
  SELECT d.data, d.bytes INTO stored, stored_bytes FROM documents d WHERE d.path = p_path;
  held := FOUND;
  IF p_mode = 'create' AND held THEN
    RAISE EXCEPTION 'document "%" already exists', p_path USING ERRCODE = '23505';
  END IF;
  IF NOT write_allowed(p_mode, segments, who, stored, held, written) THEN
    PERFORM refuse(format('write "%s"', p_path));
  END IF;
  IF p_mode IN ('set', 'create') THEN size := checked_size(p_path, written); END IF;
  -- A merge that must pass the size bound is refused before it is computed.
  IF p_mode = 'merge' AND merged_size_at_least(coalesce(stored, '{}'), coalesce(stored_bytes, 0),
                                               written) > {bytes} THEN
    RAISE EXCEPTION 'document "%" would be larger than the limit of {bytes} bytes', p_path
      USING ERRCODE = '22023';
  END IF;
  LOOP
    SELECT d.data, d.writer INTO stored, maker FROM documents d WHERE d.path = p_path FOR UPDATE;
    held := FOUND;
    IF p_mode = 'create' AND held THEN
      RAISE EXCEPTION 'document "%" already exists', p_path USING ERRCODE = '23505';
    END IF;
    IF NOT write_allowed(p_mode, segments, who, stored, held, written) THEN
      PERFORM refuse(format('write "%s"', p_path));
    END IF;
    next := CASE p_mode WHEN 'remove' THEN NULL
                        WHEN 'merge' THEN merge_fields(coalesce(stored, '{}'), written)
                        ELSE written END;
    IF p_mode = 'merge' THEN size := checked_size(p_path, next); END IF;
    -- A rewrite that changes nothing is answered without writing.
    IF held AND next IS NOT DISTINCT FROM stored THEN RETURN NULL; END IF;
    IF next IS NOT NULL THEN PERFORM charge_written(who, size); END IF;
    IF held AND next IS NULL THEN
      DELETE FROM documents WHERE path = p_path;
      PERFORM charge(maker, parent, -1, -octet_length(stored::text));
      EXIT;
    ELSIF held THEN
      UPDATE documents SET data = next, bytes = size WHERE path = p_path;
      PERFORM charge(maker, parent, 0, octet_length(next::text) - octet_length(stored::text));
      EXIT;
    ELSIF next IS NULL THEN
      RETURN NULL;
    END IF;
    -- Nothing stored: the insert holds the path, unless another writer made it meanwhile.
    INSERT INTO documents (path, collection, data, writer, bytes)
      VALUES (p_path, parent, next, who, size) ON CONFLICT (path) DO NOTHING;
    IF FOUND THEN
      PERFORM charge(who, parent, 1, octet_length(next::text));
      EXIT;
    END IF;
  END LOOP;
  -- The change's notice, sent as it commits; or handed back where the session sends its
  -- notices after its commits (mirvok.notices is 'after commit': the document service, which
  -- sends many in one transaction of its own, as a transaction that notifies holds a lock of
  -- the whole server through its commit, so writers that notify commit one at a time).
  IF current_setting('mirvok.notices', true) = 'after commit' THEN
    RETURN change_place(p_path);
  END IF;
  PERFORM notify_change(p_path);
  RETURN NULL;
END $f$;

-- The realtime branch at p_segments, with the keys above it.
CREATE OR REPLACE FUNCTION mirvok_api.read_tree(p_uid text, p_secret text, p_segments text[])
RETURNS text LANGUAGE plpgsql STABLE SECURITY DEFINER
{settings} AS $f$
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
{settings} AS $f$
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
