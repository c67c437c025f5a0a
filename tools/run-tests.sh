#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Vintrel and runs every test: once in a normal build and once under AddressSanitizer
# and UndefinedBehaviorSanitizer. Starts what the tests need (a PostgreSQL and a MariaDB
# server on loopback, an X server) and stops it again.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

bash tools/install-deps.sh

work=$(mktemp -d /tmp/vintrel-services.XXXXXX)
chmod 755 "$work"
xvfb_pid=
openbox_pid=
cleanup() {
  [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null || true
  bash "$root/tools/pg-test-server.sh" stop "$work/pg" || true
  bash "$root/tools/mariadb-test-server.sh" stop "$work/mariadb" || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# PostgreSQL for the data layer's tests.
export VINTREL_PG_PORT
VINTREL_PG_PORT=$(bash tools/pg-test-server.sh start "$work/pg")
export VINTREL_PG_HOST=127.0.0.1 VINTREL_PG_USER=postgres VINTREL_PG_PASSWORD=postgres

# MariaDB for the ODBC tests through MariaDB's driver: the reader without the FILE privilege,
# root for setting up, and the only folder the server may write files into.
export VINTREL_MARIADB_PORT
VINTREL_MARIADB_PORT=$(bash tools/mariadb-test-server.sh start "$work/mariadb")
export VINTREL_MARIADB_HOST=127.0.0.1 VINTREL_MARIADB_USER=reader VINTREL_MARIADB_PASSWORD=reader \
  VINTREL_MARIADB_ROOT_PASSWORD=root VINTREL_MARIADB_FILES=$work/mariadb/files

# An X server for the end-to-end tests of the window. -noreset: by default the server resets
# when its last client leaves, and a window starting during the reset cannot connect.
for n in $(seq 90 140); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
done
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export VINTREL_TEST_DISPLAY=$display
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
# A window manager on it, so that windows are framed and placed as on a desktop.
DISPLAY=$display openbox >"$work/openbox.log" 2>&1 &
openbox_pid=$!
for _ in $(seq 50); do DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done

# A test that finds a server, the display or a tool missing fails here instead of skipping.
export VINTREL_REQUIRE_ALL=1

run_suite() {  # build-dir build-type extra-cmake-args...
  local dir=$1 type=$2
  shift 2
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  (cd "$dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")
}

# Warnings fail the build here, so that none is left behind.
echo "== Tests"
run_suite build RelWithDebInfo -DVINTREL_WERROR=ON
echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions=$root/tools/lsan.supp:print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-asan Debug -DVINTREL_SANITIZE=ON -DVINTREL_WERROR=ON
