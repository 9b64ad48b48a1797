#!/usr/bin/env bash
# Frame cost of each analog rack module beside the median effect layer and butterchurn, the
# draw passes of each case, and the JS heap across 600 frames.
#   bench/visual/rack.sh [rounds]
set -euo pipefail
cd "$(dirname "$0")/../.."
exec npx vite-node bench/visual/rack-cost.ts "$@"
