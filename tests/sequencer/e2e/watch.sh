# Shared by the demo's end-to-end scripts: starting a windowed run with music
# off, and how bright the picture is. Source after tests/e2e/common.sh.

# The brightest channel value (0..255) of the main window's client area.
brightness() {
  local state x y w h
  state=$(probe window)
  read -r x y < <(awk '$1 == "clientorigin" { split($2, p, ","); print p[1], p[2] }' <<<"$state")
  read -r w h < <(awk '$1 == "client" { split($2, p, "x"); print p[1], p[2] }' <<<"$state")
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$E2E_OUT/now.png" 2>/dev/null
  convert "$E2E_OUT/now.png" -format '%[fx:round(255*maxima)]' info:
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
