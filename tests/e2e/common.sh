# Shared by the end-to-end scripts: arguments, clean-up, the probe and the
# dialog's controls. Usage: source common.sh EXE PROBE OUTDIR
source "$(dirname "${BASH_SOURCE[0]}")/../harness/wine.sh"
E2E_EXE=$(realpath "$1")
E2E_PROBE=$(realpath "$2")
E2E_OUT=$3
mkdir -p "$E2E_OUT"

e2e_owner=0
[ -z "${POMELIRA_SESSION:-}" ] && e2e_owner=1
pw_session_begin

# Leave the shared prefix as we found it (no virtual desktop) and stop what
# this script started; the session itself only when this script began it.
e2e_end() {
  local pid
  for pid in "${PW_OWNED_PIDS[@]}"; do
    [ "$pid" = "${POMELIRA_WINESERVER_PID:-}" ] && continue
    kill "$pid" 2>/dev/null || true
  done
  # A demo stopped in exclusive fullscreen leaves its mode behind, and every
  # later test would find a screen of the wrong size.
  probe desktop >/dev/null 2>&1 || true
  pw_desktop off
  if [ "$e2e_owner" = 1 ]; then pw_cleanup; fi
}
trap e2e_end EXIT

# How much longer than on this machine to wait for a state: a guest with an
# emulated CPU, where each probe is a Wine start of seconds, sets it above 1.
E2E_PATIENCE=${POMELIRA_E2E_PATIENCE:-1}
patient() { echo $(($1 * E2E_PATIENCE)); }   # patient SECONDS: the bound, scaled

fail() { echo "FAIL: $*"; exit 1; }
pass() { echo "ok: $*"; }

probe() { pw_run "$(patient 20)" "$E2E_PROBE" "$@" | tr -d '\r'; }
# The value after "KEY ID" (or after "KEY") in a probe's output.
probe_value() {   # probe_value OUTPUT KEY [ID]
  if [ $# -eq 3 ]; then awk -v k="$2" -v i="$3" '$1 == k && $2 == i { print $3; exit }' <<<"$1"
  else awk -v k="$2" '$1 == k { print $2; exit }' <<<"$1"; fi
}
expect() {   # expect WHAT ACTUAL EXPECTED
  [ "$2" = "$3" ] || fail "$1: got '$2', expected '$3'"
}

# Start the demo from its own folder (so that "Info" finds the text file) and
# wait for the dialog.
start_demo() {
  pushd "$(dirname "$E2E_EXE")" >/dev/null
  pw_start "$E2E_EXE"
  popd >/dev/null
  DEMO_PID=$PW_LAST_PID
  pw_find_window '^Pomelira / bLIX$' "$(patient 30)" >/dev/null || fail "the setup dialog did not open"
  sleep 0.5
}

click_control() {   # click_control ID
  local dialog x y
  dialog=$(probe dialog)
  x=$(awk -v i="$1" '$1 == "center" && $2 == i { print $3 }' <<<"$dialog")
  y=$(awk -v i="$1" '$1 == "center" && $2 == i { print $4 }' <<<"$dialog")
  [ -n "$x" ] || fail "control $1 not found"
  pw_click "$x" "$y"
  sleep 0.4
}

# Picks entry N of a drop-down list the way a user does with the keyboard.
choose_entry() {   # choose_entry LIST_ID N
  local current
  click_control "$1"
  xdotool key Escape   # close the drop-down again; the list keeps the focus
  current=$(probe_value "$(probe dialog)" selected "$1")
  while [ "$current" -lt "$2" ]; do xdotool key Down; current=$((current + 1)); done
  while [ "$current" -gt "$2" ]; do xdotool key Up; current=$((current - 1)); done
  sleep 0.3
}

# Picks a fullscreen mode in the dialog by its labels, e.g. "640x480" "32 bit".
choose_fullscreen_mode() {   # choose_fullscreen_mode RESOLUTION_LABEL DEPTH_LABEL
  local labels row depths depth
  labels=$(awk '$1 == "entry" && $2 == 1002 { sub(/^[^[]*\[/, ""); sub(/\]$/, ""); print }' <<<"$(probe dialog)")
  row=$(grep -n "^$1" <<<"$labels" | head -n1 | cut -d: -f1)
  [ -n "$row" ] || fail "$1 not offered"
  choose_entry 1002 $((row - 1))
  depths=$(awk '$1 == "entry" && $2 == 1014 { print $4, $5 }' <<<"$(probe dialog)")
  depth=$(grep -nx "\\[$2\\]" <<<"$depths" | cut -d: -f1)
  [ -n "$depth" ] || fail "$1 at $2 not offered"
  choose_entry 1014 $((depth - 1))
}

# Waits for the demo process; its exit code lands in PW_EXIT_CODE.
wait_demo() { pw_wait "$DEMO_PID" "$(patient "${1:-30}")"; }
main_window_visible() { xdotool search --onlyvisible --name '^Pomelira/bLIX$' >/dev/null 2>&1; }
