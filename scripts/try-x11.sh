#!/usr/bin/env bash
# Shows the engine on real X windows in one command: a private X server
# (Xvfb) with openbox, a few real clients (our test client, xterm, xlogo)
# and Ordivo on the real desktop with a two-slot workspace; once the windows
# are placed it writes a screenshot and prints the engine's placement lines.
# Then it presses Control-Option-G as a user would (through the X test
# extension), writes a second screenshot with the grid editor over the
# windows, and clicks through the editor onto the xterm.
#   scripts/try-x11.sh [SCREENSHOT]        (default: ordivo-x11.png;
#                                           the editor: ordivo-x11-editor.png)
# Nothing outside this run is touched: the X server picks a free display,
# Ordivo's files go to a temporary folder, and only the processes started
# here are stopped, by their pids.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != --inside ]; then
  shot="$(realpath -m "${1:-ordivo-x11.png}")"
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
  exec tests/x11/with-xserver.sh "$0" --inside "$shot"
fi

# ---- Inside the X session (DISPLAY and the XDG folders are private) ----------
shot="$2"
source tests/x11/pids.sh
trap stop_started EXIT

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
for _ in $(seq 200); do
  n=$(xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o 0x | wc -l)
  [ "$n" -ge 3 ] && break
  sleep 0.05
done
ORDIVO_DESKTOP=real build/src/ordivo >"$XDG_STATE_HOME/ordivo.out" 2>&1 &
pids+=($!)

# Placed: one "coloca" line for each of the two applications.
log="$XDG_STATE_HOME/Ordivo/ordivo.log"
placed() {
  local b
  for b in OrdivoNotas "$xterm_id"; do
    grep -q "coloca $b:" "$log" 2>/dev/null || return 1
  done
}
for _ in $(seq 600); do
  placed && break
  kill -0 "${pids[3]}" 2>/dev/null || break
  sleep 0.05
done
if ! placed; then
  echo "try-x11: the windows were not placed; Ordivo said:" >&2
  cat "$XDG_STATE_HOME/ordivo.out" >&2
  [ -f "$log" ] && cat "$log" >&2
  exit 1
fi
# The clients repaint at their new frames a moment after the log line.
sleep 1
import -window root "$shot"
echo "try-x11: placements (from Ordivo's log):"
grep -E "arranca|coloca" "$log" | sed 's/^/  /'
echo "try-x11: screenshot $shot"

# The grid editor: Control-Option-G opens it in windows mode, where the
# slots are drawn over the windows and clicks still reach them.
editor_shot="${shot%.png}-editor.png"
xdotool key ctrl+alt+g
sleep 1.5
import -window root "$editor_shot"
echo "try-x11: grid editor $editor_shot"
xterm_window=$(xdotool search --name '^xterm$' | head -n1)
read -r x y < <(xdotool getwindowgeometry --shell "$xterm_window" |
  awk -F= '/^X=/{x=$2} /^Y=/{y=$2} END{print x + 40, y + 60}')
xdotool mousemove "$x" "$y" click 1
sleep 0.5
if [ "$(xdotool getactivewindow)" = "$xterm_window" ]; then
  echo "try-x11: a click through the editor focused the xterm"
else
  echo "try-x11: the click did not reach the xterm" >&2
fi
