#!/usr/bin/env bash
# Whole passes under Wine, music off: without loop the demo ends by itself
# with code 0 after the ending's fade; with loop the picture goes black after
# the ending and the titles come again, and Escape ends the run.
set -uo pipefail
source "$(dirname "$0")/../../e2e/common.sh" "$@"
source "$(dirname "$0")/watch.sh"

within() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v >= lo && v <= hi) }'; }

# The pass lasts about 103 s: the lead-in, 7.3 s of titles, the module up to
# order 21, row 52, and the final fade.
start_windowed_run 0
wait_demo 200
took=$(run_seconds)
expect "exit code at the end of a pass" "$PW_EXIT_CODE" 0
within "$took" 90 130 || fail "the pass ended after $took s"
pass "without loop the demo ends by itself after $took s, code 0"

start_windowed_run 1
while within "$(run_seconds)" 0 95; do sleep 0.5; done
: >"$E2E_OUT/loop.txt"
while within "$(run_seconds)" 0 125; do echo "$(run_seconds) $(brightness)" >>"$E2E_OUT/loop.txt"; done
kill -0 "$DEMO_PID" 2>/dev/null || fail "the looping demo ended"
# After the ending: black for the 100 lead-in ticks at least, then a picture.
restart=$(awk '$2 <= 16 && dark == "" { dark = $1 } $2 > 16 { if (dark != "" && $1 - dark >= 0.8) { print $1; exit } dark = "" }' \
  "$E2E_OUT/loop.txt")
[ -n "$restart" ] || fail "no black pause followed by the titles between 95 s and 125 s"
pass "with loop the titles come again at $restart s"
pw_key "$MAIN" Escape
wait_demo 30
expect "exit code after Escape" "$PW_EXIT_CODE" 0
echo "PASS: whole passes with and without loop"
