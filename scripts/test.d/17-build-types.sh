#!/usr/bin/env bash
# Every CMake build type builds the programs and the tests with g++ and with
# clang++ (warnings are errors here). Release with g++ and RelWithDebInfo
# with clang++ are the builds of the steps before; the others are built
# here, each in a folder of its own under build-types that later runs reuse.
# One check for each build.
# Bound: 60 minutes.
set -euo pipefail
source "${BASH_SOURCE%/*}/report.bash"
compilers=(g++)
if command -v clang++ >/dev/null; then
  compilers+=(clang++)
else
  echo "clang++ is not installed; building with g++ only"
  report 0 0 3
  note "clang++ is not installed"
fi
status=0 built=0 failures=0
for compiler in "${compilers[@]}"; do
  for type in Debug Release RelWithDebInfo MinSizeRel; do
    case "$compiler-$type" in g++-Release | clang++-RelWithDebInfo) continue ;; esac
    dir="build-types/$compiler-$type"
    running "the $compiler $type build"
    if cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DCMAKE_CXX_COMPILER="$compiler" \
        -DHUEVOX2_WERROR=ON >/dev/null &&
      ninja -C "$dir" -j"${HUEVOX2_JOBS:-$(nproc)}" >"$dir.log" 2>&1; then
      echo "$compiler $type: built"
      built=$((built + 1))
    else
      echo "*** $compiler $type: the build failed (log: $dir.log)"
      tail -n 30 "$dir.log" 2>/dev/null || true
      status=1 failures=$((failures + 1))
    fi
  done
done
report "$built" "$failures"
exit $status
