#!/usr/bin/env bash
# The same tests against a build with address and undefined-behaviour
# sanitizers (and the fault injection, as in build-and-test).
# Bound: 40 minutes.
set -euo pipefail
source "${BASH_SOURCE%/*}/report.bash"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHUEVOX2_SANITIZE=ON \
  -DHUEVOX2_WERROR=ON -DHUEVOX2_FAULT_INJECTION=ON >/dev/null
ninja -C build-sanitize -j"${HUEVOX2_JOBS:-$(nproc)}"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_ctest build-sanitize
