-- What the checked functions run under, whatever the calling session set: names looked up in
-- the server's schemas only, minutes and days in UTC, bounded memory for each sort and hash,
-- no parallel workers (each would take that memory again), and a bounded wait for a row.
SET search_path = mirvok, pg_catalog, pg_temp
SET TimeZone = 'UTC'
SET work_mem = '4MB'
SET hash_mem_multiplier = 2
SET max_parallel_workers_per_gather = 0
SET jit = off
SET lock_timeout = '5s'
