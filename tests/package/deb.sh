#!/usr/bin/env bash
# Builds the Debian package from a configured build folder, checks it with the distribution's
# own tools, installs it, runs the installed program's stage server and fetches the phone page
# from it, then purges the package and checks that nothing of it is left. Installing needs root:
# elsewhere the test is skipped (exit 77).
set -euo pipefail
build=$(cd "$1" && pwd)
[ "$(id -u)" -eq 0 ] || { echo "skipped: installing a package needs root"; exit 77; }

work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  dpkg-query -W prismotron > /dev/null 2>&1 && dpkg --purge prismotron > /dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

(cd "$build" && cpack -G DEB -B "$work/pacote" > "$work/cpack.log") || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/pacote/prismotron_*.deb)
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
dpkg-deb -f "$deb" Depends | sed 's/^/depends: /'
# the QML modules the windows import are declared (no library scan sees them)
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed -E 's/^ +//; s/ .*//')
while read -r module package; do
  echo "$depends" | grep -qx "$package" || { echo "Depends lacks $package (QML module $module)"; exit 1; }
done < "$build/qml-packages.txt"

# the distribution's checkers: no lintian error, a valid desktop entry and metainfo
lintian --fail-on error --suppress-tags-from-file /dev/null "$deb" | tee "$work/lintian.txt"
dpkg-deb -x "$deb" "$work/raiz"
desktop-file-validate "$work/raiz/usr/share/applications/prismotron.desktop"
appstreamcli validate --no-net --explain "$work/raiz/usr/share/metainfo/com.mirafolk.prismotron.metainfo.xml"
grep -q '^Categories=AudioVideo;' "$work/raiz/usr/share/applications/prismotron.desktop"
for s in 48 64 128 256 512; do
  identify -format '%wx%h\n' "$work/raiz/usr/share/icons/hicolor/${s}x${s}/apps/prismotron.png" | grep -qx "${s}x${s}"
done
zcat "$work/raiz/usr/share/man/man1/prismotron.1.gz" | grep -q 'sem\\-janela'

dpkg-query -W prismotron > /dev/null 2>&1 && dpkg --purge prismotron > /dev/null
dpkg -i "$deb" > "$work/dpkg.log" || { cat "$work/dpkg.log"; exit 1; }
[ "$(/usr/bin/prismotron --version)" = "prismotron $(dpkg-deb -f "$deb" Version)" ]

# the installed program serves the phone page at the address it prints
/usr/bin/prismotron --sem-janela > "$work/saida.txt" 2>&1 &
pid=$!
for _ in $(seq 100); do grep -q 'controle do celular em' "$work/saida.txt" && break; sleep 0.1; done
endereco=$(sed -n 's/^\[palco\] controle do celular em //p' "$work/saida.txt")
[ -n "$endereco" ] || { echo "no phone address:"; cat "$work/saida.txt"; exit 1; }
porta=$(echo "$endereco" | sed -E 's|^http://[^:]+:([0-9]+)/.*|\1|')
curl -sf "http://127.0.0.1:$porta/remote.html" | grep -qi '<html'
kill "$pid"; wait "$pid" || true; pid=

# purge leaves nothing of the package behind
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' | grep -v '/$' > "$work/arquivos.txt"
dpkg --purge prismotron > /dev/null
restos=0
while read -r f; do [ -e "$f" ] && { echo "left behind: $f"; restos=1; }; done < "$work/arquivos.txt"
[ "$restos" -eq 0 ]
echo "package installed, served the phone page and purged cleanly"
