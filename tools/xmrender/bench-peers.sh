#!/usr/bin/env bash
# bench-peers.sh [MODULE.xm] — render speed of xmrender against openmpt123 and
# xmp on the same module at the same class of interpolation, as real-time
# factors (seconds of music per second of CPU) and ratios. Builds the
# optimised host tools first; without a module it makes the benchmark module.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
cmake --preset host-release >/dev/null
cmake --build --preset host-release -j2 --target xmrender xmprobes >/dev/null
bin=$root/build/host-release/tools/xmrender
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
module=${1:-}
if [ -z "$module" ]; then "$bin/xmprobes" --bench "$work"; module=$work/bench.xm; fi
cp "$module" "$work/m.xm"
seconds=$("$bin/xmrender" "$work/m.xm" "$work/x.wav" | sed -E 's/.* ([0-9.]+) s at .*/\1/')
cpu() {  # user+sys seconds of a command, best of 3
  local best=999999 t
  for _ in 1 2 3; do
    /usr/bin/time -o "$work/time" -f "%U %S" "$@" >/dev/null 2>&1
    t=$(awk '{print $1 + $2}' "$work/time")
    best=$(awk -v a="$best" -v b="$t" 'BEGIN{print (b < a) ? b : a}')
  done
  echo "$best"
}
row() {  # row LABEL CPU_SECONDS
  awk -v l="$1" -v c="$2" -v s="$seconds" 'BEGIN{printf "%-34s %8.3f s CPU  %8.1fx real time\n", l, c, (c > 0 ? s / c : 0)}'
}
echo "module: $module ($seconds s of music)"
for class in linear cubic; do
  case $class in linear) ompt=2; xmpi=linear ;; cubic) ompt=4; xmpi=spline ;; esac
  ours=$(cpu "$bin/xmrender" "$work/m.xm" "$work/x.wav" --interpolation $class)
  peer1=$(cd "$work" && cpu openmpt123 --quiet --render --force --samplerate 44100 --no-float --filter $ompt m.xm)
  peer2=$(cpu xmp --quiet -f 44100 -i $xmpi -o "$work/p.wav" "$work/m.xm")
  row "xmrender --interpolation $class" "$ours"
  row "openmpt123 --filter $ompt" "$peer1"
  row "xmp -i $xmpi" "$peer2"
  awk -v o="$ours" -v a="$peer1" -v b="$peer2" \
    'BEGIN{printf "  speed ratio: %.2fx openmpt123, %.2fx xmp (above 1 = xmrender faster)\n", a / o, b / o}'
done
