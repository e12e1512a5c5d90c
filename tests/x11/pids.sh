# Sourced by the X11 scripts: the processes a script started go in `pids`
# and are stopped by their pids, never by name (other X servers, window
# managers and clients may run on the same machine).
pids=()

# Running, as opposed to gone or a zombie waiting for us to reap it.
still_running() {
  [ -e "/proc/$1" ] && ! grep -q '^State:[[:space:]]*Z' "/proc/$1/status" 2>/dev/null
}

stop_started() {
  local p _ left
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  # Some window managers (fluxbox) can miss the request while their server
  # goes away: what still runs after a few seconds is killed outright.
  for _ in $(seq 100); do
    left=0
    for p in "${pids[@]}"; do
      if still_running "$p"; then left=1; fi
    done
    [ "$left" = 0 ] && break
    sleep 0.05
  done
  # (A process may end between the look and the kill: that is no failure.)
  for p in "${pids[@]}"; do
    if still_running "$p"; then kill -9 "$p" 2>/dev/null || true; fi
  done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
}
