#!/usr/bin/env bash
# "Run demo" in a window: size keys, the borderless view, pause, the popup
# menu on the right button, and Escape ending the run with code 0.
set -uo pipefail
source "$(dirname "$0")/common.sh" "$@"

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

start_demo
click_control 1010
expect "Fullscreen unticked" "$(probe_value "$(probe dialog)" checked 1010)" 0
click_control 1
MAIN=$(pw_find_window '^Pomelira/bLIX$' 30) || fail "main window not found"
for _ in $(seq 1 50); do main_window_visible && break; sleep 0.1; done
main_window_visible || fail "main window not shown"
sleep 1
state=$(window_state)
expect "client at start" "$(probe_value "$state" client)" 320x200
expect "frame at start" "$(probe_value "$state" frame)" 1
pass "windowed run starts with a 320x200 client area"

press d
expect "client after D" "$(probe_value "$(window_state)" client)" 640x400
press s
expect "client after S" "$(probe_value "$(window_state)" client)" 320x200
pass "S and D set 320x200 and 640x400"

press f
state=$(window_state)
expect "frame in the borderless view" "$(probe_value "$state" frame)" 0
expect "maximised in the borderless view" "$(probe_value "$state" zoomed)" 1
expect "topmost in the borderless view" "$(probe_value "$state" topmost)" 1
press f
state=$(window_state)
expect "frame after leaving" "$(probe_value "$state" frame)" 1
expect "maximised after leaving" "$(probe_value "$state" zoomed)" 0
expect "topmost after leaving" "$(probe_value "$state" topmost)" 0
expect "client after leaving" "$(probe_value "$state" client)" 320x200
pass "F enters and leaves the borderless view"
press d
client_shot "$E2E_OUT/demo.png"

# Pause: a running picture stands still while paused and moves again after.
moving=0
client_shot "$E2E_OUT/a.png"
for _ in $(seq 1 20); do
  sleep 0.5
  client_shot "$E2E_OUT/b.png"
  same_image "$E2E_OUT/a.png" "$E2E_OUT/b.png" || { moving=1; break; }
done
press p
kill -0 "$DEMO_PID" 2>/dev/null || fail "the demo ended on P"
if [ "$moving" = 1 ]; then
  sleep 0.5
  client_shot "$E2E_OUT/a.png"
  sleep 2
  client_shot "$E2E_OUT/b.png"
  same_image "$E2E_OUT/a.png" "$E2E_OUT/b.png" || fail "the picture moved while paused"
  press p
  resumed=0
  for _ in $(seq 1 30); do
    sleep 0.5
    client_shot "$E2E_OUT/b.png"
    same_image "$E2E_OUT/a.png" "$E2E_OUT/b.png" || { resumed=1; break; }
  done
  [ "$resumed" = 1 ] || fail "the picture did not move again after the second P"
  pass "P pauses and resumes the picture"
else
  press p
  echo "SKIP: pause not observable: the picture never changed in 10 s (no running timeline)"
fi
client_shot "$E2E_OUT/demo-later.png"

# The right button opens the popup menu at the click point.
read -r x y < <(awk '$1 == "clientorigin" { split($2, p, ","); print p[1] + 100, p[2] + 80 }' <<<"$(window_state)")
xdotool mousemove "$x" "$y" click 3
sleep 0.8
menu=$(probe menu)
expect "popup menu open" "$(probe_value "$menu" menu)" 1
read -r mx my < <(awk '$1 == "menuat" { split($2, p, ","); print p[1], p[2] }' <<<"$menu")
[ "$mx" = "$x" ] && [ "$my" = "$y" ] || fail "popup menu at $mx,$my, clicked at $x,$y"
xdotool key Escape
sleep 0.5
expect "popup menu closed" "$(probe_value "$(probe menu)" menu)" 0
kill -0 "$DEMO_PID" 2>/dev/null || fail "the Escape that closed the menu ended the demo"
pass "the right button opens the popup menu at the click point"

press Escape
wait_demo 30
expect "exit code after Escape" "$PW_EXIT_CODE" 0
pass "Escape ends the run with code 0"
echo "PASS: windowed run"
