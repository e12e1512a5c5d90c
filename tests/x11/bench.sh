#!/usr/bin/env bash
# The X11 benchmarks side by side, each on a private X server:
#   tests/x11/bench.sh BUILD-FOLDER
# placing 100 windows with layoutAll on openbox; a new window's creation to
# its final frame with openbox + Ordivo, openbox alone, openbox with an
# instant mover and i3 alone (when i3 is installed); the same as the windows
# grow, 80 and 200 clients and one client with 80 and 200 windows; memory
# over rounds of switching, editing and strips; Ordivo's CPU and wake-ups
# while idle beside 50 windows; pictures of the display and of a window.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: $0 BUILD-FOLDER}" && pwd)"
bench="$build/tests/ordivo-x11-bench"
wrap="$here/with-xserver.sh"

echo "== placing"
"$wrap" "$bench" layout 100
echo "== new window to its final frame"
"$wrap" "$bench" latency 20 --label "openbox + Ordivo"
"$wrap" "$bench" latency 20 --wm-only --label "openbox alone"
# What any program other than the manager can reach at best: a mover that
# sends each new window its frame the moment it sees it mapped.
"$wrap" "$bench" latency 20 --mover --label "openbox and an instant mover"
if command -v i3 >/dev/null; then
  "$wrap" --wm i3 "$bench" latency 20 --wm-only --label "i3 alone"
else
  echo "i3 is not installed (apt-get install i3): its figure is left out"
fi
echo "== new window to its final frame as the windows grow"
# The CPU figures include the harness's own (waiting on the launcher of the
# clients), which "alone" measures by itself.
"$wrap" "$bench" latency 80 --label "openbox + Ordivo, 80 clients"
"$wrap" "$bench" latency 80 --wm-only --label "openbox alone, 80 clients"
# One process's windows are told apart from other processes' by _NET_WM_PID
# alone once the server has no X resource extension.
"$wrap" --without X-Resource "$bench" latency 80 --one-process \
  --label "openbox + Ordivo, one client with 80 windows"
"$wrap" --without X-Resource "$bench" latency 80 --one-process --wm-only \
  --label "openbox alone, one client with 80 windows"
# 200 windows, the first tenth against the last: separate clients and one
# client.
"$wrap" "$bench" latency 200 --label "openbox + Ordivo, 200 clients"
"$wrap" "$bench" latency 200 --wm-only --label "openbox alone, 200 clients"
"$wrap" --without X-Resource "$bench" latency 200 --one-process \
  --label "openbox + Ordivo, one client with 200 windows"
"$wrap" --without X-Resource "$bench" latency 200 --one-process --wm-only \
  --label "openbox alone, one client with 200 windows"
echo "== memory after rounds of switching, the palette, editing and strips"
# The program's own resident memory at rest beside the windows (run first,
# by itself), then the bench process's curve after rounds 1, 12 and 40
# above the engine's start, and what the program would hold: its figure at
# rest and what the rounds added; "soak 720 12" runs about an hour.
"$wrap" "$bench" soak 40 12
echo "== pictures"
"$wrap" "$build/tests/ordivo-x11-capture-bench" 30
echo "== idle"
"$wrap" "$here/bench-idle.sh" "$build" 50 60
