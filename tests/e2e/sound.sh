#!/usr/bin/env bash
# "Run demo" in a window with music on, through a sound server's null sink:
# waveOut -> winepulse in real time, recorded from the sink's monitor as a
# listener would hear it. What is heard is exactly what the engine renders,
# from the first row to the demo's ending, not silent and not clipped, with
# no music lost or repeated, and the demo's own queue runs dry at most 4
# times; gaps below waveOut (a sound server starved by a busy machine) are
# measured and said. While it plays, the position the demo reports is the
# row being heard at that moment: at the median change of row, within two and
# a half output buffers of the heard one.
#   sound.sh EXE PROBE OUTDIR SONG_REFERENCE
set -uo pipefail
source "$(dirname "$0")/common.sh" "$1" "$2" "$3"
reference_exe=$(realpath "$4")
# The recording's length is the clock the positions are checked against, so
# it is kept in memory: on disk, its writes wait behind whatever else the
# machine is writing back (a guest image built beside the tests), and the
# recording falls behind what the sink has played.
record_dir=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'pw_pulse_end; rm -rf "$record_dir"; e2e_end' EXIT

rate=44100
buffer_frames=1102   # the demo's waveOut buffer: 25 ms
record=$record_dir/sound.raw samples=$E2E_OUT/sound-positions.txt
reference=$E2E_OUT/song-reference.raw timeline=$E2E_OUT/song-rows.txt
rm -f "$samples"
(cd "$E2E_OUT" && pw_run 60 "$reference_exe" song-reference.raw "$buffer_frames" >"$timeline") || fail "no song reference"

pw_pulse_begin || fail "the sound server did not start"
export PULSE_SERVER=$PW_PULSE_SERVER
pw_pulse_record "$record"
start_demo
DEMO_LOG=$PW_LAST_LOG
click_control 1010   # a window: no mode change needed
[ "$(probe_value "$(probe dialog)" checked 1009)" = 1 ] || fail "Music is not ticked by default"
click_control 1
MAIN=$(pw_find_window '^Pomelira/bLIX$' 30) || fail "main window not found"

# While it plays: the probe asks for the position every 2 ms for 2 s at a
# time and reads the recording's length on both sides of each question, so
# each look brackets the heard position to a few milliseconds. Between
# looks, the recording's length against the wall clock shows whether the
# sink plays in real time.
win_record="Z:${record//\//\\}"
recorded_bytes() { stat -c %s "$record"; }
sleep 8
while main_window_visible; do
  echo "clock $(date +%s.%N) $(recorded_bytes)" >>"$samples"
  pw_run "$(patient 20)" "$E2E_PROBE" positions "$win_record" 2000 | tr -d '\r' | grep -E '^(first|last) ' >>"$samples"
  sleep 4
done
wait_demo 60
expect "exit code at the end of the demo" "$PW_EXIT_CODE" 0
# The demo says on stderr how often its own queue ran dry.
dry=$(sed -nE 's/.*ran dry ([0-9]+) times.*/\1/p' "$DEMO_LOG" | tail -n1)
sleep 1   # the last of the sound reaches the monitor
bytes=$(recorded_bytes)
pw_pulse_end
[ -s "$record" ] || fail "nothing was recorded from the null sink"

python3 - "$record" "$reference" "$timeline" "$samples" "$rate" "$buffer_frames" "$bytes" "${dry:-0}" <<'PY' || exit 1
import array, sys
record, reference, timeline, samples, rate, buffer_frames, recorded_bytes, dry = sys.argv[1:]
rate, buffer_frames, recorded_bytes, dry = int(rate), int(buffer_frames), int(recorded_bytes), int(dry)

def fail(text):
    print("FAIL:", text)
    sys.exit(1)

def frames_of(path, size=None):
    # One 32-bit word per stereo frame: frames compare as whole numbers.
    words = array.array("i")
    with open(path, "rb") as f:
        data = f.read() if size is None else f.read(size)
    words.frombytes(data[:len(data) - len(data) % 4])
    return words

heard = frames_of(record, recorded_bytes)
song = frames_of(reference)
rows = []
for line in open(timeline):
    kind, *numbers = line.split()
    if kind == "row":
        rows.append(tuple(map(int, numbers)))
