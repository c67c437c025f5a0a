#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang and runs each for a bounded time (seconds, default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
bash tools/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVINTREL_FUZZ=ON \
  -DVINTREL_WINDOW=OFF -DBUILD_TESTING=OFF >/dev/null
targets="catalogue_reader_fuzz compose_fuzz catalogue_tools_fuzz connection_string_fuzz password_mask_fuzz
  statement_scan_fuzz odbc_target_fuzz chart_hand_over_fuzz"
# shellcheck disable=SC2086
cmake --build build-fuzz --target $targets -j"$(nproc)"
for target in $targets; do
  corpus=build-fuzz/corpus/$target
  mkdir -p "$corpus"
  [ -f samples/VRstartup.txt ] && [ "$target" = catalogue_reader_fuzz ] && { printf '\001'; cat samples/VRstartup.txt; } > "$corpus/sample"
  [ -f samples/VRstartup.txt ] && [ "$target" = catalogue_tools_fuzz ] && cp samples/VRstartup.txt "$corpus/sample"
  # The hostile texts of the regression tables, as seeds.
  case $target in connection_string_fuzz | password_mask_fuzz) cp fuzz/seeds/connection/* "$corpus/" ;; esac
  [ -d "fuzz/corpus/$target" ] && cp fuzz/corpus/"$target"/* "$corpus"/
  prefix=${target%_fuzz}
  for old in fuzz/regressions/"${prefix%%_*}"-*; do
    [ -f "$old" ] && "build-fuzz/fuzz/$target" -timeout=10 "$old" >/dev/null 2>&1 || { [ -f "$old" ] && { echo "$target fails again on $old"; exit 1; }; }
  done
  echo "== $target for $seconds s"
  if ! "build-fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      "$corpus" >"build-fuzz/$target.log" 2>&1; then
    grep -E 'ERROR|SUMMARY|Test unit written' "build-fuzz/$target.log"
    echo "$target found a fault; its log: build-fuzz/$target.log"
    exit 1
  fi
  grep -E 'stat::number_of_executed_units|Done' "build-fuzz/$target.log"
done
