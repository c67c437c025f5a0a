#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the benchmark programs of the build folder ($BUILD, default build) and prints their
# figures: every one of them, or those named as arguments (e.g. query_bench).
# Prepares what the data layer's benchmark reads: 1,000,000 rows x 8 columns in a SQLite file
# made by the sqlite3 shell, and the same rows on a throw-away PostgreSQL server and a
# throw-away MariaDB server on loopback, both stopped again at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/${BUILD:-build}
rows=1000000

work=$(mktemp -d /tmp/vintrel-bench.XXXXXX)
chmod 755 "$work"
cleanup() {
  bash "$root/tools/pg-test-server.sh" stop "$work/pg" || true
  bash "$root/tools/mariadb-test-server.sh" stop "$work/mariadb" || true
  rm -rf "$work"
}
trap cleanup EXIT

if [ $# -gt 0 ]; then
  programs=()
  for name in "$@"; do programs+=("$build/bench/$name"); done
else
  programs=("$build"/bench/*_bench)
fi

needs_data=false
for p in "${programs[@]}"; do
  case "$(basename "$p")" in query_bench | odbc_bench | batch_bench) needs_data=true ;; esac
done
if $needs_data; then
  echo "Preparing $rows rows in SQLite, PostgreSQL and MariaDB..."
  sqlite3 "$work/bench.db" >/dev/null <<SQL
PRAGMA journal_mode = OFF;
PRAGMA synchronous = OFF;
CREATE TABLE t(id INTEGER, qty INTEGER, price REAL, rate REAL, code VARCHAR(8), name VARCHAR(20), day DATE,
               stamp TIMESTAMP);
WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < $rows)
INSERT INTO t SELECT x, x % 1000, x * 1.25, x / 8.0, printf('C%07d', x), 'name ' || x,
                     date('2024-01-01', '+' || (x % 3650) || ' days'), datetime('2024-01-01', '+' || x || ' seconds')
FROM c;
SQL
  port=$(bash tools/pg-test-server.sh start "$work/pg")
  export VINTREL_PG_HOST=127.0.0.1 VINTREL_PG_PORT=$port VINTREL_PG_USER=postgres VINTREL_PG_PASSWORD=postgres
  export VINTREL_BENCH_PG_DB=bench VINTREL_BENCH_SQLITE=$work/bench.db
  PGPASSWORD=postgres psql -q -X -h 127.0.0.1 -p "$port" -U postgres -d postgres -c "CREATE DATABASE bench"
  PGPASSWORD=postgres psql -q -X -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U postgres -d bench <<SQL
CREATE TABLE t(id integer, qty integer, price double precision, rate double precision, code varchar(8),
               name varchar(20), day date, stamp timestamp);
INSERT INTO t SELECT x, x % 1000, x * 1.25, x / 8.0, 'C' || lpad(x::text, 7, '0'), 'name ' || x,
                     date '2024-01-01' + (x % 3650), timestamp '2024-01-01' + x * interval '1 second'
FROM generate_series(1, $rows) x;
VACUUM ANALYZE t;
SQL
  # Loaded as root; the benchmark reads as the server's "reader", who may only read it.
  mport=$(bash tools/mariadb-test-server.sh start "$work/mariadb")
  export VINTREL_MARIADB_HOST=127.0.0.1 VINTREL_MARIADB_PORT=$mport VINTREL_MARIADB_USER=reader
  export VINTREL_MARIADB_PASSWORD=reader VINTREL_BENCH_MARIADB_DB=bench
  mariadb --no-defaults --protocol=TCP -h 127.0.0.1 -P "$mport" -uroot -proot <<SQL
CREATE DATABASE bench CHARACTER SET utf8mb4;
USE bench;
CREATE TABLE t(id int, qty int, price double, rate double, code varchar(8), name varchar(20), day date,
               stamp datetime);
INSERT INTO t SELECT seq, seq % 1000, seq * 1.25, seq / 8.0, concat('C', lpad(seq, 7, '0')), concat('name ', seq),
                     date '2024-01-01' + interval (seq % 3650) day, timestamp '2024-01-01 00:00:00' + interval seq second
FROM seq_1_to_$rows;
GRANT SELECT ON bench.* TO 'reader'@'127.0.0.1';
SQL
fi

for p in "${programs[@]}"; do
  name=$(basename "$p")
  if [ ! -x "$p" ]; then
    echo "== $name: not built (cmake --build ${BUILD:-build})"
    continue
  fi
  echo "== $name"
  (cd "$work" && QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$p")
done
