#!/usr/bin/env bash
# No function in src longer than 60 lines (tests left out), by
# scripts/function-lengths; the longest are listed in the log and the longest
# of all named on the result line. One check.
# Bound: 5 minutes.
set -euo pipefail
source "${BASH_SOURCE%/*}/report.bash"
limit=60
status=0
if over=$(./scripts/function-lengths --limit "$limit" src); then
  report 1 0
else
  echo "functions longer than $limit lines in src:"
  echo "$over"
  report 0 1
  status=1
fi
echo "the longest functions in src:"
./scripts/function-lengths --top 10 src
longest=$(./scripts/function-lengths --top 1 src)
read -r lines name _ <<<"$longest"
note "longest in src: $name, $lines lines"
exit "$status"
