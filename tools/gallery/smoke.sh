#!/usr/bin/env bash
# The demo gallery in a short form, for ./run test: two modules (a window of
# its own, and side windows glued to the player) through the same steps as
# ./run demo, a page, and its check.
#   tools/gallery/smoke.sh SOURCE_DIR DIST_DIR HOST_EXE
set -euo pipefail
source_dir=$1 dist=$2
export GALLERY_HOST=$3
WINE=${WINE:-/usr/lib/wine/wine64}
source "$source_dir/tools/gallery/gallery.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for case in barlight/demo.script:barlight.dll:0 cones/demo-0.script:cones.dll:0; do
  IFS=: read -r script plugin module <<<"$case"
  mkdir -p "$work/$plugin"
  cp "$dist/$plugin" "$work/$plugin/"
  gallery_module "$source_dir/$script" "$work/$plugin" "$plugin" "$module" "$work/out" 4 >/dev/null
done
gallery_page "$work/out" >/dev/null
gallery_check "$work/out/index.html" 2
