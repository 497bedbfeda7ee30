#!/usr/bin/env bash
# What each command would ask apt for on a machine where every package is
# missing: ./run and ./run web only their own path's, none of the test bench;
# ./test all of it. Runs the real ./run in ensure-deps' dry run (it stops
# before installing or building anything).
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
failures=0

asked_for() {   # asked_for COMMAND... : the packages the dry run names
  env POMELIRA_DEPS_ALL_MISSING=1 POMELIRA_DEPS_DRY_RUN=1 "$@" 2>&1 |
    sed -n 's/^ensure-deps: would install: //p' | tr ' ' '\n' | grep -v '^$'
}

check() {   # check WHAT "PACKAGES" "MUST HAVE" "MUST NOT HAVE"
  local what=$1 packages=$2 pkg
  [ -n "$packages" ] || { echo "FAIL $what: asked for nothing (no dry run line)"; failures=$((failures + 1)); return; }
  for pkg in $3; do
    grep -qx "$pkg" <<<"$packages" || { echo "FAIL $what: does not ask for $pkg"; failures=$((failures + 1)); }
  done
  for pkg in $4; do
    grep -qx "$pkg" <<<"$packages" && { echo "FAIL $what: asks for $pkg"; failures=$((failures + 1)); }
  done
  echo "$what asks for: $(tr '\n' ' ' <<<"$packages")"
}

bench="chromium firefox-esr qemu-system-x86 debootstrap googletest libgtest-dev libbenchmark-dev
  openmpt123 xmp clang libclang-rt-14-dev xvfb xdotool pulseaudio npm"
check "./run with a display" "$(asked_for env DISPLAY=:0 "$root/run")" "wine64 mingw-w64 cmake x11-utils" "$bench"
check "./run with no display" "$(asked_for env -u DISPLAY "$root/run")" "ffmpeg g++ cmake" "$bench wine64 mingw-w64"
check "./run web" "$(asked_for "$root/run" web)" "emscripten python3 cmake" "$bench wine64 mingw-w64 fonts-wine"
check "./test" "$(asked_for bash -c "source '$root/tools/setup/ensure-deps.sh' && ensure_deps")" \
  "$bench wine64 mingw-w64 emscripten ffmpeg" ""

exit $((failures > 0))
