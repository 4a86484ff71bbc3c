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
  grep -q -x "hangs .*FAILED  0 passed, 1 failed; passed its bound of 3 seconds while running hangs ([0-9]*s of 3 seconds)" "$work/out"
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

# --- The checks, each on a planted fault -------------------------------------
tree=$work/tree
mkdir "$tree"
git ls-files -z src scripts | xargs -0 cp --parents -t "$tree"
# check-includes reads the files git tracks; the commit is what each
# planted fault is undone to.
git -C "$tree" init -q
git -C "$tree" add -A
git -C "$tree" -c user.name=runner -c user.email=runner@localhost commit -q -m "the tree as it is"

declare -A check_commands=(
  [check-includes]="scripts/check-includes"
  [check-platform]="scripts/check-platform"
  [function-lengths]="scripts/function-lengths --limit 60 src"
)
for name in "${!check_commands[@]}"; do
  check "$name passes the copy as it is" "$tree/"${check_commands[$name]} >/dev/null
done

# `1` lines of a function's body.
long_body() {
  local i
  for ((i = 1; i <= $1; i++)); do echo "  total += $i;"; done
}
long_function="namespace huevox {
int plantedLong(int total) {
$(long_body 58)
  return total;
}
}"
long_lambda="namespace huevox {
const auto plantedLambda = [](int total) {
$(long_body 58)
  return total;
};
}"

# plant CHECK WHAT NAMED FILE TEXT [FILE TEXT...]: CHECK must fail on the copy
# with each TEXT put at the top of its FILE (made where it is missing), and
# say NAMED; the copy is set back after.
plant() {
  local name=$1 what=$2 named=$3 output status=0
  shift 3
  while (($# > 0)); do
    { printf '%s\n' "$2"; cat "$tree/$1" 2>/dev/null || true; } >"$work/planted"
    mv "$work/planted" "$tree/$1"
    git -C "$tree" add -- "$1"
    shift 2
  done
  output=$("$tree/"${check_commands[$name]} 2>&1) || status=$?
  if ((status == 1)) && grep -q -F -- "$named" <<<"$output"; then
    echo "$name fails on $what: $(grep -F -- "$named" <<<"$output" | head -n 1)"
    passes=$((passes + 1))
  else
    echo "runner check failed: $name on $what: status $status, and nothing says $named:"
    echo "$output" | head -n 5
    failures=$((failures + 1))
  fi
  git -C "$tree" reset -q --hard
  git -C "$tree" clean -q -f -d
}

# The table: the check, the fault, what its finding must say, the fault.
plant check-includes "a room of the mapper including commands/" \
  "src/mapper/engine/in_game.cc:1: mapper/engine includes mapper/commands/in_game_run.h" \
  src/mapper/engine/in_game.cc '#include "mapper/commands/in_game_run.h"'
plant check-includes "an include in <...> against the rooms" \
  "src/mapper/paint/as_run.h:1: mapper/paint includes mapper/commands/command_table.h" \
  src/mapper/paint/as_run.h '#include <mapper/commands/command_table.h>'
plant check-includes "a lower room including the shared room above it" \
  "src/mapper/games/map_files.cc:1: mapper/games includes mapper/shared/messages.h" \
  src/mapper/games/map_files.cc '#include "mapper/shared/messages.h"'
plant check-includes "a layer including one above it" \
  "src/archive/probe.cc:1: archive includes settings/command_line.h" \
  src/archive/probe.cc '#include "settings/command_line.h"'
plant check-includes "the system's header outside the platform" \
  "src/services/text.cc:1: includes <unistd.h>, the system's, which only platform may include" \
  src/services/text.cc '#include <unistd.h>'
plant check-includes "a library's header outside its room" \
  "src/mapper/paint/paint.cc:1: includes <stb_image_write.h>, which only mapper/pictures may include" \
  src/mapper/paint/paint.cc '#  include <stb_image_write.h>'
plant check-platform "a one-line forwarder in src/services" "plantedIsTerminal only forwards" \
  src/services/text.cc 'namespace huevox {
bool plantedIsTerminal(platform::StandardStream stream) { return platform::isTerminal(stream); }
}'
plant check-platform "a forwarder of two statements in src/mapper" "plantedTyped only forwards" \
  src/mapper/paint/paint.cc 'namespace huevox::mapper {
std::string plantedTyped(std::string_view words) {
  const std::string typed = platform::typedWord(words);
  return typed;
}
}'
plant check-platform "a forwarder over several lines in src/archive" "plantedMove only forwards" \
  src/archive/probe.cc 'namespace huevox {
void plantedMove(int row,
                 int column) {
  platform::moveCursor(
      row,
      column);
}
}'
plant check-platform "a platform function that no test names" "never names plantedCall" \
  src/platform/terminal.h 'namespace huevox::platform {
void plantedCall();
}' \
  src/platform/terminal_posix.cc 'namespace huevox::platform {
void plantedCall() {}
}' \
  src/platform/terminal_win.cc 'namespace huevox::platform {
void plantedCall() {}
}'
plant check-platform "a platform header without its contract test" "no contract test planted_test.cc" \
  src/platform/planted.h 'namespace huevox::platform {
void plantedCall();
}' \
  src/platform/planted.cc 'namespace huevox::platform {
void plantedCall() {}
}'
plant check-platform "a header's name in two folders" "files.h is a header of" \
  src/services/files.h '#pragma once'
plant function-lengths "a function of 61 lines" "plantedLong" \
  src/services/text.cc "$long_function"
plant function-lengths "a lambda of 61 lines at namespace scope" "plantedLambda (lambda)" \
  src/services/text.cc "$long_lambda"

report "$passes" "$failures"
((failures == 0))
