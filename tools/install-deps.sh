#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs every Debian package that building, running and testing Vintrel needs.
# Idempotent: prints nothing and changes nothing when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  libsqlite3-dev sqlite3
  libpq-dev postgresql
  unixodbc-dev unixodbc odbc-postgresql libsqliteodbc tdsodbc
  mariadb-server mariadb-client odbc-mariadb
  libgtest-dev libbenchmark-dev clang libclang-rt-dev clang-format
  fonts-ipafont-gothic fontconfig
  xvfb openbox xdotool xclip x11-utils xdg-utils shared-mime-info imagemagick
  python3 python3-xlrd fonts-dejavu-core
  qt6-svg-dev qt6-charts-dev libqt6opengl6-dev desktop-file-utils appstream lintian dpkg-dev man-db
  libxlsxwriter-dev python3-openpyxl libreoffice-calc-nogui
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
