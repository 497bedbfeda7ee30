#!/usr/bin/env bash
# run-fuzz.sh [SECONDS] — builds the loader fuzz target with clang's libFuzzer,
# ASan and UBSan, and fuzzes from the seed corpus (new finds go to a scratch
# corpus under build/, crashes to build/fuzz/). Default: 600 s.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
out=$root/build/fuzz
mkdir -p "$out/corpus"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$root" \
  "$here/LoaderFuzz.cpp" "$root/music/XmLoader.cpp" "$root/music/XmModule.cpp" "$root/music/XmPlayer.cpp" \
  "$root/music/Mixer.cpp" -o "$out/loader-fuzz"
cd "$out"
./loader-fuzz -max_total_time="${1:-600}" -max_len=65536 -rss_limit_mb=2048 -artifact_prefix="$out/" \
  -print_final_stats=1 corpus "$here/corpus"
