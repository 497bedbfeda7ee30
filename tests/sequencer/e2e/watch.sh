# Shared by the demo's end-to-end scripts: starting a windowed run with music
# off, and how bright the picture is. Source after tests/e2e/common.sh.

# The brightest channel value (0..255) of the main window's client area; the
# shot stays in now.ppm. On a busy machine the samples must still come often
# enough to tell a fade's black from a wait, so a sample is one process and
# no Wine start: with no window manager, the X window xdotool finds by the
# title is the client area (as the probe reports it), and the window stays
# where it opened, so its place is read once.
WATCH_CLIENT=""
brightness() {
  if [ -z "$WATCH_CLIENT" ]; then
    eval "$(xdotool getwindowgeometry --shell "$MAIN")"
    WATCH_CLIENT=${WIDTH}x${HEIGHT}+$X+$Y
  fi
  convert x:root -crop "$WATCH_CLIENT" +repage -write "ppm:$E2E_OUT/now.ppm" -format '%[fx:round(255*maxima)]' info:
}

# Runs the demo in a window with music off; loop ticked when $1 is 1.
start_windowed_run() {
  local loop=$1
  start_demo
  click_control 1010
  expect "Fullscreen unticked" "$(probe_value "$(probe dialog)" checked 1010)" 0
  if [ "$(probe_value "$(probe dialog)" checked 1009)" = 1 ]; then click_control 1009; fi
  expect "Music unticked" "$(probe_value "$(probe dialog)" checked 1009)" 0
  if [ "$(probe_value "$(probe dialog)" checked 1008)" != "$loop" ]; then click_control 1008; fi
  expect "Loop" "$(probe_value "$(probe dialog)" checked 1008)" "$loop"
  click_control 1
  MAIN=$(pw_find_window '^Pomelira/bLIX$' 30) || fail "main window not found"
  for _ in $(seq 1 50); do main_window_visible && break; sleep 0.1; done
  main_window_visible || fail "main window not shown"
  RUN_START=$(date +%s.%N)
}

# Seconds since start_windowed_run.
run_seconds() { awk -v s="$RUN_START" -v n="$(date +%s.%N)" 'BEGIN { printf "%.2f", n - s }'; }
