#!/bin/sh
# Runs one test process in a home of its own under the binary's MIRVOK_HOME, so tests of one
# binary that ctest runs side by side never share settings, stores or files; its temporary
# folder is in that home too, and the home goes when the process ends. MIRVOK_TEST_LAUNCHER,
# when set, is the command the test runs under (make memcheck's valgrind); listing a binary's
# tests runs without it.
base=${MIRVOK_HOME:-${TMPDIR:-/tmp}}
mkdir -p "$base" || exit 1
home=$(mktemp -d "$base/run.XXXXXX") || exit 1
mkdir "$home/tmp" || exit 1
launcher=$MIRVOK_TEST_LAUNCHER
case " $* " in *" --gtest_list_tests "*) launcher= ;; esac
# shellcheck disable=SC2086 # the launcher is a command with its arguments
TMPDIR=$home/tmp MIRVOK_HOME=$home MIRVOK_PHOTOS=$home/Pictures $launcher "$@"
status=$?
rm -rf "$home"
exit $status
