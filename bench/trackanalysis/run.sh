#!/usr/bin/env bash
# Tempo of the track analysis beside aubio's on generated tracks; analysis time of a 4-minute
# track and the desk's frame times during it; desk frame times with the waterfall drawing.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec npx vite-node bench/trackanalysis/tempo.ts "$@"
