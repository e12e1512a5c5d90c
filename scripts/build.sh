#!/usr/bin/env bash
# Configures and builds into a build folder. Under CI=true the build treats
# warnings as errors and instruments everything with ASan and UBSan.
#   scripts/build.sh [build-folder [target...]]
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${CI:-}" = "true" ]; then
  dir="${1:-build-ci}"
  # Line tables are all the sanitizers' reports need: -g1 keeps them and
  # leaves out the variables' descriptions, which cost compile and link time.
  # A build from scratch compiles the libraries and the tests in batches.
  flags=(-DCMAKE_BUILD_TYPE=Debug -DORDIVO_WERROR=ON -DORDIVO_SANITIZE=ON
         "-DCMAKE_CXX_FLAGS_DEBUG=-g1" -DORDIVO_UNITY_BUILD=ON)
else
  dir="${1:-build}"
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi

cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
shift || true
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}"
