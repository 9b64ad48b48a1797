#!/usr/bin/env bash
# The program on a machine that has nothing but Debian: builds the package, makes a minimal
# Debian 12 root with mmdebstrap, installs the package into it with apt (only its Depends come
# in, no Recommends, plus Xvfb for a screen), and there, as a normal user with a fresh home:
# `prismotron --version`; the program under Xvfb with its desk page loaded and its bridge
# answering, the projection window opened, the stage server serving the phone page; then a clean
# quit on SIGTERM. Downloaded packages are kept in a cache folder, so a second run fetches
# nothing. Needs root (elsewhere skipped, exit 77).
#   clean-root.sh BUILD [DEB]   DEB: a package to try instead of one built from BUILD
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
[ "$(id -u)" -eq 0 ] || { echo "skipped: a Debian root needs root"; exit 77; }
cache=${PRISMOTRON_CACHE_DIR:-/var/cache/prismotron-tests}/apt
mkdir -p "$cache"
start=$(date +%s)

work=$(mktemp -d /tmp/prismotron-raiz.XXXXXX)
root="$work/raiz"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2> /dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2> /dev/null || true; done
  for m in dev/shm dev/pts dev sys proc; do umount -l "$root/$m" 2> /dev/null || true; done
  rm -rf "$work" 2> /dev/null || true
}
trap cleanup EXIT

if [ -n "${2:-}" ]; then
  deb=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
else
  (cd "$build" && cpack -G DEB -B "$work/pacote" > "$work/cpack.log") || { cat "$work/cpack.log"; exit 1; }
  deb=$(ls "$work"/pacote/prismotron_*.deb)
fi
echo "package: $(basename "$deb"); Depends: $(dpkg-deb -f "$deb" Depends)"

# the same package registry apt uses here; the archive folder is synced with the cache
sources=/etc/apt/sources.list.d/debian.sources
[ -f "$sources" ] || sources=/etc/apt/sources.list
# (unsafe io and no documentation: the root lives for one run)
mmdebstrap --variant=minbase --mode=root --quiet \
  --dpkgopt=force-unsafe-io --dpkgopt='path-exclude=/usr/share/doc/*' --dpkgopt='path-exclude=/usr/share/man/*' \
  --include=xvfb,xauth \
  --skip=download/empty --skip=essential/unlink \
  --setup-hook='mkdir -p "$1"/var/cache/apt/archives/' \
  --setup-hook="sync-in $cache /var/cache/apt/archives/" \
  --customize-hook="copy-in $deb /tmp" \
  --customize-hook='chroot "$1" apt-get install -y --no-install-recommends -o Dpkg::Use-Pty=0 /tmp/'"$(basename "$deb")"' > "$1"/var/log/prismotron-apt.log 2>&1 || { cat "$1"/var/log/prismotron-apt.log; exit 1; }' \
  --customize-hook='chroot "$1" useradd -m -s /bin/sh vj' \
  --customize-hook="sync-out /var/cache/apt/archives $cache" \
  bookworm "$root" "$sources" > "$work/mmdebstrap.log" 2>&1 || { tail -40 "$work/mmdebstrap.log"; exit 1; }
installed=$(sed -n 's/^Setting up \([^: ]*\).*/\1/p' "$root/var/log/prismotron-apt.log" | sort -u)
echo "installed with the package: $(echo "$installed" | wc -l) packages ($(echo "$installed" | tr '\n' ' '))"
echo "root ready in $(($(date +%s) - start)) s"

mount -t proc proc "$root/proc"
mount -t sysfs sys "$root/sys"
mount --rbind /dev "$root/dev"
as_user=(chroot --userspec=vj:vj "$root" env -i HOME=/home/vj PATH=/usr/bin:/bin LANG=C.UTF-8)
in_root() { "${as_user[@]}" "$@"; }

[ "$(in_root prismotron --version)" = "prismotron $(dpkg-deb -f "$deb" Version)" ]
echo "prismotron --version: $(in_root prismotron --version)"

# a screen: the root's own Xvfb, on its own socket only (not the abstract one the host's
# displays share)
exec {dfd}> "$work/display"
"${as_user[@]}" Xvfb -displayfd "$dfd" -screen 0 1280x800x24 -nolisten tcp -nolisten local > "$work/xvfb.log" 2>&1 &
pids+=($!)
exec {dfd}>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
display=":$(head -n1 "$work/display")"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
# chroot and env hand their process on by exec: $! is the program itself
"${as_user[@]}" DISPLAY="$display" QTWEBENGINE_REMOTE_DEBUGGING="127.0.0.1:$port" prismotron \
  > "$work/saida.txt" 2> "$work/erros.txt" &
program=$!
pids+=($program)
fail() {
  echo "$1"
  echo "-- the program's output:"
  cat "$work/saida.txt" "$work/erros.txt"
  exit 1
}

# the desk page with its bridge answering, then the projection window it opens
(cd "$here/../.." && exec timeout 120 npx vite-node "$here/clean-root-probe.ts" "$port") &
probe=$!
pids+=($probe)
# the program ending first (a missing package, a crash) fails at once, with its status
while kill -0 "$probe" 2> /dev/null; do
  if ! kill -0 "$program" 2> /dev/null; then
    status=0
    wait "$program" || status=$?
    fail "the program ended with status $status before its windows came up"
  fi
  sleep 0.2
done
wait "$probe" || fail "the windows did not come up"
endereco=$(sed -n 's/^\[palco\] controle do celular em //p' "$work/saida.txt")
[ -n "$endereco" ] || fail "no phone address"
porta=$(echo "$endereco" | sed -E 's|^http://[^:]+:([0-9]+)/.*|\1|')
curl -sf "http://127.0.0.1:$porta/remote.html" | grep -qi '<html' || fail "the stage server did not serve the phone page"
echo "stage server: served the phone page on port $porta"

kill -TERM "$program"
for _ in $(seq 150); do kill -0 "$program" 2> /dev/null || break; sleep 0.1; done
kill -0 "$program" 2> /dev/null && fail "still running 15 s after SIGTERM"
status=0
wait "$program" || status=$?
[ "$status" -eq 0 ] || fail "ended with status $status on SIGTERM"
echo "quit on SIGTERM with status 0"
echo "clean root: the installed package started, showed its windows and quit cleanly in $(($(date +%s) - start)) s"
