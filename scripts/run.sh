#!/usr/bin/env bash
# Sets up, builds and starts Ordivo: on the real desktop when this session
# has one it can drive (X11 with a window manager), else on the simulated
# desktop.
#   scripts/run.sh [--real | --sim] [--scenario FILE] [--preview] [ARGS...]
# --real and --sim force either (through ORDIVO_DESKTOP); a scenario only
# exists on the simulated desktop, so --scenario means --sim unless --real
# is given. Every other argument is passed to the program. It also builds
# build/tools/ordivo-sim/ordivo-sim, which runs a scenario on the virtual
# clock and prints the log.
set -euo pipefail
cd "$(dirname "$0")/.."

args=()
desktop=""
for a in "$@"; do
  case "$a" in
    --real) desktop=real ;;
    --sim) desktop=sim ;;
    --scenario) args+=("$a"); [ -z "$desktop" ] && desktop=sim ;;
    *) args+=("$a") ;;
  esac
done
[ -n "$desktop" ] && export ORDIVO_DESKTOP="$desktop"

scripts/setup.sh
scripts/build.sh build ordivo_app ordivo-sim
exec build/src/ordivo "${args[@]}"
