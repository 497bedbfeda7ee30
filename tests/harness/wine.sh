# Wine test harness: a bash library, sourced by end-to-end tests, by the
# emulator that runs the Windows-side unit tests, and by ./run.
#
# A "session" is one Xvfb display, one private Wine prefix and one persistent
# wineserver. ./test begins one session and exports it, so that every test
# reuses it; a test run on its own begins its own and ends it on exit.
# Every process is started here and stopped here by its PID, also when a
# test fails or times out; nothing else on the machine is touched.

PW_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
PW_WINE=${PW_WINE:-$(command -v wine64 2>/dev/null || echo /usr/lib/wine/wine64)}
PW_WINESERVER=${PW_WINESERVER:-$(command -v wineserver64 2>/dev/null || echo /usr/lib/wine/wineserver64)}
[ -x "$PW_WINESERVER" ] || PW_WINESERVER=/usr/lib/wine/wineserver
PW_OWNED_PIDS=()   # started by this shell, stopped by pw_cleanup

pw_log() { echo "[harness] $*" >&2; }

# Run a command quietly (no input, output dropped) for at most SECONDS; when
# it overruns, kill it and say what timed out. Returns the command's code
# (124 on the timeout).
pw_bounded() {   # pw_bounded SECONDS WHAT COMMAND...
  local seconds=$1 what=$2 code=0
  shift 2
  timeout -k 2 "$seconds" "$@" </dev/null >/dev/null 2>&1 || code=$?
  [ "$code" = 124 ] || [ "$code" = 137 ] && pw_log "timed out after ${seconds}s: $what"
  return "$code"
}

# Environment for every wine process: private prefix and home, no debug
# noise, no Mono/Gecko prompts, the exact GDI renderer for DirectDraw.
pw_export_env() {
  export WINEPREFIX=${WINEPREFIX:-${POMELIRA_WINEPREFIX:-$PW_ROOT/build/wineprefix}}
  export WINEARCH=win64
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  export WINE_D3D_CONFIG="renderer=gdi"
  export PW_HOME=${PW_HOME:-$WINEPREFIX.home}
  mkdir -p "$PW_HOME"
  export HOME=$PW_HOME
}

# Create the prefix once (about 5 s); later calls find it ready. A lock keeps
# parallel callers from racing on the first creation. A set-up that did not
# finish (wineboot failed, was killed or ran out of time) is a failure and is
# removed: a half-made prefix marked ready would fail later tests, wrongly
# named, in every run that reuses it.
# Wine's own processes must not inherit the lock: one that outlives the
# creation (a device host the server was slow to stop) would hold it for ever
# and every later caller would wait on a prefix that is long ready.
pw_prefix_ensure() {
  pw_export_env
  [ -f "$WINEPREFIX/.pomelira-ready" ] && return 0
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    # Another caller may be creating it: that takes seconds, not minutes.
    flock -w 180 9 || { pw_log "timed out after 180s: waiting for another caller to create $WINEPREFIX"; exit 1; }
    if [ ! -f "$WINEPREFIX/.pomelira-ready" ]; then
      pw_log "creating Wine prefix $WINEPREFIX"
      rm -rf "$WINEPREFIX"
      local code=0
      pw_bounded "${POMELIRA_WINE_PREFIX_LIMIT:-120}" "creating the Wine prefix (wineboot -i)" \
        "$PW_WINE" wineboot -i 9>&- || code=$?
      pw_bounded 30 "stopping the prefix's first wineserver" "$PW_WINESERVER" -k 9>&- || true
      if [ "$code" != 0 ] || ! [ -s "$WINEPREFIX/system.reg" ] || ! [ -d "$WINEPREFIX/drive_c/windows/system32" ]; then
        pw_log "the Wine set-up did not finish (wineboot -i: exit $code): $WINEPREFIX removed"
        rm -rf "$WINEPREFIX"
        exit 1
      fi
      mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
      cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
      touch "$WINEPREFIX/.pomelira-ready"
    fi
  ) 9>"$WINEPREFIX.lock" || return 1
}

