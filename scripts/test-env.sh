# Sourced by the test scripts: a private X display (Xvfb) and a private sound server
# (PulseAudio with a null sink), both torn down when the sourcing shell exits.

# Never fails: under `set -e` a failing command here would turn a passing run into exit 1 (a
# server that already quit, or the sound server still writing its log while the folder goes).
_prismotron_cleanup() {
  local pid
  for pid in "${PRISMOTRON_PULSE_PID:-}" "${PRISMOTRON_WM_PID:-}" "${PRISMOTRON_XVFB_PID:-}"; do
    [ -n "$pid" ] && { kill "$pid" 2>/dev/null || true; }
  done
  # once they are gone nothing writes in the folder any more; up to 5 s, a stuck one is left
  local tries
  for pid in "${PRISMOTRON_PULSE_PID:-}" "${PRISMOTRON_WM_PID:-}" "${PRISMOTRON_XVFB_PID:-}"; do
    for tries in $(seq 50); do
      { [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; } || break
      sleep 0.1
    done
  done
  [ -n "${PRISMOTRON_ENV_DIR:-}" ] && { rm -rf "$PRISMOTRON_ENV_DIR" 2>/dev/null || true; }
  true
}
trap _prismotron_cleanup EXIT
source "$(dirname "${BASH_SOURCE[0]}")/node-env.sh"

PRISMOTRON_ENV_DIR=$(mktemp -d /tmp/prismotron-env.XXXXXX)
chmod 700 "$PRISMOTRON_ENV_DIR"

# display: Xvfb picks a free number itself and writes it to us, so test runs started side by
# side never race for the same one
exec {_prismotron_dfd}> "$PRISMOTRON_ENV_DIR/display"
Xvfb -displayfd "$_prismotron_dfd" -screen 0 1920x1080x24 -nolisten tcp > "$PRISMOTRON_ENV_DIR/xvfb.log" 2>&1 &
PRISMOTRON_XVFB_PID=$!
exec {_prismotron_dfd}>&-
# Xvfb writes its number once it takes connections. On a loaded machine that took more than the
# 10 s once allowed here: DISPLAY was then ":" and the window manager could never start ("Failed
# to open the display"), which failed every window test of the group. Waited for as long as Xvfb
# lives (at most 60 s), and then until the display answers.
for _ in $(seq 600); do
  [ -s "$PRISMOTRON_ENV_DIR/display" ] && break
  kill -0 "$PRISMOTRON_XVFB_PID" 2>/dev/null || break
  sleep 0.1
done
PRISMOTRON_DISPLAY_NUM=$(head -n1 "$PRISMOTRON_ENV_DIR/display")
if [ -z "$PRISMOTRON_DISPLAY_NUM" ]; then
  echo "test environment: the X server gave no display number; its log:" >&2
  cat "$PRISMOTRON_ENV_DIR/xvfb.log" >&2
fi
export DISPLAY=":$PRISMOTRON_DISPLAY_NUM"
for _ in $(seq 600); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.1; done
# a window manager, so windows get frames, focus and full screen as on a desktop. It and the
# sound server run ahead of the programs under test, as a desktop's do, so two cores busy
# drawing do not starve them (only root may raise a priority: others get a warning from nice,
# which runs them at the normal one)
# If it ends while the display lives (a crash, a stray signal) it is started again, and the end is
# told on standard error with its status: without a window manager every later window test fails.
(
  trap '[ -n "${wm:-}" ] && { kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null; }; exit 0' TERM
  while kill -0 "$PRISMOTRON_XVFB_PID" 2>/dev/null; do
    nice -n -5 openbox --sm-disable >> "$PRISMOTRON_ENV_DIR/openbox.log" 2>&1 &
    wm=$!
    ended=0
    wait "$wm" || ended=$?
    kill -0 "$PRISMOTRON_XVFB_PID" 2>/dev/null || break
    echo "test environment: the window manager on $DISPLAY ended (status $ended); starting it again" >&2
    tail -5 "$PRISMOTRON_ENV_DIR/openbox.log" >&2
    sleep 0.5
  done
) &
PRISMOTRON_WM_PID=$!
for _ in $(seq 600); do wmctrl -m > /dev/null 2>&1 && break; sleep 0.1; done
wmctrl -m > /dev/null 2>&1 || {
  echo "test environment: no window manager on $DISPLAY after 60 s; its log:" >&2
  tail -5 "$PRISMOTRON_ENV_DIR/openbox.log" >&2
}

# sound server: its own runtime dir, a null sink named "teste" at 48 kHz
export XDG_RUNTIME_DIR="$PRISMOTRON_ENV_DIR/runtime"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
export PULSE_RUNTIME_PATH="$XDG_RUNTIME_DIR/pulse"
HOME="$PRISMOTRON_ENV_DIR/home" nice -n -5 pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no \
  --load="module-null-sink sink_name=teste rate=48000" --load=module-native-protocol-unix \
  --log-target=file:"$PRISMOTRON_ENV_DIR/pulse.log" > /dev/null 2>&1 &
PRISMOTRON_PULSE_PID=$!
export PULSE_SERVER="unix:$PULSE_RUNTIME_PATH/native"
for _ in $(seq 100); do pactl info > /dev/null 2>&1 && break; sleep 0.1; done
pactl info > /dev/null 2>&1 || { echo "the test sound server did not start:"; cat "$PRISMOTRON_ENV_DIR/pulse.log"; }
export QTWEBENGINE_DISABLE_SANDBOX=1
