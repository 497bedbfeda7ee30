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
ft2play=$("$oracle/build.sh")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$here/excerpts"
grep -v "^#" "$here/excerpts.txt" | while read -r module start _; do
  name=$(basename "$module" .xm)
  rm -rf "$work/r" && mkdir "$work/r" && cp "$root/$module" "$work/r/m.xm"
  want=$(awk -v s="$start" 'BEGIN{printf "%d", 44 + (s + 1) * 176400}')
  (cd "$work/r" && SDL_AUDIODRIVER=dummy exec "$ft2play" m.xm --render-to-wav </dev/null >/dev/null 2>&1) &
  pid=$! started=$SECONDS
  while kill -0 $pid 2>/dev/null; do
    if [ "$(stat -c %s "$work/r/m.xm.wav" 2>/dev/null || echo 0)" -gt "$want" ] || [ $((SECONDS - started)) -gt 300 ]; then
      kill -TERM $pid 2>/dev/null || true
      break
    fi
    sleep 0.05
  done
  wait $pid 2>/dev/null || true
  sox -q "$work/r/m.xm.wav" -t raw -e signed-integer -b 16 -L "$here/excerpts/$name.s16" trim "$start" 0.25
done
