#!/bin/bash
# Renders each module listed in songs.txt with FastTracker 2's own replayer
# (ft2-render.sh) and keeps the sketch of the whole rendering in sketches/.
# Run it after changing the list; the test never needs ft2play.
#   make-sketches.sh PATH/TO/music_ft2_songs [FT2_ORACLE_DIR]
set -euo pipefail
songs=$(readlink -f "${1:?usage: make-sketches.sh PATH/TO/music_ft2_songs [FT2_ORACLE_DIR]}")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$here/sketches"
grep -v "^#" "$here/songs.txt" | while read -r module _; do
  name=$(basename "$module" .xm)
  "$here/ft2-render.sh" "$root/$module" 120 "$work/$name.wav" ${2:+"$2"}
  sox -q "$work/$name.wav" -t raw -e signed-integer -b 16 -L "$work/$name.s16"
  "$songs" --sketch "$work/$name.s16" "$here/sketches/$name.sketch"
done
