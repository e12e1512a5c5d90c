#!/usr/bin/env bash
# Configures and builds into a build folder. Under CI=true the build treats
# warnings as errors and instruments everything with ASan and UBSan.
#   scripts/build.sh [build-folder [target...]]
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${CI:-}" = "true" ]; then
  dir="${1:-build-ci}"
  flags=(-DCMAKE_BUILD_TYPE=Debug -DORDIVO_WERROR=ON -DORDIVO_SANITIZE=ON)
else
  dir="${1:-build}"
  # Every test binary links the whole library with its debug information:
  # compressed, a build takes less than half the disk.
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo
         "-DCMAKE_EXE_LINKER_FLAGS=-Wl,--compress-debug-sections=zlib")
fi

cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
shift || true
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}"
