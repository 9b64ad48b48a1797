#!/usr/bin/env bash
# Installs what is missing, builds, and makes the Debian package in build/pacote/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
(cd build && cpack -G DEB -B "$PWD/pacote")
ls -1 build/pacote/*.deb
