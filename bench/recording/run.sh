#!/usr/bin/env bash
# Recording in the real program: frames per second actually recorded at 1080 and "auto" beside the
# desk's own rate, time from stop to the take listed, and the program's memory over a long take
# beside the size an in-memory take would hold. Needs the built program, ffprobe and the test
# display and sound server (bench/run.sh provides them; alone, this script starts its own).
# Usage: bench/recording/run.sh [seconds per rate take, default 20; 0 skips them] [minutes of the long take, default 10]
set -euo pipefail
cd "$(dirname "$0")/../.."
[ -n "${PULSE_SERVER:-}" ] && [ -n "${DISPLAY:-}" ] || source scripts/test-env.sh
npx vite-node bench/recording/takes.ts "${1:-20}" "${2:-10}"
