#!/usr/bin/env bash
# The direction of includes between the folders of src (scripts/check-includes).
# Bound: 5 minutes.
set -euo pipefail
./scripts/check-includes
