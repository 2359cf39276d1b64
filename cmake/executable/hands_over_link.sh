#!/usr/bin/env bash
# Starts mirvok in a fresh home, then starts it a second time on the same home with a link: the
# second start must hand the link to the first and exit 0, and the first must route it.
# Usage: hands_over_link.sh <mirvok>
set -u
exe=$1
home=$(mktemp -d)
log=$home.first.log
trap 'kill -KILL $pid 2>/dev/null; rm -rf "$home" "$log"' EXIT
link='mirvok://share?f=KV1&i=0.5'
MIRVOK_HOME=$home MIRVOK_VERBOSE=1 "$exe" 2>"$log" &
pid=$!
# The cap only guards against a start that never gets there.
for _ in $(seq 1 6000); do
  [ -S "$home/instance.socket" ] && break
  sleep 0.01
done
[ -S "$home/instance.socket" ] || { echo "the first start made no socket"; cat "$log"; exit 1; }
MIRVOK_HOME=$home timeout 120 "$exe" "$link"
rc=$?
[ $rc -eq 0 ] || { echo "the second start exited with $rc"; exit 1; }
for _ in $(seq 1 12000); do
  grep -qF "openURLContexts:) received URL: $link" "$log" && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.01
done
grep -qF "openURLContexts:) received URL: $link" "$log" || { echo "the first start did not route the link"; cat "$log"; exit 1; }
kill -TERM $pid
wait $pid
rc=$?
[ $rc -eq 0 ] || { echo "the first start exited with $rc"; exit 1; }
[ -e "$home/instance.socket" ] && { echo "the socket was left behind"; exit 1; }
echo "the second start handed its link to the first"
