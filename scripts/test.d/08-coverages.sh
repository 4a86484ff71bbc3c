#!/usr/bin/env bash
# The lists of coverages in the help, usage and documents against the table
# of coverages (scripts/check-coverages), and the check itself on a copy of
# the tree with a coverage added to the table: every passage that lists
# coverages must then be reported. Two checks; the letters a coverage may
# take are the unit tests' (coverage_test.cc).
# Bound: 5 minutes.
set -euo pipefail
source "${BASH_SOURCE%/*}/report.bash"
status=0
if ./scripts/check-coverages; then
  report 1 0
else
  report 0 1
  status=1
fi

copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
git ls-files -z scripts/check-coverages src/recolour/coverage.h docs README.md HACKING.md \
  src/mapper src/settings bench | xargs -0 cp --parents -t "$copy"
python3 - "$copy/src/recolour/coverage.h" <<'PY'
import re, sys
path = sys.argv[1]
text = open(path).read()
row = '    {Coverage::Suit, \'X\', "Xtra", "xtra", 1, 2, true, false, "xtra", false},\n'
text, count = re.subn(r"(kCoverages = std::to_array<CoverageRule>\(\{.*?\n)(\}\);)",
                      lambda m: m.group(1) + row + m.group(2), text, count=1, flags=re.S)
assert count == 1, "no kCoverages table"
open(path, "w").write(text)
PY
key() { sed -E -n 's/^([^ :]+(:[0-9]+| section [^:]+)):.*/\1/p' | sort; }
listed=$(./scripts/check-coverages --list | key)
reported=$(./scripts/check-coverages --root "$copy" | key || true)
missed=$(comm -23 <(echo "$listed") <(echo "$reported"))
if [[ -n $listed && -z $missed ]]; then
  report 1 0
  note "$(wc -l <<<"$listed") passages list coverages"
else
  echo "with a coverage added to the table, these passages were not reported:"
  echo "${missed:-(no passage lists coverages)}"
  report 0 1
  status=1
fi
exit "$status"
