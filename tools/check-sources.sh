#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks every C and C++ source file of the tree: laid out as .clang-format says, and carrying
# its licence in an SPDX line. Run by `make test` (a CTest test); fix a layout finding with
# `clang-format -i FILE`.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t sources < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.c' '*.h.in')
[ ${#sources[@]} -gt 0 ] || { echo "no source files found (not a git checkout?)" >&2; exit 1; }
status=0
missing=()
for file in "${sources[@]}"; do
  [ -e "$file" ] || continue
  head -n 3 "$file" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later' || missing+=("$file")
done
if [ ${#missing[@]} -gt 0 ]; then
  printf 'no SPDX licence line in the first comment: %s\n' "${missing[@]}" >&2
  status=1
fi
formatted=()
for file in "${sources[@]}"; do
  case $file in *.h.in) continue ;; esac
  [ -e "$file" ] && formatted+=("$file")
done
clang-format --dry-run -Werror "${formatted[@]}" || status=1
exit $status
