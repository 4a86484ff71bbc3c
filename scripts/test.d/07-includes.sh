#!/usr/bin/env bash
# The direction of includes between the folders of src (scripts/check-includes),
# and what HACKING says of the platform and the services
# (scripts/check-platform): each platform header has its contract test,
# which names each of its functions, twins define their functions in their
# header's order, no function above the platform only forwards to one of
# it, and no header's name is in two folders. One check each; each check on
# its planted faults is the runner step's.
# Bound: 5 minutes.
set -euo pipefail
source "${BASH_SOURCE%/*}/report.bash"
status=0
for check in ./scripts/check-includes ./scripts/check-platform; do
  if "$check"; then
    report 1 0
  else
    echo "$check failed"
    report 0 1
    status=1
  fi
done
exit "$status"
