#!/usr/bin/env bash
# The lists of paint's colour names in the help and the documents against the
# names paint reads (scripts/check-colour-names), and the check itself on a
# copy of the tree with a name added: every list must then be reported. Two
# checks.
# Bound: 5 minutes.
set -euo pipefail
source "${BASH_SOURCE%/*}/report.bash"
status=0
if ./scripts/check-colour-names; then
  report 1 0
else
  report 0 1
  status=1
fi

copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
git ls-files -z docs README.md HACKING.md src/mapper | xargs -0 cp --parents -t "$copy"
sed -i 's/^      {"black", .*/&\n      {"olive", {128, 128, 0}, std::nullopt},/' "$copy/src/mapper/paint/paint.cc"
grep -q '"olive"' "$copy/src/mapper/paint/paint.cc" || { echo "no row of black in namedColours()"; exit 1; }
key() { sed -E -n 's/^([^ :]+:[0-9]+):.*/\1/p' | sort; }
listed=$(./scripts/check-colour-names --list | key)
reported=$(./scripts/check-colour-names --root "$copy" | key || true)
missed=$(comm -23 <(echo "$listed") <(echo "$reported"))
if [[ -n $listed && -z $missed ]]; then
  report 1 0
  note "$(wc -l <<<"$listed") lists of names"
else
  echo "with a name added to namedColours(), these lists were not reported:"
  echo "${missed:-(no list of names found)}"
  report 0 1
  status=1
fi
exit "$status"
