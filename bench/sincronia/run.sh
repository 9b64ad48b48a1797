#!/usr/bin/env bash
# The show in step, in the real program: phone write → desk and projection stores, desk change
# → projection store, the desk's publication rate under demo audio, and desk → projection with
# 100 polling phones beside the same figure without them. Needs the built program and the test
# display (bench/run.sh provides it; alone, this script starts its own).
set -euo pipefail
cd "$(dirname "$0")/../.."
[ -n "${DISPLAY:-}" ] || source scripts/test-env.sh
npx vite-node bench/sincronia/sincronia.ts "${1:-60}" "${2:-30}"
