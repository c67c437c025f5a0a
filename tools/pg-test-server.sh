#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts or stops a throw-away PostgreSQL server on 127.0.0.1 for the tests.
#   pg-test-server.sh start DIR   initdb into DIR, start on a free port, print the port
#   pg-test-server.sh stop DIR
# The server runs as the postgres user (it refuses to run as root); the tests connect as
# the superuser "postgres" with the password "postgres" over md5.
set -euo pipefail
action=$1
dir=$2
bindir=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
as_postgres() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$action" in
start)
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$dir"
  pwfile="$dir/.pw"
  as_postgres bash -c "echo postgres > '$pwfile'"
  as_postgres "$bindir/initdb" -D "$dir/data" -U postgres --pwfile="$pwfile" --auth=md5 -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  as_postgres "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=off -c max_prepared_transactions=4" start >/dev/null
  echo "$port"
  ;;
stop)
  [ -d "$dir/data" ] && as_postgres "$bindir/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac
