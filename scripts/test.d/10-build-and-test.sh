#!/usr/bin/env bash
# The release build with g++ (warnings are errors here) and every unit and
# end-to-end test.
set -euo pipefail
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
  -DHUEVOX2_WERROR=ON >/dev/null
ninja -C build
(cd build && ctest --output-on-failure -j"$(nproc)")
