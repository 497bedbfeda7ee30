#!/bin/bash
# Renders a module with FastTracker 2's own replayer (ft2play, built by the
# ft2-oracle's build.sh) to a 44.1 kHz stereo WAV. The tracker plays a song
# for ever: it is stopped once it has rendered past the seconds given, or
# after 300 s of work, and the WAV is cut there.
#   ft2-render.sh MODULE.xm SECONDS OUT.wav [FT2_ORACLE_DIR]
set -euo pipefail
module=$(readlink -f "$1") seconds=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
oracle=${4:-$(cd "$here/../../../.." && pwd)/shared/ft2-oracle}
ft2play=$("$oracle/build.sh")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$module" "$work/m.xm"
want=$(awk -v s="$seconds" 'BEGIN{printf "%d", 44 + (s + 1) * 176400}')
(cd "$work" && SDL_AUDIODRIVER=dummy exec "$ft2play" m.xm --render-to-wav </dev/null >/dev/null 2>&1) &
pid=$! started=$SECONDS
while kill -0 $pid 2>/dev/null; do
  if [ "$(stat -c %s "$work/m.xm.wav" 2>/dev/null || echo 0)" -gt "$want" ] || [ $((SECONDS - started)) -gt 300 ]; then
    kill -TERM $pid 2>/dev/null || true
    break
  fi
  sleep 0.05
done
wait $pid 2>/dev/null || true
sox -q -V1 "$work/m.xm.wav" "$out" trim 0 "$seconds"
