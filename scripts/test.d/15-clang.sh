#!/usr/bin/env bash
# The whole build with clang++ (programs, tests, benchmark; warnings are
# errors here) in build-clang, and the unit tests run from it.
set -euo pipefail
if ! command -v clang++ >/dev/null; then
  echo "clang++ is not installed; skipping the clang++ build"
  exit 0
fi
cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DHUEVOX2_WERROR=ON >/dev/null
ninja -C build-clang
build-clang/unit_tests --gtest_brief=1
