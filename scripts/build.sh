#!/usr/bin/env bash
# Builds the front end, then the native program with the front end embedded.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/node-env.sh
# ccache shares compiled objects between clones of the repository (CI builds in a fresh one)
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=1
npm run --silent build -- --logLevel warn
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" > build-configure.log \
  || { cat build-configure.log; exit 1; }
cmake --build build --parallel "$(nproc)"
