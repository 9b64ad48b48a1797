#!/usr/bin/env bash
# Lays out the whole tree: the C++ of nucleo/, midi/, shell/, palco/, audio_app/, fuzz/ and
# bench/ with clang-format, everything else Prettier knows with Prettier. scripts/lint.sh
# checks the same.
set -euo pipefail
cd "$(dirname "$0")/.."
native_files() {
  git ls-files -- 'nucleo/*.cpp' 'nucleo/*.h' 'midi/*.cpp' 'midi/*.h' 'shell/*.cpp' 'shell/*.h' \
    'palco/*.cpp' 'palco/*.h' 'audio_app/*.cpp' 'audio_app/*.h' \
    'fuzz/*.cpp' 'fuzz/*.h' 'bench/*.cpp' 'bench/*.h'
}
if [ "${1:-}" = --list-native ]; then native_files; exit 0; fi
native_files | xargs clang-format -i
npx prettier --write --log-level warn .
