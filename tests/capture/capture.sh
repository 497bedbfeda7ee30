#!/usr/bin/env bash
# pomelira-capture end to end on the host: the raw outputs line up with the
# virtual time, the cue log is well formed, the encoded file has its two
# streams, and bad command lines are refused with a message.
set -euo pipefail
capture=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

# Bad command lines: exit code 2 and a message naming the problem.
while IFS='|' read -r args message; do
  set +e
  out=$("$capture" $args 2>&1 >/dev/null); code=$?
  set -e
  [ "$code" = 2 ] || fail "'$args' exited $code"
  grep -q -- "$message" <<<"$out" || fail "'$args' said: $out"
done <<'CASES'
|no output file given
--scale 0 out.mp4|--scale takes a whole number
--scale 9 out.mp4|--scale takes a whole number
--refresh x out.mp4|--refresh takes a whole number
--hidden-at -1 out.mp4|--hidden-at takes seconds
--quit-at|--quit-at needs a value
--bogus out.mp4|unknown option --bogus
a.mp4 b.mp4|more than one output file
CASES

# Raw: 4 s at 50 Hz, scale 2 with the 4:3 correction (640x480).
"$capture" --raw --scale 2 --aspect --refresh 50 --quit-at 4 --cue-log cues.txt demo.y4m >summary.txt 2>progress.txt
[ -s demo.y4m ] && [ -s demo.wav ] || fail "raw outputs missing"
head -c 64 demo.y4m | head -n1 | grep -q '^YUV4MPEG2 W640 H480 F50:1 .*C444$' || fail "y4m header: $(head -n1 demo.y4m)"
header=$(head -n1 demo.y4m | wc -c)
size=$(stat -c %s demo.y4m)
frame=$((6 + 640 * 480 * 3))
[ $(((size - header) % frame)) = 0 ] || fail "y4m is not whole frames"
frames=$(((size - header) / frame))
seconds=$(sed -n 's/^pomelira-capture: \([0-9.]*\) s.*/\1/p' summary.txt)
[ -n "$seconds" ] || fail "no summary: $(cat summary.txt)"
# One frame per refresh up to the end, plus the final one.
expected=$(awk -v s="$seconds" 'BEGIN { printf "%d", s * 50 + 1.999 }')
[ "$frames" -ge $((expected - 1)) ] && [ "$frames" -le $((expected + 1)) ] || fail "$frames frames for $seconds s"
wavbytes=$(($(stat -c %s demo.wav) - 44))
wavframes=$((wavbytes / 4))
awk -v n="$wavframes" -v s="$seconds" 'BEGIN { exit !(n >= s * 44100 && n <= (s + 0.05) * 44100) }' ||
  fail "$wavframes music frames for $seconds s"
# Quit at 4 s: the end comes within a frame tick and the last present is black.
awk -v s="$seconds" 'BEGIN { exit !(s >= 4 && s < 4.1) }' || fail "ended at $seconds s"
awk '!($1 ~ /^[0-9]+\.[0-9][0-9][0-9]$/ && ($2 ~ /^[0-9]+$/ || $2 == "fade" || $2 == "black") && $3 ~ /^[0-9]+$/ && $4 ~ /^[0-9]+$/) { exit 1 }
     $1 + 0 < last { exit 1 } { last = $1 + 0 }' cues.txt || fail "malformed or unordered cue log"
[ "$(tail -n1 cues.txt | cut -d' ' -f2)" = black ] || fail "last present is not black"
grep -q ' fade ' cues.txt || fail "no title fade in the first 4 s"

# Encoded: H.264 video and AAC audio of the same length.
"$capture" --quit-at 2 demo.mp4 >/dev/null 2>&1 || fail "mp4 capture failed"
streams=$(ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 demo.mp4)
grep -q '^h264,320,200$' <<<"$streams" || fail "video stream: $streams"
grep -q '^aac' <<<"$streams" || fail "audio stream: $streams"
echo "capture: ok ($frames frames, $seconds s)"