ending = max(frame for order, row, frame in rows if (order, row) == (21, 52))
clocks, looks = [], []
for line in open(samples):
    kind, *values = line.split()
    if kind == "clock":
        clocks.append((float(values[0]), int(values[1])))
    else:
        looks.append((kind, *map(int, values[:4]), *map(float, values[4:])))
if len(clocks) < 5:
    fail(f"only {len(clocks)} rounds of looks while the demo played")

# The sink plays in real time: between the first and the last round of looks
# the recording grew by as much sound as time went by.
wall = clocks[-1][0] - clocks[0][0]
grown = (clocks[-1][1] - clocks[0][1]) / 4 / rate
if abs(grown - wall) > 0.01 * wall:
    fail(f"{grown:.2f} s recorded in {wall:.2f} s: the sink did not play in real time")

# Walk the recording against the song: each recorded frame is the song's next
# frame, or silence where the sound system ran late (a gap); where it dropped
# a few frames, the song picks up again a little further on. heard_song[k] is
# the song frame being heard at recorded frame k.
start = next((k for k, v in enumerate(heard) if v), None)
if start is None:
    fail("the recording is silent")
song_start = next(j for j, v in enumerate(song) if v)
song_bytes = song.tobytes()
heard_song = [0] * len(heard)

def sounding_run(k, most):
    """How many frames from k sound before the next silent one, up to most."""
    return next((i for i, v in enumerate(heard[k:k + most]) if v == 0), min(most, len(heard) - k))

def pick_up(k, j):
    """The song frame near j where the recording goes on from frame k, or None.
    The pattern stops at a gap: a device that dropped frames may fall silent
    a few frames later."""
    run = sounding_run(k, 32)
    if run < 8:
        return None
    pattern, low = heard[k:k + run].tobytes(), max(j - 4096, 0)
    at = song_bytes.find(pattern, 4 * low, 4 * (j + 8192))
    while at >= 0 and at % 4:
        at = song_bytes.find(pattern, at + 1, 4 * (j + 8192))
    return None if at < 0 else at // 4

def torn(k):
    """A few frames between two gaps: what a late device left of a buffer."""
    return sounding_run(k, 8) < 8 and k + sounding_run(k, 8) < len(heard)

j, gaps, gap_runs, skipped, k = song_start, 0, 0, 0, start
in_gap = False
while k < len(heard) and j < len(song):
    if heard[k] == song[j]:
        j += 1
        in_gap = False
    elif heard[k] == 0 or torn(k):
        gaps += 1
        gap_runs += 0 if in_gap else 1
        in_gap = True
    else:
        in_gap = False
        resumed = pick_up(k, j)
        if resumed is None:
            break  # the demo's ending: the song stops there, cut and faded
        skipped += abs(resumed - j)
        j = resumed
        continue
    heard_song[k] = j
    k += 1
for rest in range(k, len(heard)):
    heard_song[rest] = j
song_heard, time_taken = j - song_start, k - start
# One line for the figures, whether the checks below pass or not.
print(f"gaps: {gap_runs} in this pass, {gaps / rate * 1000:.0f} ms in all, over {time_taken / rate:.1f} s heard")
if j < ending:
    fail(f"the sound differs from the song's at {j / rate:.3f} s, before the demo's ending at {ending / rate:.3f} s")

music = array.array("h")
music.frombytes(heard[start:k].tobytes())
peak = max(abs(v) for v in music)
rms = (sum(float(v) * v for v in music[::7]) / len(music[::7])) ** 0.5 / 32768
if peak >= 32767:
    fail("the music clips")
if rms < 0.01:
    fail(f"the music is all but silent (RMS {rms:.4f})")

# Where the heard position was at each look. The sink plays in real time
# (above), so what it had played by wall-clock time t is a straight line, at
# most as far on as the recording was found to be at any moment: the
# recording only trails it, by the blocks the recorder is handed and, on a
# busy machine, by as long as the recorder waits for the CPU (up to 120 ms
# seen). The line is put through the looks where the recording trailed
# least, so the recorder's own delays do not count against the demo.
if not looks:
    fail("the probe saw the demo's row change not once")
line = max(after / 4 - rate * t1 for _, _, after, _, _, _, t1 in looks)
def played(t):
    return int(line + rate * t)
