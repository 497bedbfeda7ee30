#!/usr/bin/env bash
# The setup dialog on a Wine virtual desktop of 1024x768: its opening state,
# the resolution change, greying by "Fullscreen", "Info", Escape, and the two
# ways out ("Exit", the close box) that end with code 0 and never show the
# main window.
set -uo pipefail
source "$(dirname "$0")/common.sh" "$@"
pw_desktop 1024x768

start_demo
state=$(probe dialog)
pw_screenshot "$E2E_OUT/dialog.png"
for id in 1010 1003 1009; do expect "box $id ticked" "$(probe_value "$state" checked $id)" 1; done
expect "Loop demo unticked" "$(probe_value "$state" checked 1008)" 0

# The resolution list: the catalogue in ascending area, no size twice, every
# label 13 to 15 characters ending in " (Fit)" or six spaces.
labels=$(awk '$1 == "entry" && $2 == 1002 { sub(/^[^[]*\[/, ""); sub(/\]$/, ""); print }' <<<"$state")
[ "$(wc -l <<<"$labels")" -ge 2 ] || fail "too few resolutions: $labels"
prev=0
while IFS= read -r label; do
  size=${label%% *}
  w=${size%x*} h=${size#*x}
  [ $((w * h)) -ge $prev ] || fail "resolutions not in ascending area at $label"
  prev=$((w * h))
  case "$label" in
    "$size (Fit)") [ $((w % 320)) = 0 ] && [ $((h % 200)) = 0 ] || fail "wrong (Fit) on $label" ;;
    "$size      ") [ $((w % 320)) != 0 ] || [ $((h % 200)) != 0 ] || fail "missing (Fit) on $label" ;;
    *) fail "bad label [$label]" ;;
  esac
done <<<"$labels"
[ "$(cut -d' ' -f1 <<<"$labels" | sort | uniq -d)" = "" ] || fail "a resolution listed twice"
grep -qx '1024x768      ' <<<"$labels" || fail "the desktop size 1024x768 is not offered"
first_fit=$(grep -n ' (Fit)$' <<<"$labels" | head -n1 | cut -d: -f1)
expect "opening row (first exact multiple)" "$(probe_value "$state" selected 1002)" $((first_fit - 1))
expect "Stretch to fit on a (Fit) row" "$(probe_value "$state" enabled 1003)" 0
depth=$(awk -v s="$(probe_value "$state" selected 1014)" '$1 == "entry" && $2 == 1014 && $3 == s { print $4, $5 }' <<<"$state")
expect "opening depth" "$depth" "[8 bit]"
rate_count=$(grep -c '^entry 1015 ' <<<"$state")
rate=$(awk -v s="$(probe_value "$state" selected 1015)" '$1 == "entry" && $2 == 1015 && $3 == s { print $4, $5 }' <<<"$state")
if grep -q '^entry 1015 .* \[70 Hz\]$' <<<"$state"; then
  expect "opening rate" "$rate" "[70 Hz]"
else
  expect "rate without 70 Hz on offer" "$(probe_value "$state" selected 1015)" 0
fi
[ "$rate_count" -ge 1 ] || fail "no refresh rate listed"
pass "opening state: $(wc -l <<<"$labels") resolutions, $(tr '\n' '|' <<<"$labels")"

# A resolution that needs stretching enables "Stretch to fit".
row640=$(grep -nx '640x480      ' <<<"$labels" | cut -d: -f1)
[ -n "$row640" ] || fail "640x480 not offered"
choose_entry 1002 $((row640 - 1))
state=$(probe dialog)
expect "selected row" "$(probe_value "$state" selected 1002)" $((row640 - 1))
expect "Stretch to fit on 640x480" "$(probe_value "$state" enabled 1003)" 1
expect "depth after the change" "$(awk -v s="$(probe_value "$state" selected 1014)" '$1 == "entry" && $2 == 1014 && $3 == s { print $4, $5 }' <<<"$state")" "[8 bit]"
pass "resolution change refills the lists and enables Stretch to fit"

# Unticking "Fullscreen" greys the fullscreen controls; ticking brings them back.
click_control 1010
state=$(probe dialog)
expect "Fullscreen unticked" "$(probe_value "$state" checked 1010)" 0
for id in 1002 1014 1015 1003 1007 1013; do expect "control $id greyed" "$(probe_value "$state" enabled $id)" 0; done
click_control 1010
state=$(probe dialog)
for id in 1002 1014 1015 1003 1007 1013; do expect "control $id enabled again" "$(probe_value "$state" enabled $id)" 1; done
expect "Stretch to fit keeps its tick" "$(probe_value "$state" checked 1003)" 1
pass "Fullscreen greys and restores the fullscreen controls"

# Escape does nothing; "Info" opens the text file in Notepad and the dialog stays.
xdotool key Escape; sleep 0.5
[ -n "$(probe dialog)" ] || fail "Escape closed the dialog"
click_control 1004
pw_find_window 'Pomelira32' "$(patient 20)" >/dev/null || fail "Info did not open Pomelira32.nfo in Notepad"
probe close Pomelira32.nfo
sleep 0.5
[ -n "$(probe dialog)" ] || fail "the dialog closed after Info"
pass "Escape keeps the dialog; Info opens the text file"

click_control 1006
wait_demo 30
expect "exit code after Exit" "$PW_EXIT_CODE" 0
pass "Exit ends with code 0"

# The close box: the main window must never appear.
start_demo
shown=0
read -r x y < <(awk '$1 == "closebox" { print $2, $3 }' <<<"$(probe dialog)")
pw_click "$x" "$y"
for _ in $(seq 1 50); do
  main_window_visible && shown=1
  kill -0 "$DEMO_PID" 2>/dev/null || break
  sleep 0.1
done
wait_demo 30
expect "exit code after the close box" "$PW_EXIT_CODE" 0
expect "main window shown" "$shown" 0
pass "the close box ends with code 0, main window never shown"
echo "PASS: setup dialog"
