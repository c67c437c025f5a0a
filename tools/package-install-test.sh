#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian package that `make package` built on this machine with apt-get, checks
# that the programs, the desktop entry, the icons, the MIME type and the man pages are where
# the desktop and man look for them, and removes the package again. It changes the machine:
# not part of `make test`. Needs root (or sudo).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$(realpath "$build/vintrel_${version}-1_$(dpkg --print-architecture).deb")
[ -f "$deb" ] || { echo "package-install-test: no $deb (make package first)" >&2; exit 1; }
if dpkg-query -W -f='${Status}' vintrel 2>/dev/null | grep -q "install ok installed"; then
  echo "package-install-test: vintrel is installed on this machine already; left as it is" >&2
  exit 1
fi
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
export DEBIAN_FRONTEND=noninteractive

remove() { $SUDO apt-get remove -y -qq vintrel >/dev/null; }
trap 'remove || true' EXIT
$SUDO apt-get install -y -qq "$deb" >/dev/null

failures=0
check() {  # description command...
  local what=$1
  shift
  if "$@" >/dev/null 2>&1; then echo "ok    $what"; else echo "FAIL  $what"; failures=$((failures + 1)); fi
}
type=application/x-vintrel-catalogue

check "vintrel-batch from /usr/bin" test "$(command -v vintrel-batch)" = /usr/bin/vintrel-batch
check "vintrel-batch --version prints $version" test "$(/usr/bin/vintrel-batch --version)" = "vintrel-batch $version"
check "vintrel --version runs without a display" env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/vintrel --version
check "desktop entry valid" desktop-file-validate /usr/share/applications/vintrel.desktop
check "desktop entry opens the catalogue type" grep -qx "$type=vintrel.desktop;" /usr/share/applications/mimeinfo.cache
check "scalable icon" test -s /usr/share/icons/hicolor/scalable/apps/vintrel.svg
for size in 16 22 24 32 48 64 128 256; do
  check "${size}x${size} icon" test -s "/usr/share/icons/hicolor/${size}x${size}/apps/vintrel.png"
done
check "AppStream file" test -s /usr/share/metainfo/io.github.vintrel.vintrel.metainfo.xml
check "MIME database knows VRstartup.txt" grep -q "^100:$type:VRstartup.txt:cs" /usr/share/mime/globs2
check "MIME database knows the type's parent" grep -qx "$type text/plain" /usr/share/mime/subclasses
check "man vintrel" test "$(man -w vintrel)" = /usr/share/man/man1/vintrel.1.gz
check "man vintrel-batch" test "$(man -w vintrel-batch)" = /usr/share/man/man1/vintrel-batch.1.gz
check "guide and sample catalogue" test -s /usr/share/doc/vintrel/guide.md -a -s /usr/share/doc/vintrel/samples/VRstartup.txt

trap - EXIT
remove
check "removed: no vintrel-batch" test ! -e /usr/bin/vintrel-batch
check "removed: MIME database forgot the type" bash -c "! grep -q '$type' /usr/share/mime/globs2"
check "removed: no desktop entry for the type" bash -c "! grep -q '$type' /usr/share/applications/mimeinfo.cache"

if [ "$failures" -ne 0 ]; then
  echo "package-install-test: $failures check(s) failed" >&2
  exit 1
fi
echo "package-install-test: all checks passed"
