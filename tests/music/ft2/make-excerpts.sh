#!/bin/bash
# Renders each module listed in excerpts.txt with FastTracker 2's own
# replayer (ft2play, built by the ft2-oracle's build.sh) and keeps a quarter
# of a second from the start given, as raw 16-bit stereo, in excerpts/.
# Run it after changing the list; the test never needs ft2play.
#   make-excerpts.sh [FT2_ORACLE_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
oracle=${1:-$root/../shared/ft2-oracle}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$here/excerpts"
grep -v "^#" "$here/excerpts.txt" | while read -r module start _; do
  name=$(basename "$module" .xm)
  "$here/ft2-render.sh" "$root/$module" "$(awk -v s="$start" 'BEGIN{print s + 1}')" "$work/$name.wav" "$oracle"
  sox -q "$work/$name.wav" -t raw -e signed-integer -b 16 -L "$here/excerpts/$name.s16" trim "$start" 0.25
done
