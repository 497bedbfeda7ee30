#!/usr/bin/env bash
# The demo as it plays in a window under Wine, music off (the silent device
# keeps time): a black lead-in, the opening titles, black until the first cue,
# then the cue pictures; Escape ends the run with code 0.
set -uo pipefail
source "$(dirname "$0")/../../e2e/common.sh" "$@"

source "$(dirname "$0")/watch.sh"

start_windowed_run 0

# Watch the first 16 s: one sample line "seconds brightness" at a time.
: >"$E2E_OUT/samples.txt"
while :; do
  now=$(run_seconds)
  awk -v n="$now" 'BEGIN { exit !(n < 16) }' || break
  echo "$now $(brightness)" >>"$E2E_OUT/samples.txt"
  cp "$E2E_OUT/now.ppm" "$E2E_OUT/shot-$now.ppm"
done
echo "samples (seconds:brightness): $(awk '{ printf "%s:%s ", $1, $2 }' "$E2E_OUT/samples.txt")"

# The titles fade through black between pictures (a tenth of a second or
# two); the wait for the first cue is black for more than a second, less when
# slow frames stretch the titles. A dark stretch marks that wait only when
# two of its own samples lie 0.3 s or more apart: a fade's black cannot hold
# that long, however far apart a busy machine spaces the samples around it.
read -r first_lit titles_end first_cue < <(awk '
  $2 > 16 && first == "" { first = $1 }
  $2 > 16 && first != "" { if (dark != "" && lastdark - dark >= 0.3 && cue == "") cue = $1; if (cue == "") last = $1; dark = "" }
  $2 <= 16 && first != "" { if (dark == "") dark = $1; lastdark = $1 }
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
within "$wait" 0.6 4.5 || fail "black for ${wait} s before the first cue"
# Fully black: the last title's final fade step reaches the screen although
# nothing is drawn after it for a second. The first sample after the titles
# may still catch the fade's dim last steps; every later one must be black.
wait_max=$(awk -v a="$titles_end" -v b="$first_cue" '$1 > a && $1 < b && seen++ && $2 > m { m = $2 } END { print m + 0 }' "$E2E_OUT/samples.txt")
expect "brightness while waiting for the first cue" "$wait_max" 0
pass "black for ${wait} s, then the first cue picture"
convert "$E2E_OUT/shot-$first_cue.ppm" "$E2E_OUT/first-cue.png" 2>/dev/null || true
rm -f "$E2E_OUT"/shot-*.ppm

pw_key "$MAIN" Escape
wait_demo 30
expect "exit code after Escape" "$PW_EXIT_CODE" 0
pass "Escape ends the run with code 0"
echo "PASS: the demo plays in a window"
