#!/usr/bin/env bash
# Runs in the guest: the 32-bit build's tests under 32-bit Wine and Xvfb.
#   inside.sh REPO RESULTS            the whole lane
#   inside.sh REPO RESULTS step NAME  one of its steps (a function below)
# REPO is the clone's path, the same as on the host (the lane disk puts the
# build and the content where the build expects them). Each test leaves
# "NAME EXIT_CODE SECONDS" in RESULTS/results.txt and its output in
# RESULTS/NAME.log; one failing test does not stop the others.
set -uo pipefail
repo=$1 results=$2
lane=/pomelira-lane
build=$repo/build/win32
mkdir -p "$results"
log() { echo "[lane] $*"; }

# run_test NAME LIMIT COMMAND...: the command's output into the test's log,
# ended after LIMIT seconds with every process it started.
run_test() {
  local name=$1 limit=$2 start=$SECONDS rc
  shift 2
  log "start $name"
  timeout -k 10 "$limit" "$@" >"$results/$name.log" 2>&1
  rc=$?
  [ "$rc" -eq 124 ] && echo "TIMEOUT after $limit s" >>"$results/$name.log"
  # On the console too: a guest that never finishes still shows why.
  [ "$rc" -eq 0 ] || tail -n 15 "$results/$name.log" | sed "s/^/[lane] $name: /"
  echo "$name $rc $((SECONDS - start))" >>"$results/results.txt"
  log "end $name: exit $rc after $((SECONDS - start)) s"
  # The results so far onto their disk: a guest stopped for overrunning still
  # reports what it finished.
  tar -cf /dev/vdc -C "$results" --exclude='wineprefix.*' . && sync
  return 0
}

export POMELIRA_WINEPREFIX=/root/wineprefix
# Under the guest's software CPU the first set-up takes minutes, not seconds.
export POMELIRA_WINE_PREFIX_LIMIT=900
source "$repo/tests/harness/wine.sh"

# The prefix's 32-bit half (syswow64) is written by a 32-bit pass of
# wineboot that, under the guest's software CPU, can still be running when
# the prefix's first server is stopped: one set-up left 146 files for Wine's
# 754 32-bit modules, and wineboot -u added none; another wrote all of them.
# A 32-bit program whose module is missing there cannot start (exit code 53,
# STATUS_DLL_NOT_FOUND). The files that pass writes are copies of the
# modules, so the missing ones are copied here.
# In the step's log and, as it happens, on the guest's console.
say() { echo "$1"; echo "[lane] $1" >/dev/console; }
wine_modules32=/usr/lib/i386-linux-gnu/wine/i386-windows
syswow64_count() {
  echo "syswow64: $(find "$WINEPREFIX/drive_c/windows/syswow64" -maxdepth 1 -type f | wc -l) files for" \
    "$(find "$wine_modules32" -maxdepth 1 -type f ! -name '*.a' | wc -l) 32-bit modules"
}
wine_setup() {
  local module wow
  pw_prefix_ensure || return 1
  wow=$WINEPREFIX/drive_c/windows/syswow64
  say "$(syswow64_count)"
  for module in "$wine_modules32"/*; do
    case $module in *.a) continue ;; esac
    [ -e "$wow/${module##*/}" ] || cp "$module" "$wow/" || return 1
  done
  say "after filling in, $(syswow64_count)"
}

# The song as the demo's engine renders it: the same bytes as the 64-bit exe's.
song_reference() {
  local out=/tmp/song-reference
  mkdir -p "$out"
  (cd "$out" && pw_run 900 "$build/tests/e2e/e2e_song_reference.exe" song-reference.raw 1102 >output.txt) ||
    { echo "FAIL: the render ended with an error"; return 1; }
  # Only the table: Wine may add lines of its own.
  grep -E '^(row|end) ' "$out/output.txt" >"$out/song-rows.txt"
  (cd "$out" && sha256sum song-reference.raw song-rows.txt) | tee "$results/song-reference.sha256"
  (cd "$out" && sha256sum -c "$lane/song-reference.sha256") ||
    { echo "FAIL: the 32-bit render differs from the 64-bit one"; return 1; }
  echo "PASS: $(stat -c %s "$out/song-reference.raw") bytes of sound and the row table, as the 64-bit exe's"
}

if [ "${3:-}" = step ]; then "$4"; exit; fi

# What the guest is busy with, on its console once a minute: a slow step can
# be told from a stuck one.
( while sleep 60; do
    echo "[lane] busy: $(ps -eo pcpu=,comm= --sort=-pcpu | head -n 3 | awk '{ printf "%s %s%%  ", $2, $1 }')"
  done ) &
heartbeat=$!
step() { run_test "$1" "$2" bash "$0" "$repo" "$results" step "$3"; }

step win32_wine_setup 1500 wine_setup
# With no prefix nothing else can run: the other tests report no result.
if ! grep -q '^win32_wine_setup 0 ' "$results/results.txt"; then
  kill "$heartbeat"
  log "the Wine set-up failed: no further tests"
  exit 0
fi
# A prefix made here goes back to the host, which brings it along next time
# (it is the slowest part of the lane).
if [ ! -f "$lane/prefix-from-cache" ] && grep -q '^win32_wine_setup 0 ' "$results/results.txt"; then
  tar -cf "$results/wineprefix.partial" -C "$(dirname "$POMELIRA_WINEPREFIX")" "$(basename "$POMELIRA_WINEPREFIX")" &&
    mv "$results/wineprefix.partial" "$results/wineprefix.tar"
  rm -f "$results/wineprefix.partial"
fi
pw_session_begin
export POMELIRA_WINE_TIMEOUT=600
# Every probe is a Wine start of 2-6 s here: the e2e scripts wait longer for a state.
export POMELIRA_E2E_PATIENCE=4

# The Windows-side unit tests, each in the folder ctest runs it from.
# Wine's own errors go into each log: a program that cannot start says why.
while read -r name exe dir; do
  WINEDEBUG=err+all run_test "win32_$name" 900 bash -c 'cd "$1" && shift && exec "$@"' - "$dir" "$repo/tests/harness/wine-run" "$exe"
done <"$lane/unit-tests"

step win32_song_reference 1000 song_reference

exe=$build/shell/pomelira.exe probe=$build/tests/e2e/e2e_probe.exe
e2e() {   # e2e NAME SCRIPT LIMIT [ARGS...]
  local name=$1 script=$2 limit=$3
  shift 3
  run_test "$name" "$limit" bash "$script" "$exe" "$probe" "/tmp/$name" "$@"
  pw_desktop off
}
e2e win32_demo_run "$repo/tests/win32lane/demo_run.sh" 600 "$lane/song-rows.txt"
e2e win32_e2e_dialog "$repo/tests/e2e/dialog.sh" 600
e2e win32_e2e_windowed "$repo/tests/e2e/windowed.sh" 900
e2e win32_e2e_fullscreen_focus "$repo/tests/e2e/focus.sh" 900

pw_cleanup
kill "$heartbeat"
log "done"
