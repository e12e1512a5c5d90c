#!/usr/bin/env bash
# Ordivo idle beside many windows, inside an X session:
#   tests/x11/bench-idle.sh BUILD-FOLDER WINDOWS SECONDS
# Starts the windows and Ordivo on the real desktop, waits for its start
# line and its timed sweeps, then reads the process's CPU time and context switches (all
# threads) before and after SECONDS with no input.
set -euo pipefail
build="$1" windows="$2" seconds="$3"
source "$(dirname "$0")/pids.sh"
trap stop_started EXIT

for i in $(seq "$windows"); do
  "$build/tests/ordivo-x11-client" --class "OrdivoIdle$i" --pos "$((i * 20)),$((i * 12))" \
    </dev/null >/dev/null &
  pids+=($!)
done
ORDIVO_DESKTOP=real "$build/src/ordivo" >/dev/null 2>&1 &
app=$!
pids+=("$app")
log="$XDG_STATE_HOME/Ordivo/ordivo.log"
for _ in $(seq 600); do
  grep -q "start: vigilando" "$log" 2>/dev/null && break
  sleep 0.05
done
grep -q "start: vigilando" "$log" 2>/dev/null || { echo "Ordivo did not start its engine"; exit 1; }
# The engine sweeps the running applications 5, 15, 30 and 60 s after it
# starts: idle begins after the last sweep.
sleep 62

# utime + stime (clock ticks) of the process, and its threads' switches.
cpu() { awk '{print $14 + $15}' "/proc/$app/stat"; }
switches() { cat /proc/"$app"/task/*/status | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n}'; }
c0=$(cpu) s0=$(switches)
sleep "$seconds"
c1=$(cpu) s1=$(switches)
tck=$(getconf CLK_TCK)
awk -v c="$((c1 - c0))" -v t="$tck" -v s="$seconds" -v w="$((s1 - s0))" -v n="$windows" 'BEGIN {
  printf "idle with %d windows over %d s: CPU %.3f %% (%d ticks), %d voluntary context switches (wake-ups, %.2f per second)\n",
         n, s, 100 * c / t / s, c, w, w / s }'
