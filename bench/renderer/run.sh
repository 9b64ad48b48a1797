#!/usr/bin/env bash
# Frame rate of the desk preview and the projection window in the real program, adaptive
# resolution off and on (bench/renderer/frame-rate.ts). Needs the built program and the test
# display (bench/run.sh provides them; alone, this script starts its own).
set -euo pipefail
cd "$(dirname "$0")/../.."
[ -n "${DISPLAY:-}" ] || source scripts/test-env.sh
npx vite-node bench/renderer/frame-rate.ts "${1:-8}"
