#!/usr/bin/env bash
# The demo gallery in a short form, for ./run test: two modules (a window of
# its own, and side windows glued to the player) through the same steps as
# ./run demo, after a second of music instead of their whole demo scripts,
# a page, and its check.
#   tools/gallery/smoke.sh SOURCE_DIR DIST_DIR HOST_EXE
set -euo pipefail
source_dir=$1 dist=$2
export GALLERY_HOST=$3
WINE=${WINE:-/usr/lib/wine/wine64}
source "$source_dir/tools/gallery/gallery.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A second of music before the pictures, taken as each module's demo script
# takes its own (the window's client area; the player with what is glued to it).
for case in barlight.dll:0:snapshot cones.dll:0:snapshot-host; do
  IFS=: read -r plugin module kind <<<"$case"
  mkdir -p "$work/$plugin"
  cp "$dist/$plugin" "$work/$plugin/"
  printf 'frames 40\n%s before.png\nclose\n' "$kind" >"$work/$plugin.script"
  gallery_module "$work/$plugin.script" "$work/$plugin" "$plugin" "$module" "$work/out" 4 >"$work/said" 2>&1 ||
    { cat "$work/said"; exit 1; }
done
gallery_page "$work/out" >/dev/null
gallery_check "$work/out/index.html" 2
