#!/usr/bin/env bash
# The venue-network attacks of hostil.py, each against a fresh `prismotron --sem-janela`, all on
# loopback addresses. PRISMOTRON_BIN picks the program (default build/shell/prismotron), so the
# same command measures an older build for comparison. One attack by name, or all of them.
set -euo pipefail
cd "$(dirname "$0")/../.."
PROGRAM=${PRISMOTRON_BIN:-build/shell/prismotron}
[ -x "$PROGRAM" ] || { echo "build first: scripts/build.sh"; exit 1; }
ulimit -n 16384
work=$(mktemp -d /tmp/palco-hostil.XXXXXX)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# bench/run.sh hands every benchmark the same arguments: only attack names count here
attacks=()
for a in "$@"; do case $a in vagas|retidos|chaves|respostas) attacks+=("$a") ;; esac; done
[ ${#attacks[@]} -eq 0 ] && attacks=(vagas retidos chaves respostas)
for a in "${attacks[@]}"; do
  "$PROGRAM" --sem-janela > "$work/out.txt" 2> "$work/err.txt" &
  pid=$!
  for _ in $(seq 200); do grep -q 'controle do celular' "$work/out.txt" 2>/dev/null && break; sleep 0.05; done
  line=$(head -1 "$work/out.txt")
  port=$(sed -E 's/.*:([0-9]+)\/remote.*/\1/' <<<"$line")
  key=$(sed -E 's/.*chave=//' <<<"$line")
  echo "== $a ($PROGRAM)"
  timeout 120 python3 bench/palco-hostil/hostil.py "$pid" "$port" "$key" "$a" || echo "   (attack tool ended with $?)"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
done
