#!/usr/bin/env bash
# The sound server goes away for ten seconds under the playing demo, as when
# a headset is unplugged or a sound service restarts, then comes back:
#   stop    its process is stopped (SIGSTOP), then let go on (SIGCONT)
#   unload  its only sink is unloaded, then loaded again
# In a window, fullscreen at 320x200x8 and at 640x480x32, music on: the
# position the demo reports keeps moving through the outage at the song's
# pace, the pictures go on changing with it, the sound reaches the sink again
# within a few seconds of the return, and Escape ends the run with code 0.
#   outage.sh EXE PROBE OUTDIR SONG_REFERENCE stop|unload
set -uo pipefail
source "$(dirname "$0")/common.sh" "$1" "$2" "$3"
reference_exe=$(realpath "$4")
kind=$5
trap 'pw_pulse_end; e2e_end' EXIT
pw_desktop 1024x768

rate=44100
outage_seconds=10
timeline=$E2E_OUT/outage-rows.txt
(cd "$E2E_OUT" && pw_run 60 "$reference_exe" outage-reference.raw 1102 >"$timeline") || fail "no song reference"
rm -f "$E2E_OUT/outage-reference.raw"

song_position() { probe position | awk '$1 == "position" { print $2, $3 }'; }
wait_for() {   # wait_for SECONDS COMMAND...: until the command succeeds
  local end=$((SECONDS + $(patient "$1"))); shift
  until "$@"; do [ "$SECONDS" -lt "$end" ] || return 1; sleep 0.2; done
}
past_first_cue() { local p; p=$(song_position); [ -n "$p" ] && [ $((${p% *} * 256 + ${p#* })) -gt $((2 * 256 + 4)) ]; }

start_with_music() {   # start_with_music window | RESOLUTION_LABEL DEPTH_LABEL
  start_demo
  DEMO_LOG=$PW_LAST_LOG
  if [ "$1" = window ]; then click_control 1010; else choose_fullscreen_mode "$1" "$2"; fi
  [ "$(probe_value "$(probe dialog)" checked 1009)" = 1 ] || fail "Music is not ticked by default"
  [ "$(probe_value "$(probe dialog)" checked 1008)" = 1 ] && click_control 1008
  click_control 1
  MAIN=$(pw_find_window '^Pomelira/bLIX$' "$(patient 30)") || fail "main window not found"
}

# The sound server goes away and comes back; the moment of its return lands
# in RETURNED_AT (seconds since the epoch).
SINK_MODULE=""
server_away() {
  case $kind in
    stop)
      kill -STOP "$PW_PULSE_PID"
      sleep "$outage_seconds"
      kill "$PW_PULSE_RECORD_PID" 2>/dev/null
      kill -CONT "$PW_PULSE_PID"
      ;;
    unload)
      SINK_MODULE=$(pactl -s "$PW_PULSE_SERVER" list short modules | awk '$2 == "module-null-sink" { print $1; exit }')
      pactl -s "$PW_PULSE_SERVER" unload-module "$SINK_MODULE" || fail "the sink could not be unloaded"
      kill "$PW_PULSE_RECORD_PID" 2>/dev/null
      sleep "$outage_seconds"
      pactl -s "$PW_PULSE_SERVER" load-module module-null-sink sink_name=$PW_PULSE_SINK rate=44100 channels=2 >/dev/null ||
        fail "the sink could not be loaded again"
      ;;
  esac
  RETURNED_AT=$(date +%s.%N)
  pw_pulse_record "$RECORD"
}

# Looks at the position as often as the probe answers, and at the picture
# (its checksum) apart, since a screenshot takes longer.
look_position() {   # look_position LOGFILE
  local position asked
  asked=$(date +%s.%N)
  position=$(song_position)
  [ -n "$position" ] && echo "$asked $(date +%s.%N) $position" >>"$1"
}
look_picture() {   # look_picture LOGFILE
  local shot=$E2E_OUT/outage-now.png
  import -window root "$shot"
  echo "$(date +%s.%N) $(convert "$shot" -format '%#' info:)" >>"$1"
}
run_case() {   # run_case LABEL window | RESOLUTION_LABEL DEPTH_LABEL
  local label=$1 looks=$E2E_OUT/outage-$kind-$1.txt pictures=$E2E_OUT/outage-$kind-$1-pictures.txt lookers
  shift
  RECORD=$E2E_OUT/outage-$kind-$label.raw
  rm -f "$looks" "$pictures" "$RECORD"
  pw_pulse_begin || fail "the sound server did not start"
  export PULSE_SERVER=$PW_PULSE_SERVER
  pw_pulse_record "$E2E_OUT/outage-before.raw"
  start_with_music "$@"
  wait_for 40 past_first_cue || fail "$label: the music did not reach the first cue"
  # Looks go on in the background while the server goes away and comes back.
  ( while :; do look_position "$looks"; sleep 0.1; done ) &
  lookers=("$!")
  ( while :; do look_picture "$pictures"; sleep 0.2; done ) &
  lookers+=("$!")
  PW_OWNED_PIDS+=("${lookers[@]}")
  sleep 3
  local away_at returned_at
  away_at=$(date +%s.%N)
  server_away
  returned_at=$RETURNED_AT
  sleep "$(patient 10)"
  kill "${lookers[@]}" 2>/dev/null
  wait "${lookers[@]}" 2>/dev/null
  kill -0 "$DEMO_PID" 2>/dev/null || fail "$label: the demo ended during the outage"
  pw_key "$MAIN" Escape
  wait_demo 30
  expect "$label: exit code after Escape" "$PW_EXIT_CODE" 0
  cp "$DEMO_LOG" "$E2E_OUT/outage-$kind-$label.log"; grep -q "sound device stopped" "$DEMO_LOG" || fail "$label: no word on stderr of the lost device: $(tr -d '\r' <"$DEMO_LOG")"
  grep -q 'sound device plays again' "$DEMO_LOG" || fail "$label: no word on stderr of the device's return"

  python3 - "$looks" "$pictures" "$timeline" "$away_at" "$returned_at" "$RECORD" "$rate" "$E2E_PATIENCE" "$label" <<'PY' || exit 1
import array, sys
looks, pictures, timeline, away_at, returned_at, record, rate, patience, label = sys.argv[1:]
away_at, returned_at, rate, patience = float(away_at), float(returned_at), int(rate), int(patience)

def fail(text):
    print(f"FAIL: {label}: {text}")
    sys.exit(1)

frame_of = {}
for line in open(timeline):
    kind, *numbers = line.split()
    if kind == "row":
        order, row, frame = map(int, numbers)
        frame_of.setdefault((order, row), frame)
taken = []
for line in open(looks):
    asked, answered, order, row = line.split()
    order, row = int(order), int(row)
    if (order, row) not in frame_of:
        fail(f"reported order {order} row {row}, which the song never plays")
    taken.append(((float(asked) + float(answered)) / 2, frame_of[(order, row)] / rate, float(asked), float(answered)))
shots = [(float(t), checksum) for t, checksum in (line.split() for line in open(pictures))]
if len(taken) < 6:
    fail(f"only {len(taken)} positions read")

# How long the position stood still: the looks come a second or two apart,
# so a standstill shows in what the song lost against the time that went by
# over a stretch of looks (each timed at the middle of the probe's run); a
# busy machine's underruns after the return add to it. The check is on the
# longest the same position was seen: from the end of one look to the start
# of a later look that still saw it.
still = max(max(b[0] - a[0] - (b[1] - a[1]) for b in taken[i + 1:]) for i, a in enumerate(taken[:-1]))
same = max([b[2] - a[3] for i, a in enumerate(taken) for b in taken[i + 1:] if b[1] == a[1]], default=0.0)
# Through the outage and the return the song goes on at its pace, give or
# take the standstill that notices the loss and a busy machine's underruns.
before = [l for l in taken if l[0] < away_at][-1]
last = taken[-1]
wall, song = last[0] - before[0], last[1] - before[1]
pictures = len({checksum for t, checksum in shots if away_at <= t <= returned_at})

heard = array.array("i")
with open(record, "rb") as f:
    data = f.read()
heard.frombytes(data[:len(data) - len(data) % 4])
first = next((k for k, v in enumerate(heard) if v), None)
print(f"{label}: the song fell behind the clock by {still:.2f} s at most over a stretch; one position "
      f"seen for {same:.2f} s at the longest; the song advanced {song:.1f} s "
      f"in {wall:.1f} s; {pictures} pictures during the outage; "
      + ("no sound after the return" if first is None else f"sound again {first / rate:.2f} s after the return"))
if same > 2.5 * patience:
    fail(f"the position stood still for {same:.2f} s at least")
if song < 0.6 * wall / patience or song > wall + 0.5:
    fail(f"the song advanced {song:.1f} s in {wall:.1f} s")
if pictures < 2:
    fail("the picture did not change during the outage")
if first is None or first / rate > 5 * patience:
    fail("the sound did not come back within 5 s of the server")
PY
  pw_pulse_end
  pass "$label: the demo went on through the server's outage ($kind)"
}

run_case window window
run_case full8 '320x200' '8 bit'
run_case full32 '640x480' '32 bit'
echo "PASS: the demo goes on when the sound server goes away ($kind)"
