#!/usr/bin/env bash
# compare-peers.sh XMRENDER XMPROBES WORKDIR
# Renders the probe modules with xmrender, openmpt123 and xmp and checks that
# the row starts agree to the millisecond: xmrender's own timeline, and the
# click onsets in every player's audio. Prints one line per module and player.
set -euo pipefail
xmrender=$1; xmprobes=$2; work=$3
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work"
"$xmprobes" "$work"
status=0
compare() {  # compare NAME EXPECTED_FILE ACTUAL_FILE
  python3 - "$@" <<'PY'
import sys
name, expected, actual = sys.argv[1:4]
e = [float(l.split()[2]) for l in open(expected) if not l.startswith("#")]
a = [float(l) for l in open(actual) if l.strip()]
worst = max((abs(x - y) for x, y in zip(e, a)), default=0.0)
ok = len(e) == len(a) and worst <= 1.0
print("%-28s rows %3d/%3d  worst %.3f ms  %s" % (name, len(a), len(e), worst, "ok" if ok else "DIFFERS"))
sys.exit(0 if ok else 1)
PY
}
for xm in "$work"/*.xm; do
  base=${xm%.xm}; name=$(basename "$base")
  "$xmrender" "$xm" "$base.xmrender.wav" --timeline "$base.timeline" >/dev/null
  python3 "$here/onsets.py" "$base.xmrender.wav" >"$base.xmrender.onsets"
  compare "$name xmrender audio" "$base.timeline" "$base.xmrender.onsets" || status=1
  if command -v openmpt123 >/dev/null; then
    (cd "$work" && openmpt123 --quiet --render --force --samplerate 44100 --no-float "$xm" >/dev/null 2>&1)
    python3 "$here/onsets.py" "$xm.wav" >"$base.openmpt.onsets"
    compare "$name openmpt123" "$base.timeline" "$base.openmpt.onsets" || status=1
  fi
  if command -v xmp >/dev/null; then
    xmp --quiet -f 44100 -o "$base.xmp.wav" "$xm" >/dev/null 2>&1
    python3 "$here/onsets.py" "$base.xmp.wav" >"$base.xmp.onsets"
    compare "$name xmp" "$base.timeline" "$base.xmp.onsets" || status=1
  fi
done
exit $status
