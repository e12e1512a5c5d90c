#!/usr/bin/env bash
# Sets up, builds and starts Ordivo: on the real desktop when this session
# has one it can drive (X11 with a window manager), else on the simulated
# desktop.
#   scripts/run.sh [--real | --sim] [--scenario FILE] [--preview] [ARGS...]
# --real and --sim force either (through ORDIVO_DESKTOP); every other
# argument is passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

args=()
for a in "$@"; do
  case "$a" in
    --real) export ORDIVO_DESKTOP=real ;;
    --sim) export ORDIVO_DESKTOP=sim ;;
    *) args+=("$a") ;;
  esac
done

scripts/setup.sh
scripts/build.sh build ordivo_app
exec build/src/ordivo "${args[@]}"
