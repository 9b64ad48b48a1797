#!/usr/bin/env bash
# Builds the native tests and the program again into build-san/, with AddressSanitizer and
# UndefinedBehaviorSanitizer and with warnings as errors: the build the test command runs its
# native checks on. Only what those checks run is built (the fuzz targets are sanitizer builds
# already and come from build/). Expects the front end built (scripts/build.sh).
#   scripts/build-sanitizers.sh                 the native tests and the program
#   scripts/build-sanitizers.sh palco_tests     only those targets
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=1
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(nucleo_tests palco_tests shell_tests audio_app_tests midi_tests prismotron)
san="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
# GCC's maybe-uninitialized analysis misfires on sanitizer code (inside <regex>, for one); the
# plain build keeps that warning
san+=" -Wno-maybe-uninitialized"
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPRISMOTRON_WERROR=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DCMAKE_CXX_FLAGS="$san" -DCMAKE_C_FLAGS="$san" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" > build-san-configure.log \
  || { cat build-san-configure.log; exit 1; }
cmake --build build-san --parallel "$(nproc)" --target "${targets[@]}"
