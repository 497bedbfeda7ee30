#!/usr/bin/env bash
# "Run demo" in a window: size keys, the borderless view, pause, the popup
# menu on the right button, and Escape ending the run with code 0. On a Wine
# virtual desktop, as ./run starts it on a display without a window manager.
set -uo pipefail
source "$(dirname "$0")/common.sh" "$@"
pw_desktop 1024x768

window_state() { probe window; }
press() {   # press KEY...: keys to the main window, pointer over it
  pw_key "$MAIN" "$@"
  sleep 0.6
}
client_shot() {   # client_shot FILE: the main window's client area
  local state
  state=$(window_state)
  import -window root "$1.full.png"
  read -r x y < <(awk '$1 == "clientorigin" { split($2, p, ","); print p[1], p[2] }' <<<"$state")
  read -r w h < <(awk '$1 == "client" { split($2, p, "x"); print p[1], p[2] }' <<<"$state")
  convert "$1.full.png" -crop "${w}x${h}+${x}+${y}" +repage "$1"
  rm -f "$1.full.png"
}
same_image() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
lit() { [ "$(convert "$1" -format '%[fx:round(255*maxima)]' info:)" -gt 16 ]; }
# Shoots the client area to FILE once two shots in a row are the same: a
# key's effect reaches the screen in its own time where the CPU is emulated.
still_shot() {   # still_shot FILE
  local end=$((SECONDS + $(patient 5)))
  client_shot "$1"
  until client_shot "$1.next"; same_image "$1" "$1.next"; do
    mv "$1.next" "$1"
    [ "$SECONDS" -lt "$end" ] || { rm -f "$1.next"; return 1; }
  done
  rm -f "$1.next"
}
# Pauses on a lit frame (the titles fade through black) and shoots it to FILE.
pause_on_picture() {   # pause_on_picture FILE
  local try end
  for try in 1 2 3 4 5; do
    end=$((SECONDS + 5))
    until client_shot "$1"; lit "$1"; do [ "$SECONDS" -lt "$end" ] || break; sleep 0.1; done
    press p
    still_shot "$1" && lit "$1" && return 0
    press p
  done
  return 1
}
# How far apart two shots of the same frame at different sizes are, 0..1:
# both brought down to the picture's own 320x200 and compared pixel by pixel.
picture_distance() {
  convert "$1" -resize '320x200!' "$E2E_OUT/a.png"
  convert "$2" -resize '320x200!' "$E2E_OUT/b.png"
  compare -metric RMSE "$E2E_OUT/a.png" "$E2E_OUT/b.png" null: 2>&1 | sed 's/.*(\(.*\)).*/\1/'
}
# Succeeds as soon as the client area differs from FILE, within SECONDS and
# at least LOOKS looks (1 by default): on a busy machine one look (a probe
# and a shot) can take a second or more, so a wait for a change takes four.
changes_from() {   # changes_from FILE SECONDS [LOOKS]
  local end=$((SECONDS + $2)) looks=0
  while [ "$SECONDS" -lt "$end" ] || [ "$looks" -lt "${3:-1}" ]; do
    sleep 0.3
    client_shot "$E2E_OUT/now.png"
    looks=$((looks + 1))
    same_image "$1" "$E2E_OUT/now.png" || return 0
  done
  return 1
}
# P stills a moving picture; a second P must let it move again within SECONDS
# (scaled by the patience: where the CPU is emulated each shot takes seconds).
check_pause() {   # check_pause WHAT SECONDS
  press p
  kill -0 "$DEMO_PID" 2>/dev/null || fail "$1: the demo ended on P"
  client_shot "$E2E_OUT/paused.png"
  ! changes_from "$E2E_OUT/paused.png" 2 || fail "$1: the picture moved while paused"
  press p
  changes_from "$E2E_OUT/paused.png" "$(patient "$2")" 4 || fail "$1: the picture did not move again after the second P"
}

start_demo
click_control 1010
expect "Fullscreen unticked" "$(probe_value "$(probe dialog)" checked 1010)" 0
# Looping: where every probe is slow (an emulated CPU) the checks outlast the
# song, and the demo would end on its own before the last of them.
[ "$(probe_value "$(probe dialog)" checked 1008)" = 1 ] || click_control 1008
expect "Loop ticked" "$(probe_value "$(probe dialog)" checked 1008)" 1
click_control 1
MAIN=$(pw_find_window '^Pomelira/bLIX$' "$(patient 30)") || fail "main window not found"
for _ in $(seq 1 50); do main_window_visible && break; sleep 0.1; done
main_window_visible || fail "main window not shown"
sleep 1
state=$(window_state)
expect "client at start" "$(probe_value "$state" client)" 320x200
expect "frame at start" "$(probe_value "$state" frame)" 1
pass "windowed run starts with a 320x200 client area"

