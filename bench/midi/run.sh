#!/usr/bin/env bash
# MIDI message in -> the desk store's value changed, in the real program, beside a bare RtMidi
# input on the same JACK server; then a 2,000-message burst. Needs the built program and the
# test display (bench/run.sh provides it; alone, this script starts its own).
set -euo pipefail
cd "$(dirname "$0")/../.."
[ -n "${DISPLAY:-}" ] || source scripts/test-env.sh
npx vite-node bench/midi/latency.ts "${1:-500}"
