#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts or stops a throw-away MariaDB server on 127.0.0.1 for the tests.
#   mariadb-test-server.sh start DIR   mariadb-install-db into DIR, start on a free port, print the port
#   mariadb-test-server.sh stop DIR
# The server runs as the mysql user when started by root. Accounts: root (password "root",
# for setting up) and "reader" (password "reader"), which may read and write the database
# "vintrel" but has no FILE privilege. Files the server may read or write (secure_file_priv)
# live in DIR/files, so that the tests can see whether anything was written there.
set -euo pipefail
action=$1
dir=$2

case "$action" in
start)
  mkdir -p "$dir/files"
  user_args=()
  if [ "$(id -u)" -eq 0 ]; then
    chown -R mysql:mysql "$dir"
    user_args=(--user=mysql)
  fi
  mariadb-install-db --no-defaults "${user_args[@]}" --datadir="$dir/data" --auth-root-authentication-method=normal \
    --skip-test-db >"$dir/install.log" 2>&1
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  mariadbd --no-defaults "${user_args[@]}" --datadir="$dir/data" --bind-address=127.0.0.1 --port="$port" \
    --socket="$dir/mysqld.sock" --pid-file="$dir/mysqld.pid" --log-error="$dir/server.log" \
    --secure-file-priv="$dir/files" --skip-name-resolve --innodb-flush-log-at-trx-commit=0 \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci >/dev/null 2>&1 &
  for _ in $(seq 600); do
    mariadb-admin --no-defaults --socket="$dir/mysqld.sock" -uroot ping >/dev/null 2>&1 && break
    sleep 0.1
  done
  mariadb --no-defaults --socket="$dir/mysqld.sock" -uroot <<'SQL'
CREATE USER IF NOT EXISTS 'root'@'127.0.0.1';
ALTER USER 'root'@'localhost' IDENTIFIED BY 'root';
ALTER USER 'root'@'127.0.0.1' IDENTIFIED BY 'root';
GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;
CREATE DATABASE vintrel CHARACTER SET utf8mb4;
CREATE USER 'reader'@'127.0.0.1' IDENTIFIED BY 'reader';
GRANT ALL PRIVILEGES ON vintrel.* TO 'reader'@'127.0.0.1';
SQL
  echo "$port"
  ;;
stop)
  if [ -f "$dir/mysqld.pid" ]; then
    pid=$(cat "$dir/mysqld.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac
