#!/bin/sh
# Ordivo says on stderr why it does not run where it stops at start-up, and
# which desktop it took instead of the one it could not use.
#   early_exit_test.sh PROGRAM              the early exits, without a display
#   early_exit_test.sh PROGRAM --no-manager on an X server without a window
#                                           manager (run through with-xserver.sh)
set -u
program="$1"
mode="${2:-}"
. "$(dirname "$0")/temp_home.sh"
failed=0

# expect_exit NAME WANTED-TEXT COMMAND...: the command ends with 1 and says WANTED-TEXT.
expect_exit() {
  name="$1"
  wanted="$2"
  shift 2
  "$@" >"$home/out" 2>&1
  status=$?
  if [ "$status" -ne 1 ] || ! grep -qF "$wanted" "$home/out"; then
    echo "$name: exit status $status, wanted 1 and \"$wanted\"; said:"
    cat "$home/out"
    failed=1
  fi
}

# expect_start NAME WANTED-TEXT... -- COMMAND...: the command, stopped once it
# said where its workspace file is, said every WANTED-TEXT before.
expect_start() {
  name="$1"
  shift
  wanted=""
  while [ "$1" != -- ]; do wanted="$wanted$1
"; shift; done
  shift
  out=$(mktemp "$home/out.XXXXXX")
  "$@" >"$out" 2>&1 &
  pid=$!
  waited=0
  while [ "$waited" -lt 600 ] && ! grep -q "workspace file" "$out"; do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
    waited=$((waited + 1))
  done
  kill "$pid" 2>/dev/null
  wait "$pid"
  printf '%s' "$wanted" | while IFS= read -r text; do
    grep -qF "$text" "$out" || { echo "$name: no \"$text\"; said:"; cat "$out"; exit 1; }
  done || failed=1
}

if [ "$mode" = "--no-manager" ]; then
  # Nothing can be placed without a window manager: the simulated desktop,
  # and why; unless the real one is asked for, which waits for a manager.
  expect_start "no window manager" "ordivo: simulated desktop" \
    "cannot serve here: no hay gestor de ventanas" -- "$program"
  expect_start "real desktop asked for" "ordivo: real desktop" "ordivo: log " \
    "ordivo: workspace file $XDG_DATA_HOME/Ordivo/espacios.json" \
    "waiting for one to start" -- env ORDIVO_DESKTOP=real "$program"
  exit "$failed"
fi

unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
expect_exit "real desktop without a display" \
  "the real desktop was asked for (ORDIVO_DESKTOP=real) but cannot serve here" \
  env ORDIVO_DESKTOP=real "$program"
expect_exit "missing scenario" "ordivo: cannot read the scenario $home/none.json" \
  "$program" --scenario "$home/none.json"
printf '{"screens": 3}' >"$home/bad.json"
expect_exit "broken scenario" "ordivo: $home/bad.json: " "$program" --scenario "$home/bad.json"
exit "$failed"
