#!/usr/bin/env bash
# Frame cost of the 28 effects at 640x360 and 1920x1080, beside a bare full-screen pass
# measured in the same run. Argument: number of rounds (default 3).
set -euo pipefail
cd "$(dirname "$0")/../.."
npx vite-node bench/effects/frame-cost.ts "${1:-3}"
