#!/usr/bin/env bash
# The native include rules, checked over the tree as it is (no build needed):
#  - one style: every header of ours is included as <folder/file.h> from the repository root;
#  - dependencies point one way: shell/ may use palco/, audio_app/ and midi/; those three use
#    only nucleo/ and never each other; nucleo/ uses nothing of ours.
# The libraries' links in CMake follow the same direction. Prints each finding; exits non-zero
# when there is one.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0

# folder → the folders of ours its files may include (itself included)
declare -A allowed=(
  [nucleo]="nucleo"
  [palco]="palco nucleo"
  [audio_app]="audio_app nucleo"
  [midi]="midi nucleo"
  [shell]="shell palco audio_app midi nucleo"
)
ours="nucleo|palco|audio_app|midi|shell"

for folder in "${!allowed[@]}"; do
  while IFS=: read -r file line text; do
    target=$(sed -E 's/^#include <([^/>]+)\/.*/\1/' <<<"$text")
    if ! grep -qw -- "$target" <<<"${allowed[$folder]}"; then
      echo "$file:$line: $folder/ may not include $target/ (${text})"
      status=1
    fi
  done < <(git grep -n -E "^#include <($ours)/" -- "$folder/*.cpp" "$folder/*.h")
done

# quoted includes of our own headers: the one style is <folder/file.h>
if git grep -n -E '^#include "' -- '*.cpp' '*.h' ':!web/' ':!node_modules/'; then
  echo "quoted includes above: write them as <folder/file.h>"
  status=1
fi

[ $status -eq 0 ] && echo "includes: one style, one direction"
exit $status
