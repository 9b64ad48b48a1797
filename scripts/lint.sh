#!/usr/bin/env bash
# The mechanical checks: C++ layout (clang-format), C++ bug patterns (clang-tidy over build/'s
# compile database, so scripts/build.sh first), the native include rules (scripts/check-includes.sh),
# page lint (ESLint) and page layout (Prettier).
# Prints every finding and exits non-zero when there is one. scripts/format.sh fixes the layout.
#   scripts/lint.sh                      every check
#   scripts/lint.sh eslint prettier      only those
set -uo pipefail
cd "$(dirname "$0")/.."
source scripts/node-env.sh
checks=("$@")
[ ${#checks[@]} -eq 0 ] && checks=(clang-format clang-tidy includes eslint prettier)
status=0

for check in "${checks[@]}"; do
  echo "== $check"
  case $check in
    clang-format)
      scripts/format.sh --list-native | xargs clang-format --dry-run -Werror || status=1 ;;
    clang-tidy)
      # every translation unit of ours in the compile database; generated ones live under build/
      run-clang-tidy -quiet -p build -j "$(nproc)" "^$PWD/(nucleo|midi|shell|palco|audio_app)/" > build/clang-tidy.log 2>&1 \
        || { grep -E 'error:|warning:' -A3 build/clang-tidy.log || tail -40 build/clang-tidy.log; status=1; } ;;
    includes) scripts/check-includes.sh || status=1 ;;
    eslint) npx eslint --max-warnings 0 . || status=1 ;;
    prettier) npx prettier --check --log-level warn . || status=1 ;;
    *) echo "unknown check: $check"; status=1 ;;
  esac
done

[ $status -eq 0 ] && echo "lint: clean"
exit $status
