#!/bin/bash
# Measures the module as a listener hears it in the two reference players:
# loudness and true peak (EBU R128, ffmpeg's ebur128), loudness per section,
# the share of energy in five bands, and how many picture cues sit on the
# strongest accent (cue_accents.py). Not a test: it prints figures.
#   tools/musicmeasure/measure.sh [module.xm] [work dir]
# Defaults: assets/content/module.xm, build/measure. Needs openmpt123, xmp,
# ffmpeg, sox and python3.
set -euo pipefail

here=$(cd "$(dirname "$0")/../.." && pwd)
module=${1:-$here/assets/content/module.xm}
work=${2:-$here/build/measure}
mkdir -p "$work"

order_seconds=$(awk 'BEGIN { printf "%.6f", 64 * 4 * 2.5 / 139 }')
# name first-order last-order, as the score names its sections
sections=("intro 0 1" "groove 2 4" "theme 5 10" "break 11 11" "build 12 12"
          "high 13 17" "climax 18 20" "outro 21 21")
# Five bands: the bottom (kick and bass weight), low mids, mids, presence, air.
# Steep filters (-t: transition band in Hz) so the shares add up to about 100 %.
bands=("<120Hz:sinc -t 30 -120" "120-500Hz:sinc -t 30 120-500" "500Hz-2kHz:sinc -t 100 500-2000"
       "2-6kHz:sinc -t 300 2000-6000" ">6kHz:sinc -t 500 6000")

render() {  # render PLAYER WAV
  case $1 in
    openmpt123) openmpt123 --batch --quiet --force --samplerate 44100 --no-float \
                  --output "$2" "$module" >/dev/null 2>&1 ;;
    xmp) xmp --quiet -f 44100 -o "$2" "$module" >/dev/null 2>&1 ;;
  esac
}

# ebur128 WAV [start seconds] [length seconds] -> "integrated LUFS true-peak dBFS"
ebur128() {
  local trim=()
  [[ $# -ge 3 ]] && trim=(-ss "$2" -t "$3")
  ffmpeg -hide_banner -nostats "${trim[@]}" -i "$1" -af ebur128=peak=true -f null - 2>&1 |
    awk '/Integrated loudness:/ { s = 1 } s && /I:/ { i = $2 } /True peak:/ { t = 1 }
         t && /Peak:/ { p = $2 } END { print i, p }'
}

mean_square() {  # mean_square WAV SOX-EFFECT... -> mean square of the mono mix
  sox "$1" -n remix 1v0.5,2v0.5 "${@:2}" stats 2>&1 | awk '/^RMS lev dB/ { printf "%.12g", 10 ^ ($4 / 10) }'
}

for player in openmpt123 xmp; do
  wav=$work/$player.wav
  rm -f "$wav"
  render "$player" "$wav"
  [[ -s $wav ]] || { echo "$player rendered nothing"; exit 1; }
  echo "== $player ($(soxi -D "$wav") s)"
  read -r lufs peak < <(ebur128 "$wav")
  echo "integrated $lufs LUFS, true peak $peak dBFS"

  printf 'sections (LUFS):'
  for s in "${sections[@]}"; do
    read -r name first last <<<"$s"
    start=$(awk -v f="$first" -v o="$order_seconds" 'BEGIN { printf "%.3f", f * o }')
    length=$(awk -v f="$first" -v l="$last" -v o="$order_seconds" 'BEGIN { printf "%.3f", (l - f + 1) * o }')
    read -r slufs _ < <(ebur128 "$wav" "$start" "$length")
    printf ' %s %s' "$name" "$slufs"
  done
  echo

  total=$(mean_square "$wav")
  printf 'energy share:'
  for b in "${bands[@]}"; do
    label=${b%%:*}
    read -r -a effect <<<"${b#*:}"
    part=$(mean_square "$wav" "${effect[@]}")
    awk -v l="$label" -v p="$part" -v t="$total" 'BEGIN { printf " %s %.0f %%", l, 100 * p / t }'
  done
  echo

  python3 "$here/tools/musicmeasure/cue_accents.py" "$wav" "$here/sequencer/TimelineTables.cpp"
done
