#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A screenshot of the window on the sample catalogue, with the query text pane shown and the
# first query run (or the query --query picks: its category's and its title's places in the
# lists, counted from 0).
#   tools/screenshot.sh [--screen WxH] [--scale F] [--saved "W H X Y"] [--query "C T"] OUT.png [BUILD_DIR]
# Runs the window under a private Xvfb server (1280x1024 unless --screen says otherwise) at the
# scale QT_SCALE_FACTOR=F, and writes a PNG of its screen to OUT.png (BUILD_DIR defaults to
# build/). --saved starts it as if it had last been closed at that size and place, on a larger
# screen perhaps; the user's own settings are never read.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
screen=1280x1024
scale=
saved=
query=
while [ $# -gt 0 ]; do
  case $1 in
    --screen) screen=$2; shift 2 ;;
    --scale) scale=$2; shift 2 ;;
    --saved) saved=$2; shift 2 ;;
    --query) query=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || { echo "usage: $0 [--screen WxH] [--scale F] [--saved \"W H X Y\"] [--query \"C T\"] OUT.png [BUILD_DIR]" >&2; exit 2; }
out=$(realpath -m "$1")
build=$(realpath -m "${2:-$root/build}")
bin=$build/app/vintrel
[ -x "$bin" ] || { echo "$bin not found: build the program first" >&2; exit 1; }
bash "$root/tools/make-sample-db.sh"

for n in $(seq 150 199); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
done
xvfb_pid=
app_pid=
config=$(mktemp -d)
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$config"
}
trap cleanup EXIT
Xvfb "$display" -screen 0 "${screen}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY=$display
unset QT_QPA_PLATFORM
export XDG_CONFIG_HOME=$config
[ -n "$scale" ] && export QT_SCALE_FACTOR=$scale
if [ -n "$saved" ]; then
  read -r w h x y <<<"$saved"
  mkdir -p "$config/vintrel"
  printf '[window]\nsize=%s %s\nposition=%s %s\n' "$w" "$h" "$x" "$y" >"$config/vintrel/vintrel.conf"
fi

(cd "$root/samples" && exec "$bin") &
app_pid=$!
window=$(timeout 20 xdotool search --sync --name '^Vintrel Ver' | head -n 1)
# There is no window manager: the window gets the keyboard only when it is given it.
xdotool windowfocus --sync "$window"
xdotool key --window "$window" alt+v
sleep 0.3
xdotool key q
sleep 0.5
if [ -n "$query" ]; then
  # The focus starts on the category list; the title list is the next control.
  read -r category title <<<"$query"
  for _ in $(seq "$category"); do xdotool key Down; done
  xdotool key Tab
  for _ in $(seq "$title"); do xdotool key Down; done
  sleep 0.3
fi
# Run the query, so the result grid, its chart if it names one, and the status text show too.
xdotool key --window "$window" alt+r
sleep 1.5
import -window root "$out"
echo "$out"
