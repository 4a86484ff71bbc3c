#!/usr/bin/env bash
# The whole build with clang++ (programs, tests, benchmark; warnings are
# errors here) in build-clang, and the unit tests run from it.
# Bound: 30 minutes.
set -euo pipefail
source "${BASH_SOURCE%/*}/report.bash"
if ! command -v clang++ >/dev/null; then
  report_skip "clang++ is not installed"
  exit 0
fi
cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DHUEVOX2_WERROR=ON >/dev/null
ninja -C build-clang -j"${HUEVOX2_JOBS:-$(nproc)}"
# The unit tests through CTest, which counts them; the end-to-end tests run
# in the builds of the steps before.
run_ctest build-clang -E '^e2e\.'
