#!/usr/bin/env bash
# The Windows build (scripts/build-windows: both .exe files and the zip,
# which holds no fault injection) and its tests under Wine, in a Wine prefix
# of this run's own: the unit tests, and the end-to-end tests against the
# .exe files through scripts/wine-run.
# The end-to-end cases that cannot hold for a Windows program under Wine say
# so and are skipped (counted in the result line). Skipped as a whole, with
# the reason, where MinGW-w64, GoogleTest's source or Wine is missing and
# cannot be installed.
# Bound: 40 minutes.
set -euo pipefail
source "${BASH_SOURCE%/*}/report.bash"
./scripts/install-deps --windows-tests
missing=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null ||
  missing+=("MinGW-w64 (g++-mingw-w64-x86-64-posix)")
[[ -f /usr/src/googletest/CMakeLists.txt ]] || missing+=("GoogleTest's source (googletest)")
for tool in wine wineboot wineserver; do
  command -v "$tool" >/dev/null || { missing+=("Wine (wine, wine64)"); break; }
done
if ((${#missing[@]} > 0)); then
  report_skip "not installed: ${missing[*]}"
  exit 0
fi

./scripts/build-windows -DHUEVOX2_WERROR=ON
# The zip is packed; the tests run against the same build with the fault
# injection built in (only the platform layer is compiled again).
cmake -S . -B build-windows -DHUEVOX2_FAULT_INJECTION=ON >/dev/null
ninja -C build-windows -j"${HUEVOX2_JOBS:-$(nproc)}"

source "${BASH_SOURCE%/*}/wine.bash"
work=$(mktemp -d)
finish() {
  stop_wine
  rm -rf "$work"
}
trap finish EXIT
start_wine "$work"

status=0
# The whole output of each test, so that the JUnit file keeps every skip.
run_ctest build-windows --test-output-size-passed 1048576 || status=$?
# Each skipped case names the reason in its test's output.
skipped=$(grep -oE "skipped (&apos;|&quot;|'|\")not under wine-run" build-windows/Testing/junit.xml |
  wc -l || true)
((skipped == 0)) || note "$skipped end-to-end cases skipped under Wine"
exit "$status"