pw_start_xvfb() {
  local screen=${1:-1024x768x24} fdfile
  fdfile=$(mktemp)
  Xvfb -displayfd 5 -screen 0 "$screen" -nolisten tcp 5>"$fdfile" 2>/dev/null &
  PW_OWNED_PIDS+=("$!")
  local i
  for i in $(seq 1 200); do [ -s "$fdfile" ] && break; sleep 0.05; done
  if [ ! -s "$fdfile" ]; then
    rm -f "$fdfile"
    pw_log "timed out after 10s: Xvfb did not name its display"
    return 1
  fi
  export DISPLAY=":$(head -n1 "$fdfile")"
  rm -f "$fdfile"
  pw_log "Xvfb on $DISPLAY"
}

pw_start_wineserver() {
  "$PW_WINESERVER" -f -p </dev/null >/dev/null 2>&1 &
  PW_OWNED_PIDS+=("$!")
  export POMELIRA_WINESERVER_PID=$!
  # Start Wine's own services now, detached from our output: a service that
  # inherited a test's stdout would keep ctest's pipe open after the test.
  pw_bounded 120 "starting Wine's services (wineboot)" "$PW_WINE" wineboot || true
}

# Begin a session, or join the one named by the environment.
pw_session_begin() {
  pw_prefix_ensure || return 1
  if [ -n "${POMELIRA_SESSION:-}" ] && [ -n "${DISPLAY:-}" ]; then return 0; fi
  trap pw_cleanup EXIT
  trap 'exit 130' INT TERM
  pw_start_xvfb "${1:-1024x768x24}" || return 1
  pw_start_wineserver
  export POMELIRA_SESSION=$$
}

pw_cleanup() {
  local pid
  # Wine's services in our private prefix go with our server.
  if [ -n "${POMELIRA_WINESERVER_PID:-}" ]; then
    pw_bounded 30 "stopping the wineserver" "$PW_WINESERVER" -k || true
  fi
  for pid in "${PW_OWNED_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  sleep 0.2
  for pid in "${PW_OWNED_PIDS[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  PW_OWNED_PIDS=()
}

# Wine virtual desktop of the given size ("off" for none). Set through the
# registry so that the program's exit code reaches us.
pw_desktop() {
  local size=$1
  if [ "$size" = off ]; then
    pw_bounded 60 "reg delete (no virtual desktop)" \
      "$PW_WINE" reg delete 'HKCU\Software\Wine\Explorer' /v Desktop /f || true
  else
    pw_bounded 60 "reg add (virtual desktop)" \
      "$PW_WINE" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Pomelira /f
    pw_bounded 60 "reg add (virtual desktop size $size)" \
      "$PW_WINE" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Pomelira /d "$size" /f
  fi
}

# A sound server of our own with one null sink: a program started with
# PULSE_SERVER=$PW_PULSE_SERVER plays through it in real time (Wine picks
# winepulse by itself), and pw_pulse_record hears what it plays. Nothing else
# sees the server: without PULSE_SERVER, Wine finds no sound device as before.
# Stopped by pw_pulse_end or with the session.
PW_PULSE_SINK=pomelira
pw_pulse_begin() {
  PW_PULSE_DIR=$(mktemp -d)
  mkdir -p "$PW_PULSE_DIR/runtime" "$PW_PULSE_DIR/home"
  XDG_RUNTIME_DIR=$PW_PULSE_DIR/runtime HOME=$PW_PULSE_DIR/home \
    pulseaudio --daemonize=no --exit-idle-time=-1 --system=false -n --log-target=stderr \
      --load="module-null-sink sink_name=$PW_PULSE_SINK rate=44100 channels=2" \
      --load="module-native-protocol-unix auth-anonymous=1 socket=$PW_PULSE_DIR/socket" \
      </dev/null >"$PW_PULSE_DIR/server.log" 2>&1 &
  PW_PULSE_PID=$!
  PW_OWNED_PIDS+=("$PW_PULSE_PID")
  export PW_PULSE_SERVER=unix:$PW_PULSE_DIR/socket
  local i
  for i in $(seq 1 100); do
    pactl -s "$PW_PULSE_SERVER" info >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  pw_log "timed out after 5s: the sound server did not answer: $(tail -n3 "$PW_PULSE_DIR/server.log")"
  return 1
}

