#!/bin/bash
# Renders assets/content/module.xm with the two reference players and checks
# what a listener would notice first: both play 101.3 s (+-0.1), the mix
# peaks below full scale, and no order is silent.
set -euo pipefail

module=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; exit 1; }
within() { awk -v v="$1" 'BEGIN { exit !(v >= 101.2 && v <= 101.4) }'; }

for tool in openmpt123 xmp sox soxi; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 0; }
done

# openmpt123 reports the song length it computes from the patterns.
info=$(openmpt123 --info "$module" 2>&1)
mpt=$(sed -n 's/^Duration\.*: *\([0-9]*\):\([0-9.]*\).*/\1 \2/p' <<<"$info" | awk '{ print $1 * 60 + $2 }')
[[ -n $mpt ]] || fail "openmpt123 gave no duration: $info"
within "$mpt" || fail "openmpt123 duration $mpt s"
echo "openmpt123 duration: $mpt s"

# xmp: the length of what it renders.
xmp --quiet --driver wav --output "$work/xmp.wav" "$module" >/dev/null 2>&1 || true
[[ -s $work/xmp.wav ]] || fail "xmp rendered nothing"
xmpSeconds=$(soxi -D "$work/xmp.wav" 2>/dev/null)
within "$xmpSeconds" || fail "xmp duration $xmpSeconds s"
echo "xmp duration: $xmpSeconds s"

openmpt123 --batch --quiet --force --samplerate 44100 --no-float --output "$work/mpt.wav" \
  "$module" >/dev/null 2>&1
peak=$(sox "$work/mpt.wav" -n stats 2>&1 | awk '/^Pk lev dB/ { print $4 }')
awk -v p="$peak" 'BEGIN { exit !(p < -1.0) }' || fail "peak $peak dBFS is not below full scale"
echo "peak: $peak dBFS"

order_seconds=$(awk 'BEGIN { printf "%.6f", 64 * 4 * 2.5 / 139 }')
for ((i = 0; i < 22; i++)); do
  start=$(awk -v i="$i" -v o="$order_seconds" 'BEGIN { printf "%.3f", i * o }')
  rms=$(sox "$work/mpt.wav" -n trim "$start" "$order_seconds" stats 2>&1 |
    awk '/^RMS lev dB/ { print $4 }')
  awk -v r="$rms" 'BEGIN { exit !(r > -45.0) }' || fail "order $i is silent (RMS $rms dB)"
done
echo "every order sounds"
