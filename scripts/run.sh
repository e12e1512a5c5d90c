#!/usr/bin/env bash
# Sets up, builds and starts Ordivo. Arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build ordivo_app
exec build/src/ordivo "$@"
