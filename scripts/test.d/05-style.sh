#!/usr/bin/env bash
# Formatting and whitespace: clang-format's verdict on every C++ file, and
# no trailing blanks or carriage returns in any text file.
set -euo pipefail
mapfile -t sources < <(git ls-files '*.cc' '*.h')
if command -v clang-format >/dev/null; then
  clang-format --dry-run -Werror "${sources[@]}"
else
  echo "clang-format is not installed; skipping the format check"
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
exit $bad
