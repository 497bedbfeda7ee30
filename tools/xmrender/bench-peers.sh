#!/usr/bin/env bash
# bench-peers.sh [MODULE.xm] — render speed of xmrender against openmpt123 and
# xmp on the same module at the same class of interpolation, as real-time
# factors (seconds of music per second of CPU) and ratios, and at linear
# interpolation against FastTracker 2's own replayer (ft2play, built by
# FT2_ORACLE/build.sh, default ../shared/ft2-oracle beside the checkout) when
# it is there. Builds the optimised host tools first; without a module it
# makes the benchmark module at 16 and at 32 channels and measures both.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
cmake --preset host-release >/dev/null
cmake --build --preset host-release -j2 --target xmrender xmprobes >/dev/null
bin=$root/build/host-release/tools/xmrender
oracle=${FT2_ORACLE:-$root/../shared/ft2-oracle}
ft2play=
if [ -x "$oracle/build.sh" ]; then ft2play=$("$oracle/build.sh" 2>/dev/null) || ft2play=; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ $# -gt 0 ]; then
  modules=("$1")
else
  "$bin/xmprobes" --bench "$work" 16
  "$bin/xmprobes" --bench "$work" 32
  modules=("$work/bench16.xm" "$work/bench32.xm")
fi
cpu() {  # cpu CMD... :: CMD... — user+sys seconds of each, to the microsecond,
  # best of 7 rounds; the commands take turns so load on a shared machine hits all alike
  (cd "$work" && python3 - "$@" <<'PY'
import os, sys
commands, current = [], []
for arg in sys.argv[1:] + ["::"]:
    if arg == "::":
        commands.append(current)
        current = []
    else:
        current.append(arg)
best = [None] * len(commands)
for _ in range(7):
    for i, command in enumerate(commands):
        pid = os.fork()
        if pid == 0:
            null = os.open(os.devnull, os.O_WRONLY)
            os.dup2(null, 1)
            os.dup2(null, 2)
            os.execvp(command[0], command)
        _, status, usage = os.wait4(pid, 0)
        if status != 0:
            sys.exit(f"bench-peers: {command[0]} failed")
        t = usage.ru_utime + usage.ru_stime
        best[i] = t if best[i] is None else min(best[i], t)
print(" ".join(f"{t:.6f}" for t in best))
PY
  )
}
row() {  # row LABEL CPU_SECONDS
  awk -v l="$1" -v c="$2" -v s="$seconds" 'BEGIN{printf "%-34s %8.3f s CPU  %8.1fx real time\n", l, c, (c > 0 ? s / c : 0)}'
}
for module in "${modules[@]}"; do
  cp "$module" "$work/m.xm"
  seconds=$("$bin/xmrender" "$work/m.xm" "$work/x.wav" | sed -E 's/.* ([0-9.]+) s at .*/\1/')
  echo "module: $module ($seconds s of music)"
  for class in linear cubic; do
    case $class in linear) ompt=2; xmpi=linear ;; cubic) ompt=4; xmpi=spline ;; esac
    read -r ours peer1 peer2 < <(cpu "$bin/xmrender" m.xm x.wav --interpolation $class \
      :: openmpt123 --quiet --render --force --samplerate 44100 --no-float --filter $ompt m.xm \
      :: xmp --quiet -f 44100 -i $xmpi -o p.wav m.xm)
    row "xmrender --interpolation $class" "$ours"
    row "openmpt123 --filter $ompt" "$peer1"
    row "xmp -i $xmpi" "$peer2"
    awk -v o="$ours" -v a="$peer1" -v b="$peer2" \
      'BEGIN{printf "  speed ratio: %.2fx openmpt123, %.2fx xmp (above 1 = xmrender faster)\n", a / o, b / o}'
    if [ $class = linear ] && [ -n "$ft2play" ]; then
      # It writes m.xm.wav beside the module and ends where the song first comes back to its start.
      read -r ours ft2 < <(cpu "$bin/xmrender" m.xm x.wav --interpolation linear \
        :: env SDL_AUDIODRIVER=dummy "$ft2play" m.xm --render-to-wav)
      row "xmrender --interpolation linear" "$ours"
      row "ft2play --render-to-wav" "$ft2"
      awk -v o="$ours" -v f="$ft2" 'BEGIN{printf "  speed ratio: %.2fx ft2play (above 1 = xmrender faster)\n", f / o}'
    fi
  done
done
