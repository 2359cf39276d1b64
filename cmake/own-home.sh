#!/bin/sh
# Runs one test process in a home of its own under the binary's MIRVOK_HOME, so tests of one
# binary that ctest runs side by side never share settings, stores or files; the home goes
# when the process ends.
base=${MIRVOK_HOME:-${TMPDIR:-/tmp}}
mkdir -p "$base" || exit 1
home=$(mktemp -d "$base/run.XXXXXX") || exit 1
MIRVOK_HOME=$home MIRVOK_PHOTOS=$home/Pictures "$@"
status=$?
rm -rf "$home"
exit $status
