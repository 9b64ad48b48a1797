#!/usr/bin/env bash
# The README's first command on a machine that has nothing but Debian 12: a clone of this
# repository copied into a fresh mmdebstrap root, where scripts/install-deps.sh and
# scripts/build.sh run as root, then the program starts under Xvfb and its desk page loads.
# Not part of the test command (it installs the whole build and test toolchain: many minutes);
# run it by hand before changing what the scripts install. Needs root.
#   run-in-clean-root.sh [KEEP_DIR]   KEEP_DIR: leave the root there for a look afterwards
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
[ "$(id -u)" -eq 0 ] || { echo "needs root"; exit 1; }
cache=${PRISMOTRON_CACHE_DIR:-/var/cache/prismotron-tests}/apt
mkdir -p "$cache"
keep=${1:-}
root=${keep:-$(mktemp -d /tmp/prismotron-run-raiz.XXXXXX)}
cleanup() {
  for m in var/cache/apt/archives root/.cache/ccache dev sys proc; do umount -l "$root/$m" 2> /dev/null || true; done
  [ -n "$keep" ] || rm -rf "$root"
}
trap cleanup EXIT
t0=$(date +%s)
sources=/etc/apt/sources.list.d/debian.sources
[ -f "$sources" ] || sources=/etc/apt/sources.list
mmdebstrap --variant=minbase --mode=root --quiet --skip=download/empty --skip=essential/unlink \
  --setup-hook='mkdir -p "$1"/var/cache/apt/archives/' \
  --setup-hook="sync-in $cache /var/cache/apt/archives/" \
  --customize-hook="sync-out /var/cache/apt/archives $cache" \
  bookworm "$root" "$sources"
git clone -q "$repo" "$root/root/prismotron"
mount -t proc proc "$root/proc"
mount -t sysfs sys "$root/sys"
mount --rbind /dev "$root/dev"
# compiled objects from this machine's cache only save time; what is built is the same
mkdir -p "$root/root/.cache/ccache" /root/.cache/ccache
mount --bind /root/.cache/ccache "$root/root/.cache/ccache"
# the packages install-deps fetches land in the cache too, for the next run
mount --bind "$cache" "$root/var/cache/apt/archives"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# certificate authorities this machine added (a proxy in front of the registries) hold there too
if ls /usr/local/share/ca-certificates/*.crt > /dev/null 2>&1; then
  mkdir -p "$root/usr/local/share/ca-certificates"
  cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
  chroot "$root" update-ca-certificates > /dev/null 2>&1 || true
fi
echo "root made in $(($(date +%s) - t0)) s"
t1=$(date +%s)
chroot "$root" env -i HOME=/root PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 \
  NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt \
  bash -c 'cd /root/prismotron && scripts/install-deps.sh && scripts/build.sh' > "$root/../run-raiz.log" 2>&1 \
  || { tail -40 "$root/../run-raiz.log"; exit 1; }
echo "install-deps and build in $(($(date +%s) - t1)) s"
chroot "$root" env -i HOME=/root PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 bash -c '
  cd /root/prismotron && node --version && source scripts/test-env.sh > /dev/null &&
  timeout 60 npx vitest run tests/e2e/shell.test.ts -t "shows the desk page"'
echo "clean root: scripts/run.sh's steps built a program whose desk page loads, in $(($(date +%s) - t0)) s"
