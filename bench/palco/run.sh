#!/usr/bin/env bash
# Stage server against nginx, measured in the same run on this machine:
#   1. GET /api/remote-state, HTTP/1.1 keep-alive, 64 connections (wrk); nginx serves the
#      same bytes as a static file
#   2. POST patches over h2c and HTTPS h2 (h2load); nginx's figure is a GET of the same bytes
#      over the same protocol (it cannot merge patches), the ceiling for a static answer
#   3. 500 phones polling every 120 ms: p99 latency
#   4. resident memory with 1,000 idle keep-alive connections
# Uses build/ (or $PRISMOTRON_BUILD) built with -DPRISMOTRON_BENCH=ON.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${PRISMOTRON_BUILD:-build}
PROGRAM=${PRISMOTRON_BIN:-$BUILD/shell/prismotron}
CARGA=$BUILD/bench/palco/palco_carga
SECONDS_EACH=${PALCO_BENCH_SECONDS:-8}
ROUNDS=${PALCO_BENCH_ROUNDS:-5}
for tool in wrk h2load nginx; do command -v $tool >/dev/null || [ -x /usr/sbin/$tool ] || { echo "missing $tool"; exit 1; }; done
[ -x "$PROGRAM" ] && [ -x "$CARGA" ] || { echo "build first: scripts/build.sh -DPRISMOTRON_BENCH=ON"; exit 1; }
ulimit -n 8192

work=$(mktemp -d /tmp/palco-bench.XXXXXX)
chmod 755 "$work"  # nginx workers run as an unprivileged user
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -f "$work/nginx.pid" ] && kill "$(cat "$work/nginx.pid" 2>/dev/null)" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }

# ---- our server
"$PROGRAM" --sem-janela > "$work/out.txt" 2> "$work/err.txt" &
pids+=($!)
OUR_PID=$!
for _ in $(seq 100); do grep -q 'controle do celular' "$work/out.txt" 2>/dev/null && break; sleep 0.05; done
line=$(head -1 "$work/out.txt")
PORT=$(sed -E 's/.*:([0-9]+)\/remote.*/\1/' <<<"$line")
KEY=$(sed -E 's/.*chave=//' <<<"$line")
curl -s "http://127.0.0.1:$PORT/api/remote-state" > "$work/doc.json"
HTTPS_PORT=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["httpsPorta"])' "$work/doc.json")
# a desk-sized document: the pages publish a few kilobytes
python3 - "$work" <<'PY'
import json, sys
w = sys.argv[1]
patch = {"camadas": [{"id": f"{i}-abcde", "kind": "shader", "preset": "fractal", "enabled": True,
                      "opacity": 0.8, "blendMode": "screen"} for i in range(4)],
         "cenas": [{"id": f"{i}-cena01", "nome": f"Música {i}", "preset": "waves"} for i in range(20)],
         "rack": {k: 0.25 for k in ["mix", "glide", "feedbackAmount", "feedbackZoom", "feedbackRotate", "crtIntensity",
                                     "scanlines", "chromaAberration", "tapeJitter", "halation", "dirtyAmount"]}}
open(f"{w}/setup.json", "w").write(json.dumps(patch))
open(f"{w}/patch.json", "w").write(json.dumps({"params": {"hue": 0.42}, "rack": {"mix": 0.3}}))
PY
curl -s -o /dev/null -H 'content-type: application/json' -H "x-remote-key: $KEY" --data-binary @"$work/setup.json" \
  "http://127.0.0.1:$PORT/api/remote-state"
curl -s "http://127.0.0.1:$PORT/api/remote-state" > "$work/remote-state"
echo "document: $(stat -c %s "$work/remote-state") bytes; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

