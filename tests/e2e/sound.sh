#!/usr/bin/env bash
# "Run demo" in a window with music on, through a sound server's null sink:
# waveOut -> winepulse in real time, recorded from the sink's monitor as a
# listener would hear it. What is heard is exactly what the engine renders,
# from the first row to the demo's ending, not silent and not clipped, in real
# time: the gaps of a late device add up to less than 1 % of its length.
# While it plays, the position the demo reports is the row being heard at that
# moment, within one output buffer in the median look.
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
click_control 1010   # a window: no mode change needed
[ "$(probe_value "$(probe dialog)" checked 1009)" = 1 ] || fail "Music is not ticked by default"
click_control 1
MAIN=$(pw_find_window '^Pomelira/bLIX$' 30) || fail "main window not found"

# While it plays: the recording's length just before and just after the demo
# tells its position, with the position in between.
recorded_bytes() { stat -c %s "$record"; }
sleep 8
while main_window_visible; do
  now=$(date +%s.%N)
  before=$(recorded_bytes)
  position=$(probe position | awk '$1 == "position" { print $2, $3 }')
  after=$(recorded_bytes)
  [ -n "$position" ] && echo "$now $before $after $position" >>"$samples"
  sleep 6
done
wait_demo 60
expect "exit code at the end of the demo" "$PW_EXIT_CODE" 0
sleep 1   # the last of the sound reaches the monitor
bytes=$(recorded_bytes)
pw_pulse_end
[ -s "$record" ] || fail "nothing was recorded from the null sink"

python3 - "$record" "$reference" "$timeline" "$samples" "$rate" "$buffer_frames" "$bytes" <<'PY' || exit 1
import array, sys
record, reference, timeline, samples, rate, buffer_frames, recorded_bytes = sys.argv[1:]
rate, buffer_frames, recorded_bytes = int(rate), int(buffer_frames), int(recorded_bytes)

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
taken = [line.split() for line in open(samples)]
if len(taken) < 5:
    fail(f"only {len(taken)} positions sampled while the demo played")

# The sink plays in real time: between the first and the last sample the
# recording grew by as much sound as time went by.
wall = float(taken[-1][0]) - float(taken[0][0])
grown = (int(taken[-1][1]) - int(taken[0][1])) / 4 / rate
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

# A reported row is right when the song frames heard while the demo answered
# overlap the frames of that row, give or take one buffer. The recorder gets
# the sink's sound in blocks of the 10 ms it asks the server for, so the
# recording's length may trail what was heard by a block: a row ahead of it
# is allowed that block more. Wine's clock for a sound-server stream runs
# ahead of what the sink has played by up to 60 ms now and then (30 ms
# typically, sampled each second over a pass): one look may be off by three
# buffers, but the typical look, the median, by one at most. A demo that
# reported what it has queued instead of what is heard is off by the whole
# queue (100 ms or more) in every look.
recorder_block = rate // 100
starts = {}
for (order, row, frame), (_, _, after) in zip(rows, rows[1:] + [(0, 0, len(song))]):
    starts.setdefault((order, row), []).append((frame, after))
misses = []
for _, before, after, order, row in ((t[0], *map(int, t[1:])) for t in taken):
    if (order, row) == (0, 0):
        continue  # the lead-in, before the music starts
    if (order, row) not in starts:
        fail(f"the demo reported order {order} row {row}, which the song never plays")
    heard_from = heard_song[min(before // 4, len(heard) - 1)]
    heard_to = heard_song[min(after // 4, len(heard) - 1)]
    miss = min(max(first - heard_to - recorder_block, heard_from - last, 0) for first, last in starts[(order, row)])
    misses.append((miss, order, row, heard_from, heard_to))
checked, worst = len(misses), max((m[0] for m in misses), default=0)
every = ' '.join(f'{m[0] / rate * 1000:.0f}' for m in misses)
for miss, order, row, heard_from, heard_to in misses:
    if miss > 3 * buffer_frames:
        fail(f"order {order} row {row} reported while the song was heard at {heard_from / rate:.3f}..{heard_to / rate:.3f} s "
             f"({miss / rate * 1000:.0f} ms off; every position, ms off: {every})")
typical = sorted(m[0] for m in misses)[len(misses) // 2] if misses else 0
if typical > buffer_frames:
    fail(f"the reported positions are {typical / rate * 1000:.0f} ms off what was heard in the median look (every one, ms: {every})")
# Checked after the positions: a pass with gaps still says whether the
# pictures followed what was heard.
if abs(time_taken - song_heard) > 0.01 * song_heard:
    fail(f"{song_heard / rate:.2f} s of the song took {time_taken / rate:.2f} s to hear "
         f"({gap_runs} gaps, {gaps / rate * 1000:.0f} ms in all, {skipped} frames skipped): not played in real time; "
         f"{checked} reported positions, the worst {worst / rate * 1000:.0f} ms off what was heard")
print(f"ok: {song_heard / rate:.2f} s of the song heard as rendered in {time_taken / rate:.2f} s "
      f"({gap_runs} gaps, {gaps / rate * 1000:.0f} ms in all, {skipped} frames skipped), "
      f"in real time ({grown:.2f} s recorded in {wall:.2f} s), RMS {rms:.3f}, peak {peak / 32768:.3f}; "
      f"{checked} reported positions, the worst {worst / rate * 1000:.0f} ms off what was heard, "
      f"the median {typical / rate * 1000:.0f} ms")
PY
rm -f "$reference"
