#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds samples/sample.db, the database of the sample catalogue, from samples/sample.sql.
set -euo pipefail
cd "$(dirname "$0")/../samples"
tmp=$(mktemp sample.db.XXXXXX)
trap 'rm -f "$tmp"' EXIT
rm -f "$tmp"
sqlite3 -bail "$tmp" < sample.sql
mv -f "$tmp" sample.db
trap - EXIT
