#!/usr/bin/env bash
# The runner itself (scripts/test and report.bash), on made-up steps in a
# scratch folder: the counts each kind of step gives and their total, the log
# shown for a failed step and only for it, the exit status, CTest's counts
# of passed, failed, skipped and disabled tests, and a step that passes its
# bound: ended with all it started, failed, naming the test that was running.
# Then each check script on a copy of the tree with a fault planted in it:
# it fails, naming the fault.
# Bound: 5 minutes.
set -euo pipefail
source "${BASH_SOURCE%/*}/report.bash"
helper=$PWD/${BASH_SOURCE%/*}/report.bash

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
steps=$work/steps
mkdir "$steps"
step() { printf '#!/usr/bin/env bash\n%s\nsource %q\n%s\n' "${3:-}" "$helper" "$2" >"$steps/$1.sh"; }

step 10-counted 'echo "noise from a passing step"; report 3 0 1; note three of four'
step 20-plain 'echo "quiet success"'
step 30-broken 'for i in $(seq 100); do echo "line $i"; done; echo "the reason it failed"; exit 3'
step 40-tests "cd $(printf %q "$work/project") && run_ctest build"
step 50-inconsistent 'report 2 1'
step 60-unreported-failure 'report 4 0; exit 1'
step 70-hangs "cd $(printf %q "$work/hanging") && run_ctest build" "# Bound: 3 seconds."
step 80-stuck 'running "the second target"; sleep 300' "# Bound: 2 seconds"
expected_total="11 passed, 7 failed, 4 skipped"

# 1 passed, 2 failed (one of them has no program), 3 skipped (by exit
# status, by output, disabled).
mkdir "$work/project"
cat >"$work/project/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.20)
project(runner_check NONE)
enable_testing()
add_test(NAME passes COMMAND sh -c "echo fine")
add_test(NAME fails COMMAND sh -c "echo 'why it failed' >&2; exit 3")
add_test(NAME has_no_program COMMAND /nonexistent/program)
add_test(NAME skips_by_status COMMAND sh -c "exit 77")
add_test(NAME skips_by_output COMMAND sh -c "echo SKIPPED-ALL")
add_test(NAME disabled COMMAND true)
set_tests_properties(skips_by_status PROPERTIES SKIP_RETURN_CODE 77)
set_tests_properties(skips_by_output PROPERTIES SKIP_REGULAR_EXPRESSION SKIPPED-ALL)
set_tests_properties(disabled PROPERTIES DISABLED TRUE)
EOF
cmake -S "$work/project" -B "$work/project/build" >/dev/null

# One test that passes and one that hangs, writing down its process id.
mkdir "$work/hanging"
cat >"$work/hanging/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.20)
project(runner_bound NONE)
enable_testing()
add_test(NAME quick COMMAND true)
add_test(NAME hangs COMMAND sh -c "echo \\\$\\\$ > $work/hanging/pid; exec sleep 300")
EOF
cmake -S "$work/hanging" -B "$work/hanging/build" >/dev/null

run() {
  local status=0
  env -u HUEVOX2_COUNTS HUEVOX2_STEPS="$steps" HUEVOX2_LOGS="$work/logs" HUEVOX2_LOG_LINES=20 \
    ./scripts/test "$@" >"$work/out" 2>&1 || status=$?
  echo "$status"
}

passes=0 failures=0
check() {
  local what=$1
  shift
  if "$@"; then
    passes=$((passes + 1))
  else
    failures=$((failures + 1))
    echo "runner check failed: $what"
  fi
}
shows() { grep -q -F -x -- "$1" "$work/out"; }
lacks() { ! grep -q -F -- "$1" "$work/out"; }
last_line_is() { [[ $(tail -n 1 "$work/out") == "$1" ]]; }

started=$SECONDS
status=$(run)
took=$((SECONDS - started))
cat "$work/out"
check "a failed step fails the run" test "$status" -eq 1
check "the last line is the total" last_line_is "$expected_total"
check "a passing step's output stays in its log" lacks "noise from a passing step"
check "the end of a failed step's log is shown" shows "| the reason it failed"
check "only the end of it" lacks "| line 80"
check "a note joins the counts" grep -q "^counted .*ok .*3 passed, 1 skipped; three of four" "$work/out"
check "a step without counts is one check" grep -q "^plain .*ok .*1 passed (" "$work/out"
check "CTest's counts" grep -q "^tests .*FAILED .*1 passed, 2 failed, 3 skipped" "$work/out"
check "a failed test's output is shown" shows "| why it failed"
check "at the end of the log" shows "| ---- fails: last lines of its output"
check "reported failures fail a step" grep -q "^inconsistent .*FAILED .*2 passed, 1 failed" "$work/out"
check "a failed exit adds a failure" grep -q "^unreported-failure .*FAILED .*4 passed, 1 failed" "$work/out"
check "the whole log is kept" grep -q -x "line 1" "$work/logs/30-broken.log"
check "a step past its bound names the test running" \
  grep -q -x "hangs .*FAILED  0 passed, 1 failed; passed its bound of 3 seconds while running hangs ([0-9]*s)" "$work/out"
check "or what it said it was running" \
  grep -q "^stuck .*FAILED .*; passed its bound of 2 seconds while running the second target (" "$work/out"
check "the steps past their bounds were ended then" test "$took" -lt 60
hung=$(cat "$work/hanging/pid" 2>/dev/null || echo none)
check "and what they started with them" test "$hung" != none -a ! -e "/proc/$hung"

status=$(run plain counted)
check "chosen steps that pass pass the run" test "$status" -eq 0
check "only the chosen steps run" lacks "broken"
check "their total" last_line_is "4 passed, 0 failed, 1 skipped"
status=$(run plain)
check "no skipped part when none skipped" last_line_is "1 passed, 0 failed"

# The check scripts on planted faults: each passes on a copy of the tree as
# it is, and fails on the copy with one planted line, naming the file and
# the line. Rows: script | file | line planted at its top | words of the
# finding.
planted=(
  "check-includes|src/mapper/engine/in_game.cc|#include \"mapper/commands/in_game_run.h\"|mapper/engine includes mapper/commands/in_game_run.h"
  "check-includes|src/mapper/paint/as_run.h|#include <mapper/commands/command_table.h>|mapper/paint includes mapper/commands/command_table.h"
  "check-includes|src/mapper/games/map_files.cc|#include \"mapper/shared/messages.h\"|mapper/games includes mapper/shared/messages.h"
  "check-includes|src/archive/probe.cc|#include \"settings/command_line.h\"|archive includes settings/command_line.h"
  "check-includes|src/services/text.cc|#include <unistd.h>|includes <unistd.h>, the system's, which only platform may include"
  "check-includes|src/mapper/paint/paint.cc|#  include <stb_image_write.h>|includes <stb_image_write.h>, which only mapper/pictures may include"
)
copy=$work/tree
mkdir "$copy"
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$copy"
git -C "$copy" init -q && git -C "$copy" add -A
for script in $(printf '%s\n' "${planted[@]}" | cut -d'|' -f1 | sort -u); do
  check "$script passes on the tree as it is" "$copy/scripts/$script"
done
for row in "${planted[@]}"; do
  IFS='|' read -r script file line words <<<"$row"
  cp "$copy/$file" "$work/kept"
  { echo "$line"; cat "$work/kept"; } >"$copy/$file"
  status=0
  "$copy/scripts/$script" >"$work/out" 2>&1 || status=$?
  cat "$work/out"
  check "$script fails on $line in $file" test "$status" -eq 1
  check "and names it: $words" grep -q -F -- "$file:1: $words" "$work/out"
  cp "$work/kept" "$copy/$file"
done

report "$passes" "$failures"
((failures == 0))
