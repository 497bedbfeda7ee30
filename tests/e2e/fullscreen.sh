#!/usr/bin/env bash
# "Run demo" in exclusive fullscreen at 640x480 on a Wine virtual desktop of
# 1024x768: the mode changes, the picture is centred at scale 2, Page Down /
# Page Up and keypad * change it, and Escape ends the run with code 0 after
# putting the desktop's mode back.
set -uo pipefail
source "$(dirname "$0")/common.sh" "$@"
pw_desktop 1024x768

desktop_size() { xdotool search --name 'Wine desktop$' getwindowgeometry %@ 2>/dev/null | awk '/Geometry/ { print $2; exit }'; }
shot() {   # shot FILE: the 640x480 screen
  import -window root "$1.full.png"
  convert "$1.full.png" -crop 640x480+0+0 +repage "$1"
  rm -f "$1.full.png"
}
# Bounding box of everything that is not black, as WxH+X+Y ("" when all black).
content_box() { convert "$1" -bordercolor black -border 1 -trim -format '%wx%h%X%Y' info: 2>/dev/null | awk -F'[x+]' '$1 > 1 { printf "%dx%d+%d+%d", $1, $2, $3 - 1, $4 - 1 }'; }
same_image() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
inside() {   # inside BOX X0 Y0 X1 Y1: the box lies within [X0,X1) x [Y0,Y1)
  awk -F'[x+]' -v a="$2" -v b="$3" -v c="$4" -v d="$5" '{ exit !($3 >= a && $4 >= b && $3 + $1 <= c && $4 + $2 <= d) }' <<<"$1"
}
height_of() { awk -F'[x+]' '{ print $2 }' <<<"$1"; }

start_demo
labels=$(awk '$1 == "entry" && $2 == 1002 { sub(/^[^[]*\[/, ""); sub(/\]$/, ""); print }' <<<"$(probe dialog)")
row=$(grep -nx '640x480      ' <<<"$labels" | cut -d: -f1)
[ -n "$row" ] || fail "640x480 not offered"
choose_entry 1002 $((row - 1))
click_control 1003   # "Stretch to fit" off: the picture is shown at its whole-number scale
expect "Stretch to fit unticked" "$(probe_value "$(probe dialog)" checked 1003)" 0
click_control 1
MAIN=$(pw_find_window '^Pomelira/bLIX$' 30) || fail "main window not found"
for _ in $(seq 1 50); do [ "$(probe_value "$(probe screen)" screen)" = 640x480 ] && break; sleep 0.2; done
expect "display mode" "$(probe_value "$(probe screen)" screen)" 640x480
state=$(probe window)
expect "fullscreen window size" "$(probe_value "$state" client)" 640x480
expect "fullscreen window is a popup" "$(probe_value "$state" popup)" 1
expect "fullscreen window is topmost" "$(probe_value "$state" topmost)" 1
pass "the display mode is 640x480 with a topmost popup window over it"

press() { pw_key "$MAIN" "$@"; sleep 0.8; }

box=""
for _ in $(seq 1 40); do
  shot "$E2E_OUT/fs.png"
  box=$(content_box "$E2E_OUT/fs.png")
  [ -n "$box" ] && break
  sleep 0.5
done
if [ -n "$box" ]; then
  press p   # a still picture, so that only the keys change the screen
  shot "$E2E_OUT/scale2.png"
  box=$(content_box "$E2E_OUT/scale2.png")
  [ -n "$box" ] || fail "the picture went black on pause"
  inside "$box" 0 40 640 440 || fail "scale 2 picture at $box, outside 640x400+0+40"
  press Next
  shot "$E2E_OUT/scale1x.png"
  narrow=$(content_box "$E2E_OUT/scale1x.png")
  inside "$narrow" 160 40 480 440 || fail "Page Down: picture at $narrow, outside 320x400+160+40"
  press Prior
  shot "$E2E_OUT/back.png"
  same_image "$E2E_OUT/scale2.png" "$E2E_OUT/back.png" || fail "Page Up did not bring back scale 2"
  press KP_Multiply
  shot "$E2E_OUT/stretched.png"
  stretched=$(content_box "$E2E_OUT/stretched.png")
  [ "$(height_of "$stretched")" -gt "$(height_of "$box")" ] || fail "keypad * did not stretch: $stretched vs $box"
  press KP_Multiply
  shot "$E2E_OUT/back.png"
  same_image "$E2E_OUT/scale2.png" "$E2E_OUT/back.png" || fail "keypad * did not return to scale 2"
  pass "picture centred at scale 2; Page Down, Page Up and keypad * change it"
  press p
else
  fail "the screen stayed black for 20 s"
fi
kill -0 "$DEMO_PID" 2>/dev/null || fail "the demo ended before Escape"

pw_key "$MAIN" Escape
restored=""
for _ in $(seq 1 300); do
  size=$(desktop_size)
  [ "$size" = 1024x768 ] && restored=1
  kill -0 "$DEMO_PID" 2>/dev/null || break
  sleep 0.05
done
wait_demo 30
# The demo may put the mode back and end between two looks; then the mode is
# read once more after the end.
[ -n "$restored" ] || { [ "$(desktop_size)" = 1024x768 ] && restored=1; }
expect "exit code after Escape" "$PW_EXIT_CODE" 0
expect "desktop mode put back" "$restored" 1
pass "Escape restores the desktop's mode and ends with code 0"
echo "PASS: fullscreen run"
