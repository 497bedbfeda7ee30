#!/usr/bin/env bash
# The 32-bit Windows lane: boots the guest (guest.sh) under QEMU's software
# CPU with the 32-bit build on a second disk, lets it run inside.sh, and
# reports each of its tests like ctest does, closing line included.
#   tests/win32lane/run.sh     from anywhere; needs build/win32 built
# The 64-bit exe renders the song reference that the 32-bit one must match
# (build/win64's e2e_song_reference, built here when missing).
# Environment: POMELIRA_WIN32_LANE_LIMIT  seconds the guest may run (3000).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
out=$repo/build/win32lane
limit=${POMELIRA_WIN32_LANE_LIMIT:-3000}
log() { echo "[win32 lane] $*"; }
stage_start=$SECONDS
stage() { log "$1: $((SECONDS - stage_start)) s"; stage_start=$SECONDS; }

qemu_pid=""
stop_guest() {
  [ -n "$qemu_pid" ] || return 0
  kill "$qemu_pid" 2>/dev/null && sleep 1
  kill -9 "$qemu_pid" 2>/dev/null
  wait "$qemu_pid" 2>/dev/null
  qemu_pid=""
}
trap stop_guest EXIT
trap 'exit 130' INT TERM

[ -f "$repo/build/win32/shell/pomelira.exe" ] || { log "build/win32 is not built"; exit 1; }
guest=$("$here/guest.sh") || { log "the guest could not be built"; exit 1; }
stage "guest ready ($guest)"

rm -rf "$out"
stage_dir=$out/stage/pomelira-lane
mkdir -p "$stage_dir" "$out/results"

# The song as the 64-bit exe renders it.
reference_exe=$repo/build/win64/tests/e2e/e2e_song_reference.exe
if [ ! -f "$reference_exe" ]; then
  (cd "$repo" && cmake --preset win64 >/dev/null && cmake --build --preset win64 --target e2e_song_reference) ||
    { log "cannot build the 64-bit song reference"; exit 1; }
fi
(cd "$out" && "$repo/tests/harness/wine-run" "$reference_exe" song-reference.raw 1102 >output.txt) ||
  { log "the 64-bit song reference failed"; exit 1; }
grep -E '^(row|end) ' "$out/output.txt" >"$out/song-rows.txt"
(cd "$out" && sha256sum song-reference.raw song-rows.txt >"$stage_dir/song-reference.sha256")
cp "$out/song-rows.txt" "$stage_dir/"
rm -f "$out/song-reference.raw"
stage "64-bit song reference ($(cut -c1-16 <"$stage_dir/song-reference.sha256" | tr '\n' ' '))"

# The Windows-side unit tests as ctest knows them: name, exe, folder.
ctest --test-dir "$repo/build/win32" -N -L unit --show-only=json-v1 | python3 -c '
import json, sys
for test in json.load(sys.stdin)["tests"]:
    folder = next(p["value"] for p in test["properties"] if p["name"] == "WORKING_DIRECTORY")
    print(test["name"], test["command"][-1], folder)
' >"$stage_dir/unit-tests" || { log "cannot list the unit tests"; exit 1; }
expected=(win32_wine_setup $(awk '{ print "win32_" $1 }' "$stage_dir/unit-tests") win32_song_reference
  win32_demo_run win32_e2e_dialog win32_e2e_windowed win32_e2e_fullscreen_focus win32_guest_end)

# The Wine prefix that an earlier run made in this guest, if any: kept beside
# the guest, named after the harness that makes it.
prefix_cache=$guest/wineprefix-$(sha256sum "$repo/tests/harness/wine.sh" | cut -c1-16).tar
prefix_parts=()
if [ -f "$prefix_cache" ]; then
  mkdir -p "$out/stage/root"
  if tar -xf "$prefix_cache" -C "$out/stage/root"; then
    touch "$stage_dir/prefix-from-cache" && prefix_parts=(root)
  else
    log "the saved Wine prefix cannot be read: set up afresh"
    rm -rf "$prefix_cache" "$out/stage/root"
  fi
