#!/bin/sh
# Ordivo started with no display at all (neither DISPLAY nor WAYLAND_DISPLAY,
# and no platform chosen by the user) still starts: it says on stderr that it
# runs without a display, writes its start-up line to the log, and a SIGTERM
# quits it with status 0.
set -u
program="$1"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME="$home" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
  XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
export HOME XDG_DATA_HOME XDG_STATE_HOME XDG_CONFIG_HOME XDG_RUNTIME_DIR
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM ORDIVO_SCENARIO ORDIVO_SNAPSHOT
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
kill -TERM "$pid"
wait "$pid"
status=$?
cat "$home/stderr"
if [ "$status" -ne 0 ]; then
  echo "exit status $status after SIGTERM"
  exit 1
fi
if [ "$(grep -c "no display" "$home/stderr")" -ne 1 ]; then
  echo "stderr does not say once that there is no display"
  exit 1
fi
