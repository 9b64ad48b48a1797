#!/usr/bin/env bash
# Installs what is missing on a Debian 12 machine: the Debian packages the build, the program
# and the tests need, then the npm packages of the front end. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

sudo_() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

mapfile -t wanted < <(grep -v -E '^\s*(#|$)' scripts/apt-packages.txt)
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Node.js and npm: Debian's, unless the machine has them already
command -v npm > /dev/null || missing+=(nodejs npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_ apt-get update -qq
  sudo_ env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi

# the pages' tools want Node.js 20.19 or newer; Debian 12's is 18
source scripts/node-env.sh
if ! node -e 'const [a, b] = process.versions.node.split(".").map(Number); process.exit(a > 20 || (a === 20 && b >= 19) ? 0 : 1)'; then
  case "$(dpkg --print-architecture)" in amd64) arch=x64 ;; arm64) arch=arm64 ;; *) arch=$(dpkg --print-architecture) ;; esac
  echo "installing Node.js 20.20.2 into .tools/node (this machine has $(node --version))"
  npm install --prefix .tools/node --no-audit --no-fund --no-save "node-linux-$arch@20.20.2"
  source scripts/node-env.sh
fi

if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
