#!/usr/bin/env bash
# Packs the release archive: every file of the 32-bit deliverables folder
# that users install (DLLs, the program, and the files that go beside them),
# plus INSTALL.txt, under one top folder named after the version.
#   make-archive.sh DIST_WIN32_FOLDER VERSION OUT.zip
set -euo pipefail
from=$1 version=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
top=tunavo-pack-$version
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$top"
shopt -s nullglob nocaseglob
files=("$from"/*.dll "$from"/*.exe "$from"/*.bmp "$from"/*.3df "$from"/*.htm "$from"/*.nfo)
[ ${#files[@]} -gt 0 ] || { echo "make-archive: nothing to pack in $from" >&2; exit 1; }
cp "${files[@]}" "$stage/$top/"
# Notepad wants CRLF line ends.
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$here/INSTALL.txt" >"$stage/$top/INSTALL.txt"
mkdir -p "$(dirname "$out")"
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
rm -f "$out"
# -X: no Unix owners or extra times, which Windows' own unpacker ignores anyway.
(cd "$stage" && zip -q -X -r "$out" "$top")
echo "$out: $(unzip -Z1 "$out" | grep -vc '/$') files"