recorder_lag = sorted(played(t1) - after / 4 for _, _, after, _, _, _, t1 in looks)
# A reported row is right when the song frames heard while the demo answered
# overlap the frames of that row. Each look is taken where the demo's row
# changes: it tells how far ahead of the heard row the demo's row began
# ("first" look) or how long after the heard row ended it was still reported
# ("last" look). Wine's clock for a sound-server stream runs a little ahead
# of what the sink has played (16-23 ms in the median change, up to 106 ms
# in single looks on a busy machine; 31 ms on a quiet one, and 44-47 ms since
# the output hands a stopped device to a silent clock): one look may be off
# by six buffers, the median change by two and a half. A demo that reports what it has
# queued runs ahead by the buffers it has handed to the device and the
# sound system has not yet played: 45-104 ms in the median change in four
# runs of five, but 27 ms in one, where winepulse had taken the buffers as
# they came and Wine's clock counted them nearly as queued.
starts = {}
for (order, row, frame), (_, _, after) in zip(rows, rows[1:] + [(0, 0, len(song))]):
    starts.setdefault((order, row), []).append((frame, after))
def heard_at(t):
    return heard_song[min(max(played(t), 0), len(heard) - 1)]
misses, early, late = [], [], []
for kind, before, after, order, row, t0, t1 in looks:
    if (order, row) == (0, 0):
        continue  # the lead-in, before the music starts
    if (order, row) not in starts:
        fail(f"the demo reported order {order} row {row}, which the song never plays")
    heard_from, heard_to = heard_at(t0), heard_at(t1)
    first, end = min(starts[(order, row)], key=lambda span: max(span[0] - heard_to, heard_from - span[1], 0))
    misses.append((max(first - heard_to, heard_from - end, 0), order, row, heard_from, heard_to))
    if kind == "first":
        early.append(first - heard_to)
    else:
        late.append(heard_from - end)
if len(early) < 20:
    fail(f"only {len(early)} changes of row seen while the demo played")
checked, worst = len(misses), max(m[0] for m in misses)
def median(values):
    return sorted(values)[len(values) // 2]
def tenth(values):
    return sorted(values)[len(values) * 9 // 10]
def ms(frames):
    return f"{frames / rate * 1000:.0f}"
print(f"positions: {checked} looks at {len(early)} changes of row; the demo's row began {ms(median(early))} ms before "
      f"the heard one in the median change (one in ten {ms(tenth(early))} or more, the most {ms(max(early))}), "
      f"ended {ms(median(late))} ms after it (one in ten {ms(tenth(late))} or more, the most {ms(max(late))}); "
      f"the worst look {ms(worst)} ms off; the recording trailed the sink by {ms(median(recorder_lag))} ms "
      f"in the median look, {ms(recorder_lag[-1])} at most")
for miss, order, row, heard_from, heard_to in misses:
    if miss > 6 * buffer_frames:
        fail(f"order {order} row {row} reported while the song was heard at {heard_from / rate:.3f}..{heard_to / rate:.3f} s "
             f"({ms(miss)} ms off)")
if median(early) > buffer_frames * 5 // 2:
    fail(f"the demo's row changes {ms(median(early))} ms before the heard one in the median change: "
         "it reports a position ahead of what is heard")
if median(late) > buffer_frames * 5 // 2:
    fail(f"the demo's row changes {ms(median(late))} ms after the heard one in the median change: "
         "it reports a position behind what is heard")

# What the demo owns: the music is neither lost nor repeated, and its own
# queue runs dry no more often than it takes to grow to its largest (4 times:
# 100 ms growing by 50 up to 300). Gaps beyond those are the sound server's,
# below waveOut, starved by a busy machine: measured and said, not failed.
if skipped > 0.01 * song_heard:
    fail(f"{skipped} frames of the song lost or repeated ({skipped / rate * 1000:.0f} ms)")
if dry > 4:
    fail(f"the demo's sound queue ran dry {dry} times")
late_by = time_taken - song_heard
below = "in real time" if abs(late_by) <= 0.01 * song_heard else "NOT in real time, the gaps below waveOut"
print(f"ok: {song_heard / rate:.2f} s of the song heard as rendered in {time_taken / rate:.2f} s, {below} "
      f"({gap_runs} gaps, {gaps / rate * 1000:.0f} ms in all, {skipped} frames skipped; the demo's queue ran dry "
      f"{dry} times); the sink {grown:.2f} s in {wall:.2f} s; RMS {rms:.3f}, peak {peak / 32768:.3f}")
PY
rm -f "$reference"
