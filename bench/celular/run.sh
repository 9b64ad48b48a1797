#!/usr/bin/env bash
# The phone against the real program: fader latency to both windows, camera link start-up and
# bitrate, the phone page's weight and first render. Needs the built program and the test
# display (bench/run.sh provides it; alone, this script starts its own).
set -euo pipefail
cd "$(dirname "$0")/../.."
[ -n "${DISPLAY:-}" ] || source scripts/test-env.sh
npx vite-node bench/celular/celular.ts
