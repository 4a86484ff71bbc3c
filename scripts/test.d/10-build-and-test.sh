#!/usr/bin/env bash
# The release build with g++ (warnings are errors here, and the file calls'
# fault injection is built in for the fault tests) and every unit and
# end-to-end test; and a check that
# every test's name is one printable line of at most 100 characters (a table
# case names itself with a short label, not with its whole input).
# Bound: 30 minutes.
set -euo pipefail
source "${BASH_SOURCE%/*}/report.bash"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
  -DHUEVOX2_WERROR=ON -DHUEVOX2_FAULT_INJECTION=ON >/dev/null
ninja -C build -j"${HUEVOX2_JOBS:-$(nproc)}"

status=0
listing=$(cd build && ctest -N)
# Lines of the listing that are not one whole test name.
odd=$(LC_ALL=C grep -v -E '^(Test project |Total Tests: |$|  Test +#[0-9]+: [[:print:]]{1,100}$)' \
  <<<"$listing" || true)
if [[ -z $odd ]]; then
  report 1 0
else
  echo "test names that are too long or not one printable line:"
  echo "$odd" | cut -c 1-120
  report 0 1
  status=1
fi
run_ctest build || status=$?
exit "$status"
