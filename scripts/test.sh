#!/usr/bin/env bash
# Installs what is missing, builds, starts a private display and sound server, and runs every
# test: the native tests (ctest), then the page and end-to-end tests (vitest).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
source scripts/test-env.sh

status=0
(cd build && ctest --output-on-failure --timeout 600) || status=1
npx vitest run || status=1
exit $status
