#!/usr/bin/env bash
# A known picture through the real DirectDraw display under Wine: exact
# colours in a window and in exclusive fullscreen (8, 16, 32 bpp, centred and
# stretched) on a Wine virtual desktop; the desktop mode is back after a normal
# end and after a fatal error.
set -euo pipefail
source "$(dirname "$0")/../../harness/wine.sh"
exe=$1
pw_session_begin
work=$(mktemp -d)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Palette and bands of the picture (see VideoShowcase.cpp).
colour=([1]="255,0,0" [2]="0,255,0" [3]="0,0,255" [4]="255,255,255" [5]="255,0,255")
top_bands=(1 2 3 4)
bottom_bands=(5 4 2 1)

expect_pixel() {   # shot x y r,g,b label
  local got
  got=$(pw_pixel "$1" "$2" "$3")
  [ "$got" = "$4" ] || fail "$5: pixel ($2,$3) is $got, expected $4"
}

# The picture occupies left,top..right,bottom (exclusive) of the shot: check
# the middle of each band in both halves, its corners, and black around it.
expect_picture() {   # shot left top right bottom label [outside: yes|no]
  local shot=$1 l=$2 t=$3 r=$4 b=$5 label=$6 outside=${7:-yes} i w=$(($4 - $2)) h=$(($5 - $3))
  for i in 0 1 2 3; do
    expect_pixel "$shot" $((l + w * (2 * i + 1) / 8)) $((t + h / 4)) "${colour[${top_bands[$i]}]}" "$label top band $i"
    expect_pixel "$shot" $((l + w * (2 * i + 1) / 8)) $((t + 3 * h / 4)) "${colour[${bottom_bands[$i]}]}" "$label bottom band $i"
  done
  expect_pixel "$shot" "$l" "$t" "${colour[1]}" "$label top-left corner"
  expect_pixel "$shot" $((r - 1)) $((b - 1)) "${colour[1]}" "$label bottom-right corner"
  if [ "$outside" = yes ]; then
    [ "$t" -gt 0 ] && expect_pixel "$shot" $((l + w / 2)) $((t - 1)) 0,0,0 "$label above"
    [ "$l" -gt 0 ] && expect_pixel "$shot" $((l - 1)) $((t + h / 2)) 0,0,0 "$label left"
  fi
  return 0
}

# Runs the showcase until it has shown its frame; leaves the shot in $work/shot.png.
show() {   # label args...
  local label=$1; shift
  local dir=$work/$label
  mkdir -p "$dir"
  pw_start "$exe" "$@" "Z:$dir"
  local i
  for i in $(seq 1 200); do [ -f "$dir/ready" ] && break; sleep 0.1; done
  [ -f "$dir/ready" ] || { fail "$label: no frame shown"; cat "$PW_LAST_LOG"; return 1; }
  read -r origin_x origin_y client_w client_h < <(tr -d '\r' <"$dir/ready")
  pw_screenshot "$work/shot.png"
  cp "$work/shot.png" "$work/$label.png"
  touch "$dir/stop"
}

# A normal end: exit code 0, and the desktop mode it found is back.
expect_clean_end() {   # label
  pw_wait "$PW_LAST_PID" 30
  local log
  log=$(tr -d '\r' <"$PW_LAST_LOG")
  [ "$PW_EXIT_CODE" = 0 ] || fail "$1: exit code $PW_EXIT_CODE"
  local before after
  before=$(sed -n 's/^before //p' <<<"$log")
  after=$(sed -n 's/^after //p' <<<"$log")
  [ -n "$before" ] && [ "$before" = "$after" ] || fail "$1: desktop mode $before before, $after after"
  [ "$before" = "$(pw_run 30 "$exe" mode | sed -n 's/^desktop //p')" ] || fail "$1: desktop mode not kept after exit"
}

# Windowed, on the plain screen: the client area in screen coordinates.
pw_desktop off
if show window window; then
  [ "$client_w $client_h" = "320 200" ] || fail "window: client area ${client_w}x$client_h"
  expect_picture "$work/shot.png" "$origin_x" "$origin_y" $((origin_x + 320)) $((origin_y + 200)) window no
  expect_clean_end window
fi

# Exclusive fullscreen on a 1024x768 virtual desktop, whose window shows the mode at the screen's origin.
pw_desktop 1024x768
while read -r label width height bpp stretch scale left top right bottom; do
  if show "$label" full "$width" "$height" "$bpp" "$stretch" "$scale"; then
    expect_picture "$work/shot.png" "$left" "$top" "$right" "$bottom" "$label"
    expect_clean_end "$label"
  fi
done <<'CASES'
full32-centred    640 480 32 0 2   0  40 640 440
full16-centred    800 600 16 0 2  80 100 720 500
full16-stretched  640 480 16 1 2   0   0 640 480
full8-centred     800 600  8 0 1 240 200 560 400
full8-stretched   640 480  8 1 1   0   0 640 480
full32-stretched  800 600 32 1 1   0   0 800 600
CASES

# A fatal error in fullscreen: the mode is back by the time the message box
# shows, and dismissing it ends the process with code 0 within a few seconds.
# The box lives inside the virtual desktop's X window, so Return goes to that
# window, where the box has the focus. "worker-fatal" raises the error on a
# second thread while the window's thread answers no messages for a minute.
expect_fatal_end() {   # label how text
  local label=$1 how=$2 text=$3
  show "$label" full 640 480 16 0 2 "$how" || return 0
  local fatal_pid=$PW_LAST_PID fatal_log=$PW_LAST_LOG i
  for i in $(seq 1 100); do grep -q '^fatal: ' "$fatal_log" && break; sleep 0.1; done
  grep -q "^fatal: $text" <(tr -d '\r' <"$fatal_log") || fail "$label: no fatal text in the output"
  sleep 1
  mode=$(pw_run 30 "$exe" mode | sed -n 's/^desktop //p') || true
  [ "$mode" = 1024x768x32 ] || fail "$label: desktop mode $mode while the box shows"
  desktop=$(xdotool search --name 'Wine desktop$' 2>/dev/null | head -n1 || true)
  for i in $(seq 1 10); do
    kill -0 "$fatal_pid" 2>/dev/null || break
    [ -n "$desktop" ] && pw_key "$desktop" Return 2>/dev/null || true
    sleep 0.5
  done
  pw_wait "$fatal_pid" 5
  [ "$PW_EXIT_CODE" = 0 ] || fail "$label: exit code $PW_EXIT_CODE after the box"
  [ "$(pw_run 30 "$exe" mode | sed -n 's/^desktop //p')" = 1024x768x32 ] || fail "$label: desktop mode not kept after exit"
}
expect_fatal_end fatal fatal "SetEntries failed"
expect_fatal_end worker-fatal worker-fatal "Lock failed"
pw_desktop off

if [ "$failures" -gt 0 ]; then
  echo "shots kept in $work"
  exit 1
fi
rm -rf "$work"
echo "PASS: exact colours windowed and fullscreen at 8/16/32 bpp; desktop mode restored after the run and after a fatal error"
