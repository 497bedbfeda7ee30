#!/usr/bin/env bash
# The real pomelira.exe under Wine: with no usable display mode the launcher
# never opens; the user sees the "Error" box and the run ends with code 1.
set -euo pipefail
source "$(dirname "$0")/../../harness/wine.sh"
exe=$1
pw_session_begin

pw_start "$exe"
box=$(pw_find_window '^Error$' 30) || { echo "FAIL: no error box"; exit 1; }
pw_key "$box" Return
pw_wait "$PW_LAST_PID" 30
[ "$PW_EXIT_CODE" = 1 ] || { echo "FAIL: exit code $PW_EXIT_CODE, expected 1"; exit 1; }
echo "PASS: error box shown, exit code 1"