fi
printf '#!/bin/bash\nexec bash %q %q "$@"\n' "$repo/tests/win32lane/inside.sh" "$repo" >"$stage_dir/start"
echo $((limit - 60)) >"$stage_dir/time-limit"
# The lane disk: a tar unpacked over the guest's root, so that the build and
# the content sit at the paths the build was made for.
rel=${repo#/}
tar -cf "$out/lane.img" -C "$out/stage" pomelira-lane "${prefix_parts[@]}" -C / \
  --exclude='*.obj' --exclude='*.a' --exclude=CMakeFiles --exclude='.ninja*' --exclude='*.stamp' \
  "$rel/build/win32" "$rel/tests" "$rel/assets/content" || { log "cannot pack the lane disk"; exit 1; }
# Room for the results and a new Wine prefix, whose size depends on Wine:
# sparse, so only what the guest writes takes space.
truncate -s 4G "$out/results.img"
stage "lane disk ($(($(stat -c %s "$out/lane.img") / 1048576)) MB)"

# The root image is booted through a throw-away overlay (snapshot=on): the
# cached guest is never written to.
qemu-system-x86_64 -accel tcg,thread=multi -cpu max,-smap -smp 2 -m 4096 \
  -kernel "$guest/vmlinuz" -initrd "$guest/initrd.img" \
  -append "console=ttyS0 root=/dev/vda rw init=/sbin/pomelira-boot quiet" \
  -drive "file=$guest/root.img,format=raw,if=virtio,snapshot=on" \
  -drive "file=$out/lane.img,format=raw,if=virtio,readonly=on" \
  -drive "file=$out/results.img,format=raw,if=virtio" \
  -nic none -display none -monitor none -serial "file:$out/serial.log" -no-reboot </dev/null &
qemu_pid=$!
log "guest booting (QEMU $qemu_pid); its console: $out/serial.log"
shown=0 timed_out=0
while kill -0 "$qemu_pid" 2>/dev/null; do
  if [ $((SECONDS - stage_start)) -ge "$limit" ]; then timed_out=1; break; fi
  # Progress: the lane's own lines from the console as they come.
  total=$(grep -c '^\[lane\]' "$out/serial.log" 2>/dev/null)
  [ "${total:-0}" -gt "$shown" ] && grep '^\[lane\]' "$out/serial.log" | tail -n $((total - shown)) | tr -d '\r'
  shown=${total:-0}
  sleep 5
done
if [ "$timed_out" = 1 ]; then log "the guest ran past $limit s: stopped"; stop_guest; fi
wait "$qemu_pid" 2>/dev/null
qemu_pid=""
stage "guest run"
tar -xf "$out/results.img" -C "$out/results" 2>/dev/null
# The guest's own end is a result too: a guest that hangs after its last test
# (its start script overran, or it never powered off) fails, whatever it
# reported before.
start_exit=$(cat "$out/results/start-exit" 2>/dev/null)
if [ "$timed_out" = 0 ] && [ "$start_exit" = 0 ]; then
  echo "win32_guest_end 0 0" >>"$out/results/results.txt"
else
  echo "win32_guest_end ${start_exit:-124} 0" >>"$out/results/results.txt"
  echo "the guest did not end by itself: its start script's exit ${start_exit:-none}, stopped from outside: $timed_out" \
    >"$out/results/win32_guest_end.log"
fi
# A kept prefix that the guest could not set up with is dropped: the next run
# makes a new one.
if [ -n "${prefix_parts[*]}" ] && ! grep -q '^win32_wine_setup 0 ' "$out/results/results.txt"; then
  log "the kept Wine prefix failed its set-up: dropped"
  rm -f "$prefix_cache"
fi
# A prefix that the guest could not pack whole is not kept.
if [ -s "$out/results/wineprefix.tar" ] && tar -tf "$out/results/wineprefix.tar" >/dev/null 2>&1; then
  mv "$out/results/wineprefix.tar" "$prefix_cache.new" && mv "$prefix_cache.new" "$prefix_cache"
fi
rm -rf "$out/stage"

# One ctest-like line per test; a test with no result failed.
passed=0 failed=0 i=0 bad=()
for name in "${expected[@]}"; do
  i=$((i + 1))
  read -r rc secs < <(awk -v n="$name" '$1 == n { print $2, $3 }' "$out/results/results.txt" 2>/dev/null)
  if [ "${rc:-}" = 0 ]; then status=Passed passed=$((passed + 1))
  else
    if [ -n "${rc:-}" ]; then status="***Failed (exit $rc)"; else status="***Failed (no result)"; fi
    failed=$((failed + 1)) bad+=("$name")
  fi
  printf '%3d/%d Test: %-40s %s  %s sec\n' "$i" "${#expected[@]}" "$name" "$status" "${secs:--}"
  rc="" secs=""
done
for name in "${bad[@]}"; do
  echo "--- $name: the end of its output"
  tail -n 30 "$out/results/$name.log" 2>/dev/null || echo "(no output)"
done
if [ "$failed" -gt 0 ] || [ "$timed_out" = 1 ]; then
  echo "--- the guest's console (the end of $out/serial.log)"
  tail -n 40 "$out/serial.log" | tr -d '\r'
fi
echo
echo "$((passed * 100 / ${#expected[@]}))% tests passed, $failed tests failed out of ${#expected[@]}"
[ "$failed" -eq 0 ]
