#!/usr/bin/env bash
# "Run demo" in a window with music on, on a sound device whose output the
# harness captures: the music is really heard (and not clipped), and Escape
# still ends the run with code 0.
set -uo pipefail
source "$(dirname "$0")/common.sh" "$@"

capture=$E2E_OUT/sound.raw
rm -f "$capture"
pw_audio_capture "$capture"
trap 'pw_audio_capture off; e2e_end' EXIT

start_demo
click_control 1010   # a window: no mode change needed
click_control 1
MAIN=$(pw_find_window '^Pomelira/bLIX$' 30) || fail "main window not found"
sleep 12             # the lead-in, then the music under the titles
pw_key "$MAIN" Escape
wait_demo 30
expect "exit code after Escape" "$PW_EXIT_CODE" 0

[ -s "$capture" ] || fail "nothing reached the sound device"
# The device takes the first format of the start-up chain: 44.1 kHz, 16 bit, stereo.
stats=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$capture" -n stat 2>&1)
peak=$(awk '/Maximum amplitude/ { print $3 }' <<<"$stats")
rms=$(awk '/RMS +amplitude/ { print $3 }' <<<"$stats")
awk -v r="$rms" 'BEGIN { exit !(r > 0.01) }' || fail "the capture is silent (RMS $rms)"
awk -v p="$peak" 'BEGIN { exit !(p < 0.999) }' || fail "the music clips (peak $peak)"
pass "music heard on the real device: RMS $rms, peak $peak"
rm -f "$capture"
