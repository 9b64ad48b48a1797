#!/usr/bin/env bash
# Frame cost of the visual engine (each of the 28 effects, and four layers) at 640x360 and 1920x1080 in
# headless Chromium, beside butterchurn with a stock preset on the same canvas in the same run; then
# the analog rack's modules beside the median effect and butterchurn (bench/visual/rack.sh).
#   bench/visual/run.sh [rounds] [first8]
set -euo pipefail
cd "$(dirname "$0")/../.."
npx vite-node bench/visual/frame-cost.ts "$@"
npx vite-node bench/visual/rack-cost.ts "${1:-3}"
