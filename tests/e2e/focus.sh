#!/usr/bin/env bash
# Exclusive fullscreen on a 1024x768 Wine virtual desktop, music off (the
# silent device keeps real time): another program takes the focus, as with
# Alt+Tab, and gives it back. The desktop's mode returns while the demo is in
# the background, the music goes on meanwhile, the picture comes back in the
# demo's mode and the cues go on; Escape then ends the run with code 0 and the
# desktop's mode. Escape sent while the demo is in the background ends it
# within a second. Once at 320x200x8, once at 640x480x32; there also another
# program changes the display mode under the demo.
set -uo pipefail
source "$(dirname "$0")/common.sh" "$@"
pw_desktop 1024x768

desktop_size() { xdotool search --name 'Wine desktop$' getwindowgeometry %@ 2>/dev/null | awk '/Geometry/ { print $2; exit }'; }
screen_size() { probe_value "$(probe screen)" screen; }
shot() {   # shot FILE WxH: the demo's screen at the desktop's origin
  import -window root "$1.full.png"
  convert "$1.full.png" -crop "$2+0+0" +repage "$1"
  rm -f "$1.full.png"
}
lit() { [ "$(convert "$1" -format '%[fx:round(255*maxima)]' info:)" -gt 16 ]; }
# Whether any pixel of the shot has the colour (the desktop's background shows
# where the demo's window is not).
has_colour() { [ "$(convert "$1" -alpha off -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:maxima]' info:)" != 0 ]; }
DESKTOP_COLOUR=""
same_image() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
# The music position as one number that grows with the song: order * 256 + row.
song_position() { probe position | awk '$1 == "position" { print $2 * 256 + $3 }'; }
# The position once the demo answers: its window may be busy for a moment with
# a display change when the focus moves.
POSITION=""
position_read() { POSITION=$(song_position); [ -n "$POSITION" ]; }
answered_position() { wait_for 10 position_read; echo "$POSITION"; }
wait_for() {   # wait_for SECONDS COMMAND...: until the command succeeds
  local end=$((SECONDS + $(patient "$1"))); shift
  until "$@"; do [ "$SECONDS" -lt "$end" ] || return 1; sleep 0.2; done
}
screen_is() { [ "$(screen_size)" = "$1" ]; }
past_first_cue() { local p; p=$(song_position); [ -n "$p" ] && [ "$p" -gt $((2 * 256 + 4)) ]; }
shows_picture() {
  shot "$E2E_OUT/now.png" "$1"
  lit "$E2E_OUT/now.png" || return 1
  [ -z "$DESKTOP_COLOUR" ] || ! has_colour "$E2E_OUT/now.png" "$DESKTOP_COLOUR"
}
# The desktop's background colour, from a corner the helper's window leaves free.
read_desktop_colour() {
  import -window root "$E2E_OUT/desktop.png"
  DESKTOP_COLOUR=$(convert "$E2E_OUT/desktop.png" -format '%[pixel:p{1000,700}]' info:)
}
picture_changes() { shot "$E2E_OUT/later.png" "$2"; ! same_image "$1" "$E2E_OUT/later.png"; }

# Starts the demo in fullscreen at the dialog's row and depth, music off, no loop.
start_fullscreen() {   # start_fullscreen RESOLUTION_LABEL DEPTH_LABEL
  local state
  start_demo
  choose_fullscreen_mode "$1" "$2"
  state=$(probe dialog)
  [ "$(probe_value "$state" checked 1009)" = 1 ] && click_control 1009
  [ "$(probe_value "$(probe dialog)" checked 1008)" = 1 ] && click_control 1008
  expect "Music unticked" "$(probe_value "$(probe dialog)" checked 1009)" 0
  click_control 1
  MAIN=$(pw_find_window '^Pomelira/bLIX$' "$(patient 30)") || fail "main window not found"
}

# Takes the focus away for SECONDS in the background; PROBE_AWAY_PID, its
# output in PROBE_AWAY_LOG.
AWAY_COUNT=0
go_away() {
  # A file of its own each time: the previous one's "away" line must not be
  # taken for this one's before the new probe has even opened its output.
  AWAY_COUNT=$((AWAY_COUNT + 1))
  PROBE_AWAY_LOG=$E2E_OUT/away-$AWAY_COUNT.txt
  rm -f "$PROBE_AWAY_LOG"
  "$PW_WINE" "$E2E_PROBE" away "$(($(patient "$1") * 1000))" </dev/null >"$PROBE_AWAY_LOG" 2>&1 &
  PROBE_AWAY_PID=$!
  PW_OWNED_PIDS+=("$PROBE_AWAY_PID")
  wait_for 10 grep -q '^away' "$PROBE_AWAY_LOG" || fail "the helper did not take the focus"
  grep -q '^away 1' "$PROBE_AWAY_LOG" || fail "the helper's window did not come to the front: $(tr -d '\r' <"$PROBE_AWAY_LOG")"
}

