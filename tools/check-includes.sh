#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every #include "folder/…" of a source file goes in a direction README.md allows:
# the table under "### Include directions" gives each top-level folder the folders (`query/`) or
# single headers (`app/app_icon_painting.h`) it may include besides its own, or "every folder". A
# folder holding sources without a row fails too. Run by check-sources.sh; `check-includes.sh
# ROOT` checks another tree (the checker's own test does).
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"
[ -f README.md ] || { echo "no README.md in $root" >&2; exit 1; }
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t sources < <(git ls-files --cached --others --exclude-standard -- '*/*.cpp' '*/*.h' '*/*.c' '*/*.h.in')
else
  mapfile -t sources < <(find . -mindepth 2 \( -name '*.cpp' -o -name '*.h' -o -name '*.c' -o -name '*.h.in' \) \
    -type f | sed 's|^\./||' | sort)
fi
existing=()
for file in "${sources[@]}"; do [ -e "$file" ] && existing+=("$file"); done
folders=$(find . -mindepth 1 -maxdepth 1 -type d ! -name '.*' -printf '%f\n' | tr '\n' ' ')
awk -v folders=" $folders" '
  FNR == 1 { readme = FILENAME == "README.md" }
  readme {
    if (/^#/) { table = $0 == "### Include directions"; if (table) found = 1; next }
    if (!table || $0 !~ /^\| `[^`]+\/` \|/) next
    split($0, cells, "|")
    folder = cells[2]; gsub(/[ `\/]/, "", folder)
    allowed[folder] = " "
    if (cells[3] ~ /every folder/) any[folder] = 1
    rest = cells[3]
    while (match(rest, /`[^`]+`/)) {
      allowed[folder] = allowed[folder] substr(rest, RSTART + 1, RLENGTH - 2) " "
      rest = substr(rest, RSTART + RLENGTH)
    }
    next
  }
  /^[ \t]*#[ \t]*include[ \t]*"[^"\/]+\/[^"]*"/ {
    own = FILENAME; sub(/\/.*/, "", own)
    target = $0; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
    to = target; sub(/\/.*/, "", to)
    if (to == own || index(folders, " " to " ") == 0) next
    if (!(own in allowed)) {
      if (!(own in norow)) print own "/ has no row in README.md'"'"'s Include directions table" > "/dev/stderr"
      norow[own] = 1; bad = 1; next
    }
    if (own in any || index(allowed[own], " " to "/ ") || index(allowed[own], " " target " ")) next
    list = allowed[own] == " " ? " no other folder " : allowed[own]
    printf "%s:%d: includes %s, but %s/ may include only%s(README.md, Include directions)\n", FILENAME, FNR, target,
      own, list > "/dev/stderr"
    bad = 1
  }
  END {
    if (!found) { print "README.md has no \"### Include directions\" table" > "/dev/stderr"; exit 1 }
    exit bad
  }
' README.md "${existing[@]}"