# Record the null sink's monitor to FILE: raw 44.1 kHz 16-bit stereo, written
# as it arrives. Its PID is in PW_PULSE_RECORD_PID.
pw_pulse_record() {
  parec -s "$PW_PULSE_SERVER" -d "$PW_PULSE_SINK.monitor" --raw --format=s16le --rate=44100 --channels=2 \
    --latency-msec=10 </dev/null >"$1" 2>/dev/null &
  PW_PULSE_RECORD_PID=$!
  PW_OWNED_PIDS+=("$PW_PULSE_RECORD_PID")
}

pw_pulse_end() {
  [ -n "${PW_PULSE_RECORD_PID:-}" ] && kill "$PW_PULSE_RECORD_PID" 2>/dev/null
  [ -n "${PW_PULSE_PID:-}" ] && pw_stop_pid "$PW_PULSE_PID" 10 "the sound server to stop"
  [ -n "${PW_PULSE_DIR:-}" ] && rm -rf "$PW_PULSE_DIR"
  PW_PULSE_PID=""; PW_PULSE_RECORD_PID=""; PW_PULSE_DIR=""
  return 0
}

# Stop PID (one this shell started) and collect it: TERM, then KILL when it
# is still there after SECONDS.
pw_stop_pid() {   # pw_stop_pid PID SECONDS WHAT
  local pid=$1 tenths=0
  kill "$pid" 2>/dev/null || true
  while kill -0 "$pid" 2>/dev/null && [ "$tenths" -lt $(($2 * 10)) ]; do sleep 0.1; tenths=$((tenths + 1)); done
  if kill -0 "$pid" 2>/dev/null; then
    pw_log "timed out after ${2}s waiting for $3: killing $pid"
    kill -9 "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
}

# Start a Windows program in the background; its PID is in PW_LAST_PID and
# its output goes to the file PW_LAST_LOG (not to our stdout, which a
# process that Wine starts on its behalf could inherit and hold open).
pw_start() {
  PW_LAST_LOG=$(mktemp)
  "$PW_WINE" "$@" </dev/null >"$PW_LAST_LOG" 2>&1 &
  PW_LAST_PID=$!
  PW_OWNED_PIDS+=("$PW_LAST_PID")
}

# Wait for PID at most TIMEOUT seconds. Sets PW_EXIT_CODE to its exit code,
# or to 124 after killing it when the time ran out. Runs in the shell that
# started the process (never in $(...)), since only it can collect the code.
pw_wait() {
  local pid=$1 timeout=${2:-30} tenths=0
  while kill -0 "$pid" 2>/dev/null; do
    if [ "$tenths" -ge $((timeout * 10)) ]; then
      pw_log "timeout after ${timeout}s: killing $pid"
      # Either kill may find it gone already; under set -e that must not end the caller.
      kill "$pid" 2>/dev/null || true; sleep 0.2; kill -9 "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
      PW_EXIT_CODE=124
      return 0
    fi
    sleep 0.1; tenths=$((tenths + 1))
  done
  PW_EXIT_CODE=0
  wait "$pid" || PW_EXIT_CODE=$?
}

# Run a Windows program in the foreground with a timeout; returns its exit code.
pw_run() {
  local timeout=$1; shift
  pw_start "$@"
  pw_wait "$PW_LAST_PID" "$timeout"
  tr -d '\r' <"$PW_LAST_LOG"
  rm -f "$PW_LAST_LOG"
  return "$PW_EXIT_CODE"
}

# Window id of the first window whose title matches the regex, waiting up to
# TIMEOUT seconds; empty when none appears.
pw_find_window() {
  local title=$1 timeout=${2:-20} i id
  for i in $(seq 1 $((timeout * 5))); do
    id=$(xdotool search --name "$title" 2>/dev/null | head -n1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}

pw_window_geometry() { xdotool getwindowgeometry --shell "$1"; }

# Keys from XTEST go to the window under the pointer: move there first.
pw_key() {
  local win=$1; shift
  eval "$(xdotool getwindowgeometry --shell "$win")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  pw_bounded 5 "xdotool windowfocus --sync $win" xdotool windowfocus --sync "$win" || true
  xdotool key --window "$win" "$@"
}

pw_click() { xdotool mousemove "$1" "$2" click "${3:-1}"; }

pw_screenshot() { import -window root "$1"; }

# Pixel colour at (x, y) of a PNG as "r,g,b" (0..255).
pw_pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}
