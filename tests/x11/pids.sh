# Sourced by the X11 scripts: the processes a script started go in `pids`
# and are stopped by their pids, never by name (other X servers, window
# managers and clients may run on the same machine).
pids=()
stop_started() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
}
