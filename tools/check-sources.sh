#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the tree's source files: every one carries its licence in an SPDX line in its first
# comment, every C and C++ file is laid out as .clang-format says, and every include goes in a
# direction README.md's table allows (check-includes.sh). Run by `make test` (a CTest test); fix
# a layout finding with `clang-format -i FILE`.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t sources < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.c' '*.h.in' \
  '*CMakeLists.txt' '*.cmake' '*.sh' '*.py' Makefile .ci/run)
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
  case $file in *.cpp | *.h | *.c) ;; *) continue ;; esac
  [ -e "$file" ] && formatted+=("$file")
done
clang-format --dry-run -Werror "${formatted[@]}" || status=1
tools/check-includes.sh . || status=1
exit $status
