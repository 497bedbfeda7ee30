#!/usr/bin/env bash
# A windowed run on an 8-bit desktop ends with the 16 bpp message and exit
# code 0. Needs an 8-bit X screen, so it runs a session of its own (own Xvfb,
# own Wine prefix) whatever session the caller has.
set -euo pipefail
source "$(dirname "$0")/../../harness/wine.sh"
exe=$1
unset POMELIRA_SESSION POMELIRA_WINESERVER_PID DISPLAY
export WINEPREFIX=$PW_ROOT/build/wineprefix-depth8
pw_session_begin 1024x768x8
pw_desktop off
work=$(mktemp -d)
trap 'pw_cleanup; rm -rf "$work"' EXIT

pw_start "$exe" window "Z:$work"
for i in $(seq 1 200); do grep -q '^fatal: ' "$PW_LAST_LOG" && break; sleep 0.1; done
log=$(tr -d '\r' <"$PW_LAST_LOG")
grep -q '^before [0-9]*x[0-9]*x8$' <<<"$log" || { echo "FAIL: the desktop is not 8 bits deep: $log"; exit 1; }
grep -qx 'fatal: This demo requires a 16 bpp desktop resolution or higher' <<<"$log" \
  || { echo "FAIL: no 16 bpp desktop message: $log"; exit 1; }
box=""
for i in $(seq 1 100); do   # the main window stays hidden: the visible one is the box
  box=$(xdotool search --onlyvisible --name '^Pomelira/bLIX$' 2>/dev/null | head -n1 || true)
  [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || { echo "FAIL: no message box"; exit 1; }
pw_key "$box" Return
pw_wait "$PW_LAST_PID" 20
[ "$PW_EXIT_CODE" = 0 ] || { echo "FAIL: exit code $PW_EXIT_CODE, expected 0"; exit 1; }
echo "PASS: 8-bit desktop refused with the 16 bpp message, exit code 0"
