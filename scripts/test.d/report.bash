# Sourced by the steps of scripts/test (not a step itself: the runner only
# runs *.sh). How a step tells the runner what it counted; the convention is
# described in scripts/test's header.
#
#   report PASSED FAILED [SKIPPED]  adds checks to the step's counts
#   report_skip REASON              the whole step skipped, for REASON
#   note TEXT                       a few words for the step's result line
#   run_ctest BUILD_DIR [ARGS...]   runs CTest in BUILD_DIR and reports its
#                                   counts; fails as CTest does
#   running NAME                    names what the step runs from now on,
#                                   for the result line of a step that
#                                   passes its bound (CTest's tests name
#                                   themselves)
#
# Outside the runner (HUEVOX2_COUNTS unset) the same lines go to standard
# output, so a step can be run on its own.

report() {
  local line="passed $1 failed $2 skipped ${3:-0}"
  if [[ -n ${HUEVOX2_COUNTS:-} ]]; then
    echo "$line" >>"$HUEVOX2_COUNTS"
  else
    echo "counts: $line"
  fi
}

note() {
  if [[ -n ${HUEVOX2_COUNTS:-} ]]; then
    echo "note $*" >>"$HUEVOX2_COUNTS"
  else
    echo "note: $*"
  fi
}

running() {
  if [[ -n ${HUEVOX2_COUNTS:-} ]]; then
    echo "running $*" >>"$HUEVOX2_COUNTS"
  else
    echo "running: $*"
  fi
}

report_skip() {
  echo "skipped: $*"
  note "$*"
  report 0 0 1
}

# CTest's own summary is what counts: "N% tests passed, F tests failed out of
# T" (a skipped test is among the passed ones there), then the list of tests
# that did not run, each marked (Skipped) or (Disabled). A disabled test is
# not in T. Its JUnit file is not used for the counts: it files a test whose
# program is missing as skipped where CTest counts it as failed.
run_ctest() {
  local dir
  dir=$(cd "$1" && pwd)
  shift
  local junit="$dir/Testing/junit.xml" out="$dir/Testing/ctest-output.txt"
  mkdir -p "$dir/Testing"
  rm -f "$junit"
  # The JUnit file (CTest 3.21 and later) only serves to show failures.
  local junit_option=()
  if [[ $(ctest --help 2>/dev/null) == *--output-junit* ]]; then
    junit_option=(--output-junit "$junit")
  fi
  local status=0
  (
    cd "$dir"
    ctest --output-on-failure --no-tests=error "${junit_option[@]}" \
      -j"${HUEVOX2_JOBS:-$(nproc)}" "$@" 2>&1 | tee "$out"
    exit "${PIPESTATUS[0]}"
  ) || status=$?
  local summary
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$out" | tail -n 1 || true)
  if [[ -z $summary ]]; then
    echo "no CTest summary in the output of ctest in $dir"
    report 0 1
    return 1
  fi
  local failed total skipped disabled
  failed=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$summary")
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
  skipped=$(sed -n '/^The following tests did not run:/,/^$/p' "$out" | grep -c '(Skipped)$' || true)
  disabled=$(sed -n '/^The following tests did not run:/,/^$/p' "$out" | grep -c '(Disabled)$' || true)
  report $((total - failed - skipped)) "$failed" $((skipped + disabled))
  if ((status != 0)); then
    failed_output "$junit"
    return "$status"
  fi
}

# The last lines of each failed test's output, at the end of the log where
# the runner's excerpt of it shows them.
failed_output() {
  [[ -f $1 ]] && command -v python3 >/dev/null || return 0
  python3 - "$1" "${HUEVOX2_FAILED_TESTS:-2}" "${HUEVOX2_FAILED_LINES:-20}" <<'EOF'
import sys
import xml.etree.ElementTree as tree

cases = [case for case in tree.parse(sys.argv[1]).getroot().iter("testcase")
         if case.get("status") == "fail"]
shown, lines = int(sys.argv[2]), int(sys.argv[3])
for case in cases[:shown]:
    out = (case.findtext("system-out") or "").rstrip("\n").split("\n")
    print(f"---- {case.get('name')}: last lines of its output")
    print("\n".join(out[-lines:]))
if len(cases) > shown:
    print(f"---- and {len(cases) - shown} more failed tests")
EOF
}
