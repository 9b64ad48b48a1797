#!/usr/bin/env bash
# Every QML module the windows import (found by the build's probe) comes from a package that
# the install list names, and Debian's naming rule for QML module packages, which the program
# uses to tell the operator what to install, gives that same package.
set -euo pipefail
build=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
list="$build/qml-packages.txt"
[ -s "$list" ] || { echo "$list is missing or empty: the build's QML probe did not run"; exit 1; }
mapfile -t wanted < <(grep -v -E '^\s*(#|$)' "$root/scripts/apt-packages.txt")
bad=0
while read -r module package; do
  rule="qml6-module-$(echo "$module" | tr '[:upper:].' '[:lower:]-')"
  printf '%s\t%s\n' "$module" "$package"
  [ "$rule" = "$package" ] || { echo "  $module: its package is $package, the naming rule says $rule"; bad=1; }
  printf '%s\n' "${wanted[@]}" | grep -qx "$package" \
    || { echo "  $package (module $module) is missing from scripts/apt-packages.txt"; bad=1; }
done < "$list"
[ "$bad" -eq 0 ] && echo "every QML module the windows import is in the install list"
exit "$bad"
