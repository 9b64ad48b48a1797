#!/usr/bin/env bash
# Runs every benchmark: builds with benchmarks on, then each bench/<subsystem>/run.sh in turn.
# Each prints its own figures beside its peer's, measured in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DPRISMOTRON_BENCH=ON
source scripts/test-env.sh
for b in bench/*/run.sh; do
  echo "== ${b%/run.sh}"
  bash "$b" "$@"
done
