-- The tables, in a schema no app may use; tables of an older layout in "public" move in. Only
-- what is missing is made, so a run takes no lock an app's open transaction could hold up.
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
  -- A document's compact size as the limits count it; none where the owner wrote it.
  IF NOT EXISTS (SELECT 1 FROM pg_attribute WHERE attrelid = 'mirvok.documents'::regclass
                 AND attname = 'bytes' AND NOT attisdropped) THEN
    ALTER TABLE mirvok.documents ADD COLUMN bytes bigint;
  END IF;
  IF to_regclass('mirvok.documents_collection') IS NULL THEN
    CREATE INDEX documents_collection ON mirvok.documents (collection);
  END IF;
  -- Rewrites leave dead versions behind: autovacuum takes them back after 1 % of the rows (and
  -- of their stored text) changed, unthrottled but for 1 ms pauses.
  IF NOT (SELECT coalesce(c.reloptions, '{}') @> '{autovacuum_vacuum_scale_factor=0.01}'
                 AND coalesce(t.reloptions, '{}') @> '{autovacuum_vacuum_scale_factor=0.01}'
          FROM pg_class c LEFT JOIN pg_class t ON t.oid = c.reltoastrelid
          WHERE c.oid = 'mirvok.documents'::regclass) THEN
    ALTER TABLE mirvok.documents SET (autovacuum_vacuum_scale_factor = 0.01,
                                      autovacuum_vacuum_cost_delay = 1,
                                      toast.autovacuum_vacuum_scale_factor = 0.01,
                                      toast.autovacuum_vacuum_cost_delay = 1);
  END IF;
  IF to_regclass('mirvok.realtime') IS NULL THEN
    CREATE TABLE mirvok.realtime (name text PRIMARY KEY, tree jsonb NOT NULL);
  END IF;
END $$;
