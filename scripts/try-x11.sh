#!/usr/bin/env bash
# Shows the engine on real X windows in one command: a private X server
# (Xvfb) with openbox, a few real clients (our test client, xterm, xlogo)
# and Ordivo on the real desktop with a two-slot workspace; once the windows
# are placed it writes a screenshot and prints the engine's placement lines.
# Then it presses Ctrl+Alt+G as a user would (through the X test
# extension), writes a second screenshot with the grid editor over the
# windows, and clicks through the editor onto the xterm.
#   scripts/try-x11.sh [SCREENSHOT | FOLDER]
# The screenshots are ordivo-x11.png and ordivo-x11-editor.png in the
# current folder, or in FOLDER; SCREENSHOT names the first (the editor's
# gets "-editor" before ".png"). Every step waits for what it needs (with a
# generous time-out), never for a fixed time. Nothing outside this run is
# touched: the X server picks a free display, Ordivo's files go to a
# temporary folder, and only the processes started here are stopped, by
# their pids.
set -euo pipefail

if [ "${1:-}" != --inside ]; then
  # Resolved before leaving the caller's folder.
  shot="${1:-.}"
  [ -d "$shot" ] && shot="$shot/ordivo-x11.png"
  shot="$(realpath -m "$shot")"
  self="$(realpath "$0")"
  cd "$(dirname "$self")/.."
  scripts/setup.sh
  if ! command -v import >/dev/null || ! command -v xdotool >/dev/null; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "try-x11: installing imagemagick and xdotool (for the screenshots and the keys)"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
      imagemagick xdotool
  fi
  scripts/build.sh build ordivo_app ordivo-x11-client
  exec tests/x11/with-xserver.sh "$self" --inside "$shot"
fi

# ---- Inside the X session (DISPLAY and the XDG folders are private) ----------
cd "$(dirname "$0")/.."
shot="$2"
source tests/x11/pids.sh
trap stop_started EXIT

fail() {
  echo "try-x11: $1; Ordivo said:" >&2
  cat "$XDG_STATE_HOME/ordivo.out" >&2 2>/dev/null || true
  cat "$XDG_STATE_HOME/Ordivo/ordivo.log" >&2 2>/dev/null || true
  exit 1
}
# Runs a check every 0.05 s until it holds; false after `seconds`.
wait_for() {
  local seconds="$1"
  shift
  local end=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.05
  done
}
# The windows the window manager manages (none yet is no error).
clients_listed() {
  local n
  n=$( (xprop -root _NET_CLIENT_LIST 2>/dev/null || true) | tr ',' '\n' | grep -c 0x || true)
  [ "$n" -ge "$1" ]
}

# A session bus of this run's own: without one, the programs that look for
# one (Qt's tray, the settings tools) would start one through dbus-launch
# that outlives the run.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  dbus-daemon --session --nofork --print-address=5 \
    --address="unix:path=$XDG_RUNTIME_DIR/try-x11-bus" 5>"$XDG_RUNTIME_DIR/bus.address" \
    2>"$XDG_STATE_HOME/dbus.log" &
  pids+=($!)
  bus_ready() { [ -s "$XDG_RUNTIME_DIR/bus.address" ]; }
  wait_for 30 bus_ready || fail "the session bus did not start"
  DBUS_SESSION_BUS_ADDRESS=$(head -1 "$XDG_RUNTIME_DIR/bus.address")
  export DBUS_SESSION_BUS_ADDRESS
fi

# The identity of a client: its desktop entry's id, else its WM_CLASS class.
xterm_id=XTerm
[ -f /usr/share/applications/debian-xterm.desktop ] && xterm_id=debian-xterm

# The workspace: our client on the left half, xterm on the right half of the
# only screen (an Xvfb screen is "display-1"); xlogo belongs to no slot and
# stays where it opened.
mkdir -p "$XDG_DATA_HOME/Ordivo"
cat >"$XDG_DATA_HOME/Ordivo/espacios.json" <<EOF
{
  "activeID": "0D1F0000-0000-4000-8000-000000000001",
  "defaultID": "0D1F0000-0000-4000-8000-000000000001",
  "items": [
    {
      "id": "0D1F0000-0000-4000-8000-000000000001",
      "name": "Prueba X11",
      "actions": [],
      "screens": [
        {
          "screenKey": "display-1",
          "slots": [
            {"id": "0D1F0000-0000-4000-8000-0000000000A1", "rect": [[0, 0], [0.5, 1]],
             "apps": ["OrdivoNotas"]},
            {"id": "0D1F0000-0000-4000-8000-0000000000A2", "rect": [[0.5, 0], [0.5, 1]],
             "apps": ["$xterm_id"]}
          ]
        }
      ]
    }
  ]
}
EOF

build/tests/ordivo-x11-client --class OrdivoNotas --title notas --pos 60,60 --size 360x240 \
  </dev/null >/dev/null &
pids+=($!)
xterm -geometry 80x24+300+200 -T "xterm" 2>/dev/null &
pids+=($!)
xlogo -geometry 300x300+560+420 &
pids+=($!)
# Ordivo opens a workspace's applications that are not running yet: it
# starts once the three clients are on screen, so it finds them running.
wait_for 120 clients_listed 3 || fail "the three clients did not appear"
ORDIVO_DESKTOP=real build/src/ordivo >"$XDG_STATE_HOME/ordivo.out" 2>&1 &
ordivo=$!
pids+=($ordivo)

# Placed: one "coloca" line for each of the two applications.
log="$XDG_STATE_HOME/Ordivo/ordivo.log"
placed() {
  local b
  for b in OrdivoNotas "$xterm_id"; do
    grep -q "coloca $b:" "$log" 2>/dev/null || return 1
  done
}
placed_or_gone() { placed || ! kill -0 "$ordivo" 2>/dev/null; }
wait_for 300 placed_or_gone && placed || fail "the windows were not placed"
# The clients repaint at their new frames a moment after the log line; the
# picture shows them a little later (this wait is for the eye only).
sleep 1
import -window root "$shot"
echo "try-x11: placements (from Ordivo's log):"
grep -E "arranca|coloca" "$log" | sed 's/^/  /'
echo "try-x11: screenshot $shot"

# The grid editor: Ctrl+Alt+G opens it in windows mode, where the
# slots are drawn over the windows and clicks still reach them; its bar is
# the window "Barra <screen>".
editor_shot="${shot%.png}-editor.png"
editor_shown() { xdotool search --onlyvisible --name '^Barra ' >/dev/null 2>&1; }
xdotool key ctrl+alt+g
wait_for 60 editor_shown || fail "the grid editor did not open"
sleep 0.5 # for the eye: the editor's first paint
import -window root "$editor_shot"
echo "try-x11: grid editor $editor_shot"
xterm_window=$(xdotool search --name '^xterm$' 2>/dev/null | head -n1 || true)
[ -n "$xterm_window" ] || fail "the xterm has gone"
read -r x y < <(xdotool getwindowgeometry --shell "$xterm_window" |
  awk -F= '/^X=/{x=$2} /^Y=/{y=$2} END{print x + 40, y + 60}')
xdotool mousemove "$x" "$y" click 1
xterm_active() { [ "$(xdotool getactivewindow 2>/dev/null || true)" = "$xterm_window" ]; }
wait_for 30 xterm_active || fail "the click did not reach the xterm"
echo "try-x11: a click through the editor focused the xterm"
