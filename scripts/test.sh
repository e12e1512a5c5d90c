#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests

if [ "${CI:-}" = "true" ]; then
  dir=build-ci
  # The format check: the tree must be as clang-format leaves it.
  mapfile -t sources < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'tools/*.cpp' 'tools/*.h')
  if [ ${#sources[@]} -gt 0 ]; then
    clang-format --dry-run --Werror "${sources[@]}"
  fi
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
else
  dir=build
fi

scripts/build.sh "$dir"
export QT_QPA_PLATFORM=offscreen
cd "$dir"
# Benchmarks (label bench) run on their own: tests/x11/bench.sh.
ctest --output-on-failure --parallel "$(nproc)" --timeout 300 --label-exclude bench
