#!/bin/sh
# Ordivo on the built-in scenario, sent SIGTERM (what a session logout sends),
# quits through its event loop: it exits with 0, and the engine writes its
# slots back at the end, so a workspace file removed while it ran is there
# again afterwards.
set -u
program="$1"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME="$home" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
  XDG_CONFIG_HOME="$home/config" QT_QPA_PLATFORM=offscreen
export HOME XDG_DATA_HOME XDG_STATE_HOME XDG_CONFIG_HOME QT_QPA_PLATFORM
unset ORDIVO_SCENARIO ORDIVO_SNAPSHOT
file="$XDG_DATA_HOME/Ordivo/espacios.json"
log="$XDG_STATE_HOME/Ordivo/ordivo.log"

"$program" 2>"$home/stderr" &
pid=$!
waited=0
while [ "$waited" -lt 300 ] && ! grep -q " arranca " "$log" 2>/dev/null; do
  sleep 0.1
  waited=$((waited + 1))
done
if ! grep -q " arranca " "$log" 2>/dev/null; then
  echo "no start-up line in the log"
  cat "$home/stderr"
  kill -KILL "$pid"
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
