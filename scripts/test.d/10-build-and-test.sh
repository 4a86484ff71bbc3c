#!/usr/bin/env bash
# The release build and every unit and end-to-end test.
set -euo pipefail
source "${BASH_SOURCE%/*}/report.bash"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build -j"${HUEVOX2_JOBS:-$(nproc)}"
run_ctest build
