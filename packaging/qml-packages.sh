#!/usr/bin/env bash
# Names the Debian packages that ship the QML modules the windows import: runs the build's
# probe on the windows' QML files and asks dpkg which package owns each module's qmldir.
# Writes "<module> <package>" lines to OUT. Usage: qml-packages.sh PROBE OUT FILE.qml...
set -euo pipefail
probe=$1 out=$2
shift 2
modules=$(QT_QPA_PLATFORM=offscreen "$probe" "$@") || {
  echo "the windows' QML does not load on this machine: run scripts/install-deps.sh" >&2
  exit 1
}
: > "$out.tmp"
while IFS=$'\t' read -r module qmldir; do
  [ -n "$module" ] || continue
  package=$(dpkg-query -S "$qmldir" 2> /dev/null | head -1 | cut -d: -f1) || true
  [ -n "$package" ] || { echo "no Debian package owns $qmldir (module $module)" >&2; exit 1; }
  echo "$module $package" >> "$out.tmp"
done <<< "$modules"
mv "$out.tmp" "$out"
