#!/usr/bin/env bash
# Whole passes under Wine, music off: without loop the demo ends by itself
# with code 0 after the ending's fade; with loop the picture goes black after
# the ending, the music starts again from its beginning (read from the
# program) and the titles come again, and Escape ends the run.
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

# The loop's restart, read from the program itself: its music position
# reaches the ending (order 21) and then starts again from order 0.
start_windowed_run 1
while within "$(run_seconds)" 0 90; do sleep 0.5; done
: >"$E2E_OUT/loop.txt"
restart=""
while [ -z "$restart" ] && within "$(run_seconds)" 0 140; do
  position=$(probe position | awk '$1 == "position" { print $2, $3 }')
  echo "$(run_seconds) $position" >>"$E2E_OUT/loop.txt"
  restart=$(awk '$2 >= 21 { ending = 1 } ending && $2 == 0 && NF == 3 { print $1; exit }' "$E2E_OUT/loop.txt")
  sleep 0.1
done
kill -0 "$DEMO_PID" 2>/dev/null || fail "the looping demo ended"
[ -n "$restart" ] || fail "the music did not start again from order 0 after the ending (positions in loop.txt)"
playing=""
for _ in $(seq 1 50); do
  position=$(probe position | awk '$1 == "position" { print $2 * 256 + $3 }')
  [ -n "$position" ] && [ "$position" -ge 8 ] && { playing=1; break; }
  sleep 0.2
done
[ -n "$playing" ] || fail "the music did not play on from its beginning after the restart"
# The new pass begins with the black lead-in and the titles.
lit_again=""
for _ in $(seq 1 40); do
  [ "$(brightness)" -gt 16 ] && { lit_again=1; break; }
  sleep 0.25
done
[ -n "$lit_again" ] || fail "no picture after the music started again"
pass "with loop the music starts again at $restart s and the titles come back"
pw_key "$MAIN" Escape
wait_demo 30
expect "exit code after Escape" "$PW_EXIT_CODE" 0
echo "PASS: whole passes with and without loop"