run_case() {   # run_case LABEL RESOLUTION DEPTH WxH
  local label=$1 size=$4 before during after start took
  start_fullscreen "$2" "$3"
  wait_for 20 screen_is "$size" || fail "$label: the display mode did not become $size"
  wait_for 40 past_first_cue || fail "$label: the music did not reach the first cue"
  wait_for 20 shows_picture "$size" || fail "$label: no picture on the screen"
  pass "$label: fullscreen at $size, cue pictures showing"

  before=$(answered_position)
  go_away 4
  wait_for 5 screen_is 1024x768 || fail "$label: the desktop's mode did not return while in the background"
  kill -0 "$DEMO_PID" 2>/dev/null || fail "$label: the demo ended when it lost the focus"
  sleep 1
  read_desktop_colour
  during=$(answered_position)
  wait "$PROBE_AWAY_PID"
  grep -q '^back 1' "$PROBE_AWAY_LOG" || fail "$label: the demo's window did not come back to the front"
  wait_for 5 screen_is "$size" || fail "$label: the demo's mode $size did not come back (screen $(screen_size))"
  wait_for 5 shows_picture "$size" || fail "$label: the picture did not come back"
  cp "$E2E_OUT/now.png" "$E2E_OUT/$label-back.png"
  after=$(answered_position)
  [ -n "$before" ] && [ -n "$during" ] && [ -n "$after" ] || fail "$label: music position not readable"
  [ "$before" -lt "$during" ] && [ "$during" -lt "$after" ] ||
    fail "$label: music position before, during, after: $before $during $after"
  wait_for 20 picture_changes "$E2E_OUT/$label-back.png" "$size" || fail "$label: the cues did not go on"
  kill -0 "$DEMO_PID" 2>/dev/null || fail "$label: the demo ended after coming back"
  pass "$label: back in $size with its picture; the music went on ($before -> $during -> $after) and the cues follow it"
}

# Another program changes the display mode while the demo is in front (and
# later puts the desktop's back): the demo takes its own mode back and goes on.
mode_changed_elsewhere() {   # mode_changed_elsewhere LABEL WxH
  local label=$1 size=$2 before after log
  before=$(answered_position)
  log=$(probe mode 800 600 2000)
  grep -q '^changed 0' <<<"$log" || fail "$label: the helper could not change the mode: $log"
  wait_for 5 screen_is "$size" || fail "$label: the demo's mode $size did not come back (screen $(screen_size))"
  wait_for 5 shows_picture "$size" || fail "$label: the picture did not come back after the mode change"
  after=$(answered_position)
  [ -n "$before" ] && [ -n "$after" ] && [ "$before" -lt "$after" ] || fail "$label: music position $before then $after"
  kill -0 "$DEMO_PID" 2>/dev/null || fail "$label: the demo ended after another program changed the mode"
  pass "$label: another program's mode change is undone; picture and music go on ($before -> $after)"
}

# Escape through the keyboard once the demo is back in front.
end_with_escape() {   # end_with_escape LABEL
  pw_key "$MAIN" Escape
  wait_demo 30
  expect "$1: exit code after Escape" "$PW_EXIT_CODE" 0
  expect "$1: desktop mode after the end" "$(desktop_size)" 1024x768
  pass "$1: Escape ends the run with code 0 and the desktop's mode"
}

# Escape while another program has the focus: the demo is waiting for its
# screen, and must still end at once.
end_in_background() {   # end_in_background LABEL
  local start took
  go_away 6
  wait_for 5 screen_is 1024x768 || fail "$1: the desktop's mode did not return while in the background"
  start=$(date +%s%N)
  probe escape >/dev/null
  while kill -0 "$DEMO_PID" 2>/dev/null; do
    [ $(($(date +%s%N) - start)) -lt $(patient 5)000000000 ] || break
    sleep 0.02
  done
  took=$((($(date +%s%N) - start) / 1000000))
  wait_demo 5
  expect "$1: exit code after Escape in the background" "$PW_EXIT_CODE" 0
  # A demo that waited for its screen would not end until it came back; a
  # healthy one takes a quarter of a second here and up to five in the
  # emulated 32-bit guest, which tears a Wine process down that much slower.
  [ "$took" -le "$(patient 2)000" ] || fail "$1: Escape in the background took $took ms to end the demo"
  expect "$1: desktop mode after the end" "$(desktop_size)" 1024x768
  wait "$PROBE_AWAY_PID" 2>/dev/null
  pass "$1: Escape in the background ends the run in $took ms with code 0"
}

run_case full8 '320x200' '8 bit' 320x200
end_with_escape full8
run_case full32 '640x480' '32 bit' 640x480
mode_changed_elsewhere full32 640x480
end_in_background full32
echo "PASS: fullscreen survives losing the focus"