# The opening titles fade on the clock, so the picture moves whatever the
# music does: the first movement after the black lead-in is a title fade,
# and it must stand still on P and go on after the second P.
client_shot "$E2E_OUT/start.png"
changes_from "$E2E_OUT/start.png" 12 4 || fail "the opening titles did not start"
check_pause "in the titles" 3
pass "P pauses and resumes the title fades"

press d
expect "client after D" "$(probe_value "$(window_state)" client)" 640x400
press s
expect "client after S" "$(probe_value "$(window_state)" client)" 320x200
pass "S and D set 320x200 and 640x400"

# The borderless view must show the whole picture over the whole screen:
# compared, while paused, with the same frame in the 640x400 window.
press d
pause_on_picture "$E2E_OUT/view-window.png" || fail "no lit picture to pause on in the titles"
press f
state=$(window_state)
expect "client in the borderless view" "$(probe_value "$state" client)" "$(probe_value "$(probe screen)" screen)"
# The window takes the screen first and its picture follows: wait for it,
# for a time and a number of looks, since on a busy machine one look (a probe
# and a full-screen shot) can take seconds.
borderless_end=$((SECONDS + $(patient 15))) looks=0
until client_shot "$E2E_OUT/view-borderless.png"
  distance=$(picture_distance "$E2E_OUT/view-window.png" "$E2E_OUT/view-borderless.png")
  awk -v d="$distance" 'BEGIN { exit !(d < 0.08) }'; do
  looks=$((looks + 1))
  [ "$SECONDS" -lt "$borderless_end" ] || [ "$looks" -lt 5 ] ||
    fail "the borderless view does not show the window's picture over the screen (distance $distance after $looks looks)"
  sleep 0.3
done
expect "frame in the borderless view" "$(probe_value "$state" frame)" 0
expect "maximised in the borderless view" "$(probe_value "$state" zoomed)" 1
expect "topmost in the borderless view" "$(probe_value "$state" topmost)" 1
press f
state=$(window_state)
expect "frame after leaving" "$(probe_value "$state" frame)" 1
expect "maximised after leaving" "$(probe_value "$state" zoomed)" 0
expect "topmost after leaving" "$(probe_value "$state" topmost)" 0
expect "client after leaving" "$(probe_value "$state" client)" 640x400
press p
titles_over=$((SECONDS + 8))   # what is left of the titles takes less than their 7.3 s
pass "F enters and leaves the borderless view, whose picture fills the screen (distance $distance)"
press d
expect "client after the second D" "$(probe_value "$(window_state)" client)" 640x400

# After the titles only the music moves the picture, cue by cue: once the
# pictures change, a pause must hold them, and after the second P they must
# follow the music again, which happens only if it restarted where it stopped.
while [ "$SECONDS" -lt "$titles_over" ]; do sleep 0.5; done
client_shot "$E2E_OUT/cues.png"
if changes_from "$E2E_OUT/cues.png" 25; then
  check_pause "in the cue list" 25
  pass "P pauses and resumes the music-driven pictures"
  client_shot "$E2E_OUT/demo.png"
else
  fail "no cue picture came within 25 s after the titles"
fi

# The right button opens the popup menu at the click point.
read -r x y < <(awk '$1 == "clientorigin" { split($2, p, ","); print p[1] + 100, p[2] + 80 }' <<<"$(window_state)")
# Slow machines (an emulated CPU) take their time to open and close it: wait
# for the state, up to 10 s.
menu_is() {   # menu_is 0|1: the popup menu's state becomes this; its probe in $menu
  local end=$((SECONDS + $(patient 10)))
  until menu=$(probe menu); [ "$(probe_value "$menu" menu)" = "$1" ]; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.3
  done
}
# The pointer must have arrived before the button goes down: under an
# emulated CPU a move and a click sent together can reach the window apart.
xdotool mousemove "$x" "$y"
sleep "$(patient 1)"
xdotool click 3
menu_is 1 || fail "popup menu open: got '$(probe_value "$menu" menu)', expected '1'"
read -r mx my < <(awk '$1 == "menuat" { split($2, p, ","); print p[1], p[2] }' <<<"$menu")
[ "$mx" = "$x" ] && [ "$my" = "$y" ] || fail "popup menu at $mx,$my, clicked at $x,$y"
xdotool key Escape
menu_is 0 || fail "popup menu closed: got '$(probe_value "$menu" menu)', expected '0'"
kill -0 "$DEMO_PID" 2>/dev/null || fail "the Escape that closed the menu ended the demo"
pass "the right button opens the popup menu at the click point"

press Escape
wait_demo 30
expect "exit code after Escape" "$PW_EXIT_CODE" 0
pass "Escape ends the run with code 0"
echo "PASS: windowed run"
