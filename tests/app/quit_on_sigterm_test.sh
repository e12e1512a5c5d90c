#!/bin/sh
# Ordivo on the built-in scenario, sent SIGTERM (what a session logout sends),
# quits through its event loop: it exits with 0, and the engine writes its
# slots back at the end, so a workspace file removed while it ran is there
# again afterwards.
#
# With --no-display it is started with no display at all (neither DISPLAY
# nor WAYLAND_DISPLAY, and no platform of the user's choosing): it must start
# all the same, saying once on stderr that there is no display.
set -u
program="$1"
mode="${2:-}"
. "$(dirname "$0")/temp_home.sh"
if [ "$mode" = "--no-display" ]; then
  unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
else
  QT_QPA_PLATFORM=offscreen
  export QT_QPA_PLATFORM
fi
file="$XDG_DATA_HOME/Ordivo/espacios.json"
log="$XDG_STATE_HOME/Ordivo/ordivo.log"

"$program" 2>"$home/stderr" &
pid=$!
waited=0
while [ "$waited" -lt 300 ] && ! grep -q " arranca " "$log" 2>/dev/null; do
  if ! kill -0 "$pid" 2>/dev/null; then break; fi
  sleep 0.1
  waited=$((waited + 1))
done
if ! grep -q " arranca " "$log" 2>/dev/null; then
  echo "no start-up line in the log"
  cat "$home/stderr"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid"
  echo "exit status $?"
  exit 1
fi
sleep 1
rm -f "$file"
kill -TERM "$pid"
wait "$pid"
status=$?
cat "$home/stderr"
if [ "$status" -ne 0 ]; then
  echo "exit status $status after SIGTERM"
  exit 1
fi
if [ ! -f "$file" ]; then
  echo "the workspace file was not written back at the end"
  exit 1
fi
if [ "$mode" = "--no-display" ] && [ "$(grep -c "no display" "$home/stderr")" -ne 1 ]; then
  echo "stderr does not say once that there is no display"
  exit 1
fi
