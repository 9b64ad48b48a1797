#!/usr/bin/env bash
# The mechanical checks: C++ layout (clang-format), C++ bug patterns (clang-tidy over build/'s
# compile database, so scripts/build.sh first), page lint (ESLint) and page layout (Prettier).
# Prints every finding and exits non-zero when there is one. scripts/format.sh fixes the layout.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0
step() { echo "== $1"; }

native=$(scripts/format.sh --list-native)

step "clang-format"
# shellcheck disable=SC2086
clang-format --dry-run -Werror $native || status=1

step "clang-tidy"
# every translation unit of ours in the compile database; generated ones live under build/
run-clang-tidy -quiet -p build -j "$(nproc)" "^$PWD/(shell|palco|audio_app)/" > build/clang-tidy.log 2>&1 \
  || { grep -E 'error:|warning:' -A3 build/clang-tidy.log || tail -40 build/clang-tidy.log; status=1; }

step "eslint"
npx eslint --max-warnings 0 . || status=1

step "prettier"
npx prettier --check --log-level warn . || status=1

[ $status -eq 0 ] && echo "lint: clean"
exit $status
