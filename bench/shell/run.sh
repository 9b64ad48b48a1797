#!/usr/bin/env bash
# Desk start-up: our own first-paint figure beside headless Chromium's for the same page,
# then hyperfine timing whole start-to-painted cycles.
set -euo pipefail
cd "$(dirname "$0")/../.."
node bench/shell/first-paint.mjs 7
hyperfine --warmup 1 --runs 7 'node bench/shell/first-paint.mjs --once'
