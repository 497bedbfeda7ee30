#!/bin/bash
# Renders every module listed in criteria.txt as reference or endless with
# FastTracker 2's own replayer (ft2play, built by the ft2-oracle's build.sh)
# and keeps only the figures the suite compares, in reference/. Run it after
# adding a module; the test itself never needs ft2play.
#   make-reference.sh PATH/TO/music_behaviour_suite [FT2_ORACLE_DIR]
set -euo pipefail
suite=$(readlink -f "${1:?usage: make-reference.sh PATH/TO/music_behaviour_suite [FT2_ORACLE_DIR]}")
oracle=${2:-$(cd "$(dirname "$0")/../../../.." && pwd)/shared/ft2-oracle}
here=$(cd "$(dirname "$0")" && pwd)
ft2play=$("$oracle/build.sh")
limit=60  # the suite's own limit
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$here/reference"
rm -f "$here/reference/"*.txt "$here/reference/"*.spectra
grep -v "^#" "$here/criteria.txt" | while read -r module criterion span _; do
  case $criterion in reference | endless) ;; *) continue ;; esac
  seconds=${span:-$limit}
  rm -rf "$work/r" && mkdir "$work/r" && cp "$here/$module.xm" "$work/r/m.xm"
  # The tracker plays a song for ever: stop it once it has rendered past the limit, or after 300 s.
  (cd "$work/r" && SDL_AUDIODRIVER=dummy exec "$ft2play" m.xm --render-to-wav </dev/null >/dev/null 2>&1) &
  pid=$! started=$SECONDS
  while kill -0 $pid 2>/dev/null; do
    if [ "$(stat -c %s "$work/r/m.xm.wav" 2>/dev/null || echo 0)" -gt $((44 + (seconds + 1) * 176400)) ] ||
      [ $((SECONDS - started)) -gt 300 ]; then
      kill -TERM $pid 2>/dev/null || true
      break
    fi
    sleep 0.05
  done
  wait $pid 2>/dev/null || true
  sox -q "$work/r/m.xm.wav" "$work/$module.wav" trim 0 $seconds
  "$suite" --figures "$work/$module.wav" "$here/reference/$module.txt"
done
