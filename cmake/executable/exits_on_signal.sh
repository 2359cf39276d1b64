#!/usr/bin/env bash
# Starts mirvok in a fresh home, waits until it has laid out its container, sends a stop signal
# and expects a clean exit 0. Usage: exits_on_signal.sh <mirvok> <INT|TERM>
set -u
exe=$1 sig=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
MIRVOK_HOME=$home "$exe" &
pid=$!
# The container is laid out after the stop signals are blocked, so a signal from then on is
# handled by the app; the cap only guards against a start that never gets there.
for _ in $(seq 1 2000); do
  [ -d "$home/tmp" ] && break
  sleep 0.01
done
[ -d "$home/tmp" ] || { kill -KILL $pid; echo "mirvok did not lay out its container"; exit 1; }
kill -"$sig" $pid
wait $pid
rc=$?
[ $rc -eq 0 ] || { echo "mirvok exited with $rc after SIG$sig"; exit 1; }
echo "mirvok exited cleanly after SIG$sig"
