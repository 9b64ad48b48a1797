#!/usr/bin/env bash
# Click-to-onLevels delay of the desk's "system" audio source in the real program, beside a bare
# sound-server client reading the same stream. Needs the built program and the test display and
# sound server (bench/run.sh provides them; alone, this script starts its own).
set -euo pipefail
cd "$(dirname "$0")/../.."
[ -n "${PULSE_SERVER:-}" ] && [ -n "${DISPLAY:-}" ] || source scripts/test-env.sh
npx vite-node bench/audioengine/latency.ts "${1:-30}"
