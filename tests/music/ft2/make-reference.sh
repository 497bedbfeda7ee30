#!/bin/bash
# Renders the modules judged against a reference with openmpt123 (which plays
# nearly all of them as FastTracker 2 does) and keeps only the figures the
# suite compares, in reference/. Run it after adding such a module; the test
# itself never needs openmpt123.
#   make-reference.sh PATH/TO/music_behaviour_suite
set -euo pipefail
suite=${1:?usage: make-reference.sh PATH/TO/music_behaviour_suite}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$here/reference"
grep -v "^#" "$here/criteria.txt" | while read -r module criterion _; do
  [ "$criterion" = reference ] || continue
  cp "$here/$module.xm" "$work/"
  openmpt123 --quiet --render --samplerate 44100 --no-float --dither 0 --output-type wav --end-time 60 "$work/$module.xm" >/dev/null
  "$suite" --figures "$work/$module.xm.wav" "$here/reference/$module.txt"
done
