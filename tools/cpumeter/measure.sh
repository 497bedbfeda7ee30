#!/usr/bin/env bash
# How much CPU the running demo takes under Wine, per process and per thread,
# and how often each thread wakes: windowed and fullscreen, on the silent
# device (no sound card: the device chain falls back to it) and through a
# PulseAudio null sink (waveOut -> winepulse in real time). Not a test: it
# prints figures (threads.py explains the columns).
#   tools/cpumeter/measure.sh EXE PROBE [SECONDS] [CASE...]
# EXE is a win64 pomelira.exe (or the release's pomelira64.exe), PROBE the
# end-to-end probe beside it (build/win64/tests/e2e/e2e_probe.exe). CASE is one of the names below;
# default: all. SECONDS per case (default 15) after CPUMETER_SETTLE seconds
# (default 5: the title fades; 30 reaches the music-driven cues).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$1 probe_exe=$2 seconds=${3:-15} settle=${CPUMETER_SETTLE:-5}
shift $(($# < 3 ? $# : 3))
out=$(mktemp -d)
source "$here/../../tests/e2e/common.sh" "$exe" "$probe_exe" "$out"
trap 'pw_pulse_end; e2e_end; rm -rf "$out"' EXIT
pw_desktop 1024x768

# name | display (window, or resolution:depth) | sound (silent or sink)
CASES="window-silent|window|silent
320x200x8-silent|320x200:8 bit|silent
640x480x32-silent|640x480:32 bit|silent
window-sink|window|sink
320x200x8-sink|320x200:8 bit|sink
640x480x32-sink|640x480:32 bit|sink"

measure_case() {   # measure_case NAME DISPLAY SOUND
  local name=$1 display=$2 sound=$3 state
  if [ "$sound" = sink ]; then
    pw_pulse_begin || fail "no sound server"
    export PULSE_SERVER=$PW_PULSE_SERVER
  fi
  start_demo
  if [ "$display" = window ]; then
    click_control 1010
  else
    choose_fullscreen_mode "${display%%:*}" "${display##*:}"
  fi
  state=$(probe dialog)
  [ "$(probe_value "$state" checked 1009)" = 1 ] || click_control 1009   # music on
  [ "$(probe_value "$(probe dialog)" checked 1008)" = 1 ] && click_control 1008   # no loop
  click_control 1
  MAIN=$(pw_find_window '^Pomelira/bLIX$' 30) || fail "$name: main window not found"
  sleep "$settle"
  # The kernel keeps the first 15 characters of a process's name.
  [ "$(cat "/proc/$DEMO_PID/comm" 2>/dev/null)" = "$(basename "$exe" | cut -c1-15)" ] ||
    fail "$name: PID $DEMO_PID is not the demo"
  python3 "$here/threads.py" "$DEMO_PID" "$seconds" "$name"
  kill -0 "$DEMO_PID" 2>/dev/null && probe escape >/dev/null
  wait_demo 30
  unset PULSE_SERVER
  [ "$sound" = sink ] && pw_pulse_end
  return 0
}

while IFS='|' read -r name display sound; do
  if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qx "$name"; then continue; fi
  measure_case "$name" "$display" "$sound"
done <<<"$CASES"
