#!/usr/bin/env bash
# The fuzz targets (libFuzzer, with address and undefined-behaviour
# sanitizers): built in build-fuzz with clang++, each run for FUZZ_SECONDS
# (10 when unset) from its seeds in fuzz/corpus, side by side: as many at
# once as there are jobs (HUEVOX2_JOBS, else the cores), each on one core.
# Any finding (a crash, a sanitizer report, a result that differs from the
# target's model, a hang) fails the step; the input that caused it is kept
# in build-fuzz/findings. Longer fuzzing needs a larger bound
# (HUEVOX2_BOUND_SCALE).
# Bound: 30 minutes.
set -euo pipefail
source "${BASH_SOURCE%/*}/report.bash"
seconds="${FUZZ_SECONDS:-10}"
jobs="${HUEVOX2_JOBS:-$(nproc)}"
if ! command -v clang++ >/dev/null; then
  report_skip "clang++ is not installed"
  exit 0
fi
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DHUEVOX2_FUZZ=ON -DHUEVOX2_TESTS=OFF -DHUEVOX2_WERROR=ON >/dev/null
ninja -C build-fuzz -j"$jobs"
mkdir -p build-fuzz/findings
status=0 passes=0 failures=0 executions=0

# Runs one target for its time; its log says what it found.
fuzz() {
  local target=$1 seeds=$2
  local work="build-fuzz/corpus/$target"
  mkdir -p "$work"
  "build-fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/findings/$target-" "$work" "$seeds" \
    >"build-fuzz/findings/$target.log" 2>&1
}

# What a target that has ended found, from its status and its log.
verdict() {
  local target=$1 ended=$2 log="build-fuzz/findings/$1.log" runs cover
  if ((ended == 0)); then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    cover=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo "?")
    echo "$target: $runs executions in ${seconds}s, coverage $cover, no finding"
    passes=$((passes + 1))
    [[ ! $runs =~ ^[0-9]+$ ]] || executions=$((executions + runs))
  else
    echo "*** $target: finding (log: $log)"
    grep -E 'check failed|ERROR|runtime error|SUMMARY|program|model' "$log" | head -20 || true
    status=1 failures=$((failures + 1))
  fi
}

declare -A running_targets=()  # process id: target
# Waits for any one target that runs and tells what it found.
finish_one() {
  local ended=0 pid
  wait -n -p pid "${!running_targets[@]}" || ended=$?
  verdict "${running_targets[$pid]}" "$ended"
  unset "running_targets[$pid]"
  ((${#running_targets[@]} == 0)) || running "${running_targets[*]}"
}

for seeds in fuzz/corpus/*/; do
  target=$(basename "$seeds")
  if [ ! -x "build-fuzz/fuzz/$target" ]; then
    echo "*** $target: seeds but no target"
    status=1 failures=$((failures + 1))
    continue
  fi
  while ((${#running_targets[@]} >= jobs)); do finish_one; done
  fuzz "$target" "$seeds" &
  running_targets[$!]=$target
  running "${running_targets[*]}"
done
while ((${#running_targets[@]} > 0)); do finish_one; done
for program in build-fuzz/fuzz/*_fuzz; do
  if [ ! -d "fuzz/corpus/$(basename "$program")" ]; then
    echo "*** $(basename "$program"): no seeds"
    status=1 failures=$((failures + 1))
  fi
done
report "$passes" "$failures"
note "$executions executions in ${seconds}s each, $jobs at once"
exit $status
