#!/usr/bin/env bash
# A windowed run of at least a minute with the music on (with no sound card,
# the silent device keeps its real-time clock): the music position moves at
# the song's own pace, measured against the wall clock; the picture changes
# as it goes; Escape ends the run with code 0.
#   demo_run.sh EXE PROBE OUTDIR ROWS
# ROWS is the song's row table ("row ORDER ROW FRAME" at 44.1 kHz), as the
# song-reference render prints it.
set -uo pipefail
source "$(dirname "$0")/../e2e/common.sh" "$@"
rows=$4
pw_desktop 1024x768
RUN_SECONDS=${DEMO_RUN_SECONDS:-65}

# The window stays where it opened: its client area is read once, since every
# probe is a Wine start of seconds here and the samples must come often.
CLIENT=""
client_shot() {   # client_shot FILE: the main window's client area
  local state
  if [ -z "$CLIENT" ]; then
    state=$(probe window)
    CLIENT=$(awk '$1 == "client" { c = $2 } $1 == "clientorigin" { split($2, p, ","); o = "+" p[1] "+" p[2] }
      END { if (c != "" && o != "") print c o }' <<<"$state")
    [ -n "$CLIENT" ] || fail "the main window's client area not readable: $state"
  fi
  import -window root "$1.full.png"
  convert "$1.full.png" -crop "$CLIENT" +repage "$1"
  rm -f "$1.full.png"
}
now() { date +%s.%N; }
# The song's time in seconds at ORDER ROW, from the row table.
song_seconds() { awk -v o="$1" -v r="$2" '$1 == "row" && $2 == o && $3 == r { printf "%.3f\n", $4 / 44100; exit }' "$rows"; }

start_demo
click_control 1010
expect "Fullscreen unticked" "$(probe_value "$(probe dialog)" checked 1010)" 0
[ "$(probe_value "$(probe dialog)" checked 1009)" = 1 ] || click_control 1009
expect "Music ticked" "$(probe_value "$(probe dialog)" checked 1009)" 1
click_control 1
MAIN=$(pw_find_window '^Pomelira/bLIX$' "$(patient 30)") || fail "main window not found"

# Samples: wall-clock bounds around each position reading (a probe takes
# seconds to start under emulation: the reading lies somewhere between), and
# shots of the picture. The shots come every second or so; a position only
# every 8 s, since a probe on a busy machine can take ten: the pace needs
# only readings far apart, the pictures need many shots.
samples=$E2E_OUT/samples.txt shots=$E2E_OUT/shots.txt
: >"$samples"
: >"$shots"
end=$((SECONDS + RUN_SECONDS))
n=0 next_position=0
position_sample() {
  local before after order row
  before=$(now)
  read -r order row < <(probe position | awk '$1 == "position" { print $2, $3 }')
  after=$(now)
  echo "$n $before $after ${order:--} ${row:--}" | tee -a "$samples"
}
while [ "$SECONDS" -lt "$end" ]; do
  kill -0 "$DEMO_PID" 2>/dev/null || fail "the demo ended by itself after $n shots"
  n=$((n + 1))
  if [ "$SECONDS" -ge "$next_position" ]; then
    position_sample
    next_position=$((SECONDS + 8))
  fi
  client_shot "$E2E_OUT/shot-$n.png"
  echo "$n $(md5sum <"$E2E_OUT/shot-$n.png" | cut -c1-8)" >>"$shots"
  rm -f "$E2E_OUT/shot-$n.png"
  sleep 1
done
position_sample

# The first sample taken once the music has started, and the last.
read -r _ b0 a0 o0 r0 _ < <(awk '$4 != "-" && !($4 == 0 && $5 == 0)' "$samples" | head -n1)
read -r _ b1 a1 o1 r1 _ < <(tail -n1 "$samples")
[ -n "${o0:-}" ] && [ "$o1" != - ] || fail "no music position read"
s0=$(song_seconds "$o0" "$r0") s1=$(song_seconds "$o1" "$r1")
[ -n "$s0" ] && [ -n "$s1" ] || fail "position $o0/$r0 or $o1/$r1 not in the song's row table"
# Pace: the song's seconds per wall-clock second, with the bounds that the
# probes' start-up leaves; the song's pace must lie within them, give or take
# 5 %.
read -r low high mid < <(awk -v s="$s1" -v t="$s0" -v b0="$b0" -v a0="$a0" -v b1="$b1" -v a1="$a1" \
  'BEGIN { d = s - t; printf "%.3f %.3f %.3f\n", d / (a1 - b0), d / (b1 - a0), d / ((a1 + b1) / 2 - (a0 + b0) / 2) }')
echo "song $s0 s -> $s1 s; pace $mid (between $low and $high)"
awk -v l="$low" -v h="$high" 'BEGIN { exit !(l <= 1.05 && h >= 0.95) }' ||
  fail "the music's pace $mid (between $low and $high) is not real time"
awk -v s="$s1" -v t="$s0" 'BEGIN { exit !(s - t >= 45) }' || fail "the music moved only from $s0 s to $s1 s"
pass "the music position moves in real time: pace $mid over $(awk -v a="$s0" -v b="$s1" 'BEGIN { print b - a }') s of song"

pictures=$(awk '{ print $2 }' "$shots" | sort -u | wc -l)
[ "$pictures" -ge 5 ] || fail "only $pictures different pictures in $n shots"
pass "$pictures different pictures in $n shots"

pw_key "$MAIN" Escape
wait_demo 30
expect "exit code after Escape" "$PW_EXIT_CODE" 0
pass "Escape ends the run with code 0"
echo "PASS: demo run"