# ---- nginx serving the same bytes, 2 workers like our 2 runtime threads
NGINX_PORT=$(free_port); NGINX_H2C=$(free_port); NGINX_TLS=$(free_port)
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj "/CN=localhost" \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
mkdir -p "$work/www/api" && cp "$work/remote-state" "$work/www/api/remote-state"
cat > "$work/nginx.conf" <<NGINX
worker_processes $(nproc);
pid $work/nginx.pid;
error_log $work/nginx-error.log;
daemon off;
events { worker_connections 4096; }
http {
  access_log off;
  keepalive_requests 1000000;
  keepalive_timeout 300s;
  default_type application/json;
  client_body_temp_path $work/tmp; proxy_temp_path $work/tmp; fastcgi_temp_path $work/tmp;
  uwsgi_temp_path $work/tmp; scgi_temp_path $work/tmp;
  server { listen 127.0.0.1:$NGINX_PORT; root $work/www; }
  server { listen 127.0.0.1:$NGINX_H2C http2; root $work/www; }
  server { listen 127.0.0.1:$NGINX_TLS ssl http2; ssl_certificate $work/cert.pem; ssl_certificate_key $work/key.pem; root $work/www; }
}
NGINX
mkdir -p "$work/tmp"
/usr/sbin/nginx -c "$work/nginx.conf" -p "$work" &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/nginx.pid" ] && curl -s -o /dev/null "http://127.0.0.1:$NGINX_PORT/api/remote-state" && break; sleep 0.05; done
cmp -s <(curl -s "http://127.0.0.1:$NGINX_PORT/api/remote-state") "$work/remote-state" || { echo "nginx does not serve the same bytes"; exit 1; }

nginx_rss_kb() {
  local total=0
  for p in $(cat "$work/nginx.pid") $(pgrep -P "$(cat "$work/nginx.pid")"); do total=$((total + $(rss_kb "$p"))); done
  echo $total
}

wrk_run() { # url -> "req/s avg p99"
  wrk -t2 -c64 -d"${SECONDS_EACH}s" --latency "$1" | awk '
    /Requests\/sec/ {rps=$2} /^ *Latency/ && !lat {lat=$2} / 99%/ {p99=$2}
    END {printf "%s %s %s\n", rps, lat, p99}'
}
h2load_run() { # url [extra args] -> "req/s ok"
  h2load -D "$SECONDS_EACH" -c 16 -m 8 -t 2 "$@" 2>/dev/null | awk '
    /^finished in/ {rps=$4} /^requests:/ {ok=$8; fail=$10}
    END {printf "%s %s %s\n", rps, ok, fail}'
}

echo
echo "== 1. GET /api/remote-state, HTTP/1.1 keep-alive, wrk -t2 -c64 -d${SECONDS_EACH}s, $ROUNDS alternating rounds"
# the machine is shared: alternate the two servers and compare the medians
: > "$work/wrk-palco"; : > "$work/wrk-nginx"
for r in $(seq "$ROUNDS"); do
  wrk_run "http://127.0.0.1:$PORT/api/remote-state" >> "$work/wrk-palco"
  wrk_run "http://127.0.0.1:$NGINX_PORT/api/remote-state" >> "$work/wrk-nginx"
done
median_line() { sort -g -k1,1 "$1" | sed -n "$(( (ROUNDS + 1) / 2 ))p"; }
for who in palco nginx; do
  printf "%-10s rounds (req/s): %s\n" "$who" "$(cut -d' ' -f1 "$work/wrk-$who" | tr '\n' ' ')"
done
read -r our_rps our_avg our_p99 < <(median_line "$work/wrk-palco")
read -r ng_rps ng_avg ng_p99 < <(median_line "$work/wrk-nginx")
printf "%-10s median %12s req/s  avg %8s  p99 %8s\n" palco "$our_rps" "$our_avg" "$our_p99" nginx "$ng_rps" "$ng_avg" "$ng_p99"
python3 -c "print(f'ratio palco/nginx (medians): {float(\"$our_rps\")/float(\"$ng_rps\"):.2f}x')"

