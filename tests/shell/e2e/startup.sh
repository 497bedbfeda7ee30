#!/usr/bin/env bash
# The real pomelira.exe under Wine: start-up reaches the launcher dialog with
# the main window still hidden, and "Exit" ends the run with code 0.
set -euo pipefail
source "$(dirname "$0")/../../harness/wine.sh"
exe=$1
pw_session_begin

pw_start "$exe"
dialog=$(pw_find_window '^Pomelira / bLIX$' 30) || { echo "FAIL: no setup dialog"; exit 1; }
sleep 0.5
if xdotool search --onlyvisible --name '^Pomelira/bLIX$' >/dev/null 2>&1; then
  echo "FAIL: main window shown before the dialog was left"; exit 1
fi
# "Run demo" has the focus; Tab moves it to "Exit".
pw_key "$dialog" Tab space
pw_wait "$PW_LAST_PID" 30
[ "$PW_EXIT_CODE" = 0 ] || { echo "FAIL: exit code $PW_EXIT_CODE, expected 0"; exit 1; }
echo "PASS: setup dialog shown, Exit ends with code 0"
