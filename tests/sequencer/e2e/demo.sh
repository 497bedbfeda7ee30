#!/usr/bin/env bash
# The demo as it plays in a window under Wine, music off (the silent device
# keeps time): a black lead-in, the opening titles, black until the first cue,
# then the cue pictures; Escape ends the run with code 0.
set -uo pipefail
source "$(dirname "$0")/../../e2e/common.sh" "$@"

# The brightest channel value (0..255) of the main window's client area.
brightness() {
  local state x y w h
  state=$(probe window)
  read -r x y < <(awk '$1 == "clientorigin" { split($2, p, ","); print p[1], p[2] }' <<<"$state")
  read -r w h < <(awk '$1 == "client" { split($2, p, "x"); print p[1], p[2] }' <<<"$state")
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$E2E_OUT/now.png" 2>/dev/null
  convert "$E2E_OUT/now.png" -format '%[fx:round(255*maxima)]' info:
}

start_demo
click_control 1010
expect "Fullscreen unticked" "$(probe_value "$(probe dialog)" checked 1010)" 0
if [ "$(probe_value "$(probe dialog)" checked 1009)" = 1 ]; then click_control 1009; fi
expect "Music unticked" "$(probe_value "$(probe dialog)" checked 1009)" 0
click_control 1
MAIN=$(pw_find_window '^Pomelira/bLIX$' 30) || fail "main window not found"
for _ in $(seq 1 50); do main_window_visible && break; sleep 0.1; done
main_window_visible || fail "main window not shown"

# Watch the first 16 s: one sample line "seconds brightness" at a time.
start=$(date +%s.%N)
: >"$E2E_OUT/samples.txt"
while :; do
  now=$(awk -v s="$start" -v n="$(date +%s.%N)" 'BEGIN { printf "%.2f", n - s }')
  awk -v n="$now" 'BEGIN { exit !(n < 16) }' || break
  echo "$now $(brightness)" >>"$E2E_OUT/samples.txt"
  cp "$E2E_OUT/now.png" "$E2E_OUT/shot-$now.png"
done

# The titles fade through black between pictures (a few tenths of a second);
# the wait for the first cue is black for much longer.
read -r first_lit titles_end first_cue < <(awk '
  $2 > 16 && first == "" { first = $1 }
  $2 > 16 && first != "" { if (dark != "" && $1 - dark >= 1.0 && cue == "") cue = $1; if (cue == "") last = $1; dark = "" }
  $2 <= 16 && first != "" && dark == "" { dark = $1 }
  END { print first, last, cue }' "$E2E_OUT/samples.txt")
[ -n "$first_lit" ] || fail "nothing was shown in 16 s"
awk -v t="$first_lit" 'BEGIN { exit !(t >= 0.7) }' || fail "no black lead-in: the first picture came at ${first_lit} s"
[ -n "$first_cue" ] || fail "no cue picture after the titles (titles ${first_lit}..${titles_end} s)"
within() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v >= lo && v <= hi) }'; }
# Eight fades of 945 and 882 ms; the black wait lasts until the music reaches
# order 2, row 1. Sampling is coarse: a few tenths of a second.
titles=$(awk -v a="$first_lit" -v b="$titles_end" 'BEGIN { print b - a }')
within "$titles" 5.8 8.8 || fail "the titles took ${titles} s, expected about 7.3 s"
pass "black lead-in for ${first_lit} s, then the titles for ${titles} s"
wait=$(awk -v a="$titles_end" -v b="$first_cue" 'BEGIN { print b - a }')
within "$wait" 1.0 4.0 || fail "black for ${wait} s before the first cue"
pass "black for ${wait} s, then the first cue picture"
cp "$E2E_OUT/shot-$first_cue.png" "$E2E_OUT/first-cue.png" 2>/dev/null || true
rm -f "$E2E_OUT"/shot-*.png

pw_key "$MAIN" Escape
wait_demo 30
expect "exit code after Escape" "$PW_EXIT_CODE" 0
pass "Escape ends the run with code 0"
echo "PASS: the demo plays in a window"
