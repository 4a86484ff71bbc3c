#!/usr/bin/env bash
# Formatting and whitespace: clang-format's verdict on every C and C++ file, and
# no trailing blanks or carriage returns in any text file. Two checks.
# Bound: 10 minutes.
set -euo pipefail
source "${BASH_SOURCE%/*}/report.bash"
mapfile -t sources < <(git ls-files '*.cc' '*.h' '*.c')
status=0
if ! command -v clang-format >/dev/null; then
  report_skip "clang-format is not installed"
elif clang-format --dry-run -Werror "${sources[@]}"; then
  report 1 0
else
  report 0 1
  status=1
fi
mapfile -t texts < <(git ls-files | grep -v -E '^fuzz/corpus/' || true)
bad=0
for f in "${texts[@]}"; do
  [ -f "$f" ] || continue
  if grep -I -n -E '[[:blank:]]$' "$f" >/dev/null 2>&1; then
    echo "trailing blanks: $f"; bad=1
  fi
  if grep -I -l $'\r' "$f" >/dev/null 2>&1; then
    echo "carriage return: $f"; bad=1
  fi
done
report $((1 - bad)) "$bad"
exit $((status | bad))
