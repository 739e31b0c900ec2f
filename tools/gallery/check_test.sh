#!/usr/bin/env bash
# The gallery's check against pages made to pass and to fail: it must accept
# a page of real pictures and refuse a missing, blank or unreadable one.
set -uo pipefail
source "$(dirname "$0")/gallery.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/gallery"
convert -size 40x30 gradient:red-blue "$dir/gallery/good.png"
convert -size 40x30 gradient:red-blue -size 40x30 gradient:green-black -delay 20 +dither -colors 64 "$dir/gallery/good.gif"
convert -size 40x30 xc:black "$dir/gallery/blank.png"
convert -size 40x30 gradient:red-blue -size 40x30 xc:white -delay 20 +dither -colors 64 "$dir/gallery/blank-frame.gif"
echo "not a picture" >"$dir/gallery/text.png"

page() {  # images... -> a page naming them, one figure each
  local src
  { echo "<html><body>"
    for src in "$@"; do echo "<figure><img src=\"gallery/$src\"></figure>"; done
    echo "</body></html>"; } >"$dir/index.html"
}

failures=0
expect() {  # pass|fail, entries wanted, images...
  local want=$1 entries=$2; shift 2
  page "$@"
  local got=fail
  gallery_check "$dir/index.html" "$entries" >"$dir/said" 2>&1 && got=pass
  if [ "$got" != "$want" ]; then
    echo "FAILED: page of $* (at least $entries): the check said $got, expected $want:"; cat "$dir/said"
    failures=$((failures + 1))
  else
    echo "ok: page of $* (at least $entries): $want ($(tail -n1 "$dir/said"))"
  fi
}

expect pass 2 good.png good.gif
expect fail 1 good.png blank.png
expect fail 1 good.png blank-frame.gif
expect fail 1 good.png missing.png
expect fail 1 text.png
expect fail 3 good.png good.gif
expect fail 1
[ "$failures" -eq 0 ] && echo "gallery check: every case as expected"
exit "$failures"
