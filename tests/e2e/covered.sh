#!/usr/bin/env bash
# Exclusive fullscreen on a 1024x768 Wine virtual desktop, music off: another
# program (Notepad) opens over the demo and is closed again. The demo's
# window then comes back to the front and is not left minimised: its client
# area fills the screen in the demo's mode and the picture shows, at once
# at 320x200x8 and at 640x480x32.
set -uo pipefail
source "$(dirname "$0")/common.sh" "$@"
pw_desktop 1024x768

screen_size() { probe_value "$(probe screen)" screen; }
screen_is() { [ "$(screen_size)" = "$1" ]; }
wait_for() {   # wait_for SECONDS COMMAND...: until the command succeeds
  local end=$((SECONDS + $1)); shift
  until "$@"; do [ "$SECONDS" -lt "$end" ] || return 1; sleep 0.2; done
}
# The desktop's background colour, where no window of ours is.
read_desktop_colour() {
  import -window root "$E2E_OUT/covered-desktop.png"
  DESKTOP_COLOUR=$(convert "$E2E_OUT/covered-desktop.png" -format '%[pixel:p{1000,700}]' info:)
}
# The demo's picture fills WxH at the desktop's origin: something lit, and
# none of the desktop's background showing through.
shows_picture() {   # shows_picture WxH
  local shot=$E2E_OUT/covered-now.png
  import -window root "$shot.full.png"
  convert "$shot.full.png" -crop "$1+0+0" +repage "$shot"
  rm -f "$shot.full.png"
  [ "$(convert "$shot" -format '%[fx:round(255*maxima)]' info:)" -gt 16 ] || return 1
  [ "$(convert "$shot" -alpha off -fill black +opaque "$DESKTOP_COLOUR" -fill white -opaque "$DESKTOP_COLOUR" \
       -format '%[fx:maxima]' info:)" = 0 ]
}
window_state() { local w; w=$(probe window); echo "iconic $(probe_value "$w" iconic) client $(probe_value "$w" client)"; }
window_back() { [ "$(window_state)" = "iconic 0 client $1" ]; }
notepad_window() { xdotool search --onlyvisible --name 'Notepad$' 2>/dev/null | head -n1; }
notepad_open() { [ -n "$(notepad_window)" ]; }

run_case() {   # run_case LABEL RESOLUTION DEPTH WxH
  local label=$1 size=$4 notepad_pid
  start_demo
  read_desktop_colour
  choose_fullscreen_mode "$2" "$3"
  [ "$(probe_value "$(probe dialog)" checked 1009)" = 1 ] && click_control 1009
  [ "$(probe_value "$(probe dialog)" checked 1008)" = 1 ] && click_control 1008
  expect "$label: Music unticked" "$(probe_value "$(probe dialog)" checked 1009)" 0
  click_control 1
  pw_find_window '^Pomelira/bLIX$' 30 >/dev/null || fail "$label: main window not found"
  wait_for 20 screen_is "$size" || fail "$label: the display mode did not become $size"
  wait_for 20 shows_picture "$size" || fail "$label: no picture on the screen"
  wait_for 10 window_back "$size" || fail "$label: the demo's window is not at the screen's size: $(window_state)"

  pw_start notepad
  notepad_pid=$PW_LAST_PID
  wait_for 30 notepad_open || fail "$label: Notepad did not open"
  wait_for 10 screen_is 1024x768 || fail "$label: the desktop's mode did not return under Notepad"
  probe close Notepad >/dev/null
  pw_wait "$notepad_pid" 20
  [ "$PW_EXIT_CODE" = 124 ] && fail "$label: Notepad did not close"
  wait_for 10 screen_is "$size" || fail "$label: the demo's mode $size did not come back (screen $(screen_size))"
  wait_for 10 window_back "$size" || fail "$label: the demo's window did not come back: $(window_state)"
  wait_for 10 shows_picture "$size" || fail "$label: the picture did not come back"
  kill -0 "$DEMO_PID" 2>/dev/null || fail "$label: the demo ended"
  pass "$label: after Notepad closed, the window is back at $size with its picture"

  probe escape >/dev/null
  wait_demo 30
  expect "$label: exit code after Escape" "$PW_EXIT_CODE" 0
}

run_case full8 '320x200' '8 bit' 320x200
run_case full32 '640x480' '32 bit' 640x480
echo "PASS: fullscreen comes back after another program closes over it"
