#!/bin/bash
# Listening aid: renders a module with openmpt123 to WAV, prints its levels
# (whole song and per order) and draws a spectrogram PNG.
#   tools/modulegen/listen.sh [module.xm] [output dir]
# Defaults: assets/content/module.xm, build/listen. Needs openmpt123 and sox.
set -euo pipefail

here=$(cd "$(dirname "$0")/../.." && pwd)
module=${1:-$here/assets/content/module.xm}
out=${2:-$here/build/listen}
mkdir -p "$out"
wav=$out/module.wav
png=$out/module-spectrogram.png

# 4 ticks of 2.5/139 s per row, 64 rows per order.
order_seconds=$(awk 'BEGIN { printf "%.6f", 64 * 4 * 2.5 / 139 }')

rm -f "$wav"
openmpt123 --batch --quiet --force --samplerate 44100 --no-float --output "$wav" "$module" >/dev/null

echo "== $module"
echo "duration: $(soxi -D "$wav" 2>/dev/null) s"
sox "$wav" -n stats 2>&1 | grep -E 'Pk lev dB|RMS lev dB|Max level|Min level' | sed 's/^/  /'

echo "== per order (start s, peak dB, RMS dB)"
orders=$(awk -v d="$(soxi -D "$wav" 2>/dev/null)" -v o="$order_seconds" 'BEGIN { printf "%d", d / o + 0.5 }')
for ((i = 0; i < orders; i++)); do
  start=$(awk -v i="$i" -v o="$order_seconds" 'BEGIN { printf "%.3f", i * o }')
  read -r peak rms < <(sox "$wav" -n trim "$start" "$order_seconds" stats 2>&1 |
    awk '/^Pk lev dB/ { p = $4 } /^RMS lev dB/ { r = $4 } END { print p, r }')
  printf '  order %2d  %7ss  peak %6s dB  rms %6s dB\n' "$i" "$start" "$peak" "$rms"
done

sox "$wav" -n remix 1,2 spectrogram -x 2000 -y 513 -z 90 -t "$(basename "$module")" -o "$png"
echo "spectrogram: $png"
echo "wav: $wav"
