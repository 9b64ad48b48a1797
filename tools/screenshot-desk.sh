#!/usr/bin/env bash
# Screenshot of the desk window with its title bar, for the README: runs the built program
# under the private test display for a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/test-env.sh
out=${1:-docs/desk.png}
HOME=$(mktemp -d) build/shell/prismotron > /dev/null 2>&1 &
pid=$!
for _ in $(seq 100); do wmctrl -l | grep -q ' PRISMOTRON$' && break; sleep 0.1; done
sleep "${SETTLE:-6}"
id=$(wmctrl -l | awk '/ PRISMOTRON$/ {print $1; exit}')
import -frame -window "$id" "$out"
kill "$pid"; wait "$pid" 2>/dev/null || true
echo "$out"
