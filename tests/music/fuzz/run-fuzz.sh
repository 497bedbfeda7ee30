#!/usr/bin/env bash
# run-fuzz.sh [SECONDS] — fuzzes the music engine: every input through the
# loader, and what loads played to the song's end. Builds the clang "fuzz"
# preset (libFuzzer, ASan, UBSan) and runs one job for SECONDS (default 600)
# from the seeds: the committed corpus, the demo's module and the FT2
# behaviour modules of the tests. New inputs go to build/fuzz-run/corpus,
# findings (crash-, leak-, timeout-, oom- files) to build/fuzz-run/findings.
# Ends with one line: executions, time, findings. Exits 1 on any finding:
# copy each into tests/music/fuzz/corpus once it is fixed.
set -euo pipefail
seconds=${1:-600}
[[ $seconds =~ ^[0-9]+$ && $seconds -gt 0 ]] || { echo "usage: run-fuzz.sh [SECONDS]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j2 >/dev/null
fuzzer=$root/build/fuzz/tests/music/music_fuzz

run=$root/build/fuzz-run
mkdir -p "$run/corpus" "$run/findings" "$run/seeds"
cp "$root/assets/content/module.xm" "$run/seeds/"
seeds=("$here/corpus" "$run/seeds")
behaviour=$(find "$root/tests" -name 'PatLoop-Infinite.xm' -printf '%h\n' -quit)
[[ -n $behaviour ]] && seeds+=("$behaviour")
findings() { find "$run/findings" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | sort; }
findings >"$run/findings-before"
log=$run/fuzz.log

# One job; crashes, timeouts and memory blow-ups are recorded and the run goes
# on, so a long run reports everything it finds. The largest real modules are
# about 2.6 MB.
set +e
"$fuzzer" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
  -max_total_time="$seconds" -max_len=3000000 -timeout=30 -rss_limit_mb=2560 \
  -artifact_prefix="$run/findings/" -print_final_stats=1 \
  "$run/corpus" "${seeds[@]}" >"$log" 2>&1
status=$?
set -e
executions=$(grep -oE '^#[0-9]+' "$log" | tail -n1 | tr -d '#')
elapsed=$(grep -oE 'exiting: [0-9]+ time: [0-9]+s' "$log" | tail -n1 | grep -oE '[0-9]+s$' || true)
new=$(findings | comm -13 "$run/findings-before" -)
found=$(grep -c . <<<"$new" || true)
echo "run-fuzz: ${executions:-0} executions in ${elapsed:-${seconds}s}, $found findings (libFuzzer exit $status; log $log)"
[[ -n $new ]] && { echo "$new"; exit 1; }
exit 0