echo
echo "== 2. POST patch, h2load -D ${SECONDS_EACH} -c16 -m8 (nginx: GET of the same bytes)"
post=(-d "$work/patch.json" -H 'content-type: application/json' -H "x-remote-key: $KEY")
read -r a1 a2 a3 < <(h2load_run "http://127.0.0.1:$PORT/api/remote-state" "${post[@]}")
read -r b1 b2 b3 < <(h2load_run "http://127.0.0.1:$NGINX_H2C/api/remote-state")
read -r c1 c2 c3 < <(h2load_run "https://127.0.0.1:$HTTPS_PORT/api/remote-state" "${post[@]}")
read -r d1 d2 d3 < <(h2load_run "https://127.0.0.1:$NGINX_TLS/api/remote-state")
printf "%-28s %12s req/s  (ok %s, failed %s)\n" "palco POST h2c" "$a1" "$a2" "$a3" "nginx GET h2c" "$b1" "$b2" "$b3" \
  "palco POST https h2" "$c1" "$c2" "$c3" "nginx GET https h2" "$d1" "$d2" "$d3"
echo "version after the POST runs: $(curl -s "http://127.0.0.1:$PORT/api/remote-state" | python3 -c 'import json,sys; print(json.load(sys.stdin)["version"])')"

echo
echo "== 3. 500 phones polling every 120 ms for ${SECONDS_EACH}s (HTTP/1.1 keep-alive)"
printf "%-10s %s\n" palco "$("$CARGA" telefones "$PORT" /api/remote-state 500 120 "$SECONDS_EACH")"
printf "%-10s %s\n" nginx "$("$CARGA" telefones "$NGINX_PORT" /api/remote-state 500 120 "$SECONDS_EACH")"

echo
echo "== 4. resident memory with 1,000 idle keep-alive connections"
measure_idle() { # port rss-function
  local port=$1 fn=$2 before after
  before=$($fn)
  "$CARGA" ociosas "$port" 1000 3 > "$work/idle.txt" &
  local cp=$!
  for _ in $(seq 200); do grep -q ready "$work/idle.txt" 2>/dev/null && break; sleep 0.05; done
  sleep 1
  after=$($fn)
  wait $cp
  echo "before ${before} kB, with 1000 idle ${after} kB (+$((after - before)) kB), $(tr '\n' ' ' < "$work/idle.txt")"
}
# a fresh instance, so the loads above leave nothing in its heap
"$PROGRAM" --sem-janela > "$work/out2.txt" 2> /dev/null &
pids+=($!)
IDLE_PID=$!
for _ in $(seq 100); do grep -q 'controle do celular' "$work/out2.txt" 2>/dev/null && break; sleep 0.05; done
IDLE_PORT=$(sed -E 's/.*:([0-9]+)\/remote.*/\1/' "$work/out2.txt")
our_rss() { rss_kb "$IDLE_PID"; }
printf "%-10s %s\n" palco "$(measure_idle "$IDLE_PORT" our_rss)"
printf "%-10s %s\n" nginx "$(measure_idle "$NGINX_PORT" nginx_rss_kb)"

echo
echo "== 5. cost of the wrong-key limit: 500 phones polling every 120 ms for ${SECONDS_EACH}s, alone and beside a wrong-key client"
printf "%-24s %s\n" "palco, phones alone" "$("$CARGA" telefones "$PORT" /api/remote-state 500 120 "$SECONDS_EACH")"
python3 bench/palco/hostil.py "$OUR_PID" "$PORT" "$KEY" chaves "$SECONDS_EACH" > "$work/chaves.txt" &
attacker=$!
printf "%-24s %s\n" "palco, with wrong keys" "$("$CARGA" telefones "$PORT" /api/remote-state 500 120 "$SECONDS_EACH")"
wait $attacker
cat "$work/chaves.txt"

echo
echo "== 6. resident memory under hostile clients (a fresh instance)"
"$PROGRAM" --sem-janela > "$work/out3.txt" 2> /dev/null &
pids+=($!)
HOSTIL_PID=$!
for _ in $(seq 100); do grep -q 'controle do celular' "$work/out3.txt" 2>/dev/null && break; sleep 0.05; done
HOSTIL_PORT=$(sed -E 's/.*:([0-9]+)\/remote.*/\1/' "$work/out3.txt")
HOSTIL_KEY=$(sed -E 's/.*chave=//' "$work/out3.txt")
python3 bench/palco/hostil.py "$HOSTIL_PID" "$HOSTIL_PORT" "$HOSTIL_KEY" memoria
