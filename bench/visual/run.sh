#!/usr/bin/env bash
# Frame cost of the visual engine (each effect, and four layers) at 640x360 and 1920x1080 in
# headless Chromium, beside butterchurn with a stock preset on the same canvas in the same run.
#   bench/visual/run.sh [rounds] [all]
set -euo pipefail
cd "$(dirname "$0")/../.."
exec npx vite-node bench/visual/frame-cost.ts "$@"
