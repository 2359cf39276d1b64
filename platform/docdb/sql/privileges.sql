-- What PUBLIC may no longer run in the database: large objects and messages into the
-- write-ahead log (storage outside every rule), advisory locks (levers on other sessions'
-- writes and on the set-up) and the views of other sessions and their locks.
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

-- Temporary files of one session in this database, which no login may raise for itself.
DO $$ BEGIN
  EXECUTE format('ALTER DATABASE %I SET temp_file_limit = %L', current_database(), '256MB');
END $$;
