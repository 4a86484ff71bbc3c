#!/usr/bin/env bash
# The lists that scripts/generate-docs writes into the documents, against
# the programs: the generator runs on a copy of the documents (with the
# programs built in build-docs), and every document that it changes is named
# with its first line that differs. One check.
# Bound: 15 minutes.
set -euo pipefail
source "${BASH_SOURCE%/*}/report.bash"
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
mapfile -t documents < <(git ls-files README.md HACKING.md 'docs/*.6' 'docs/*.txt')
cp --parents -t "$copy" "${documents[@]}"
running "scripts/generate-docs"
if ! ./scripts/generate-docs --root "$copy"; then
  report 0 1
  exit 1
fi
stale=0
for document in "${documents[@]}"; do
  if ! cmp -s "$document" "$copy/$document"; then
    line=$( (cmp "$document" "$copy/$document" || true) | sed -E -n 's/.* line ([0-9]+).*/\1/p')
    echo "$document:$line is not what scripts/generate-docs writes:"
    echo "  checked in: $(sed -n "${line}p" "$document")"
    echo "  generated:  $(sed -n "${line}p" "$copy/$document")"
    stale=1
  fi
done
if ((stale)); then
  echo "run scripts/generate-docs and commit what it writes"
  report 0 1
  exit 1
fi
report 1 0
note "${#documents[@]} documents"
