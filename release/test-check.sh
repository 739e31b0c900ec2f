#!/usr/bin/env bash
# Packs a release archive from a copy of the 32-bit deliverables folder,
# changed as the case says, and runs the archive check on it. The unchanged
# case must pass; every other one must fail with its own complaint (ctest
# matches the line).
#   test-check.sh CASE DIST_WIN32 VERSION [FILE]
#   CASE: as-built | x86_64-twin | extra-fixture | missing-file | foreign-import | no-version
set -uo pipefail
case=$1 dist=$2 version=$3 file=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$dist" "$work/win32"
case $case in
  as-built) ;;
  x86_64-twin) cp "$file" "$work/win32/barlight.dll" ;;            # the win64 build of barlight
  extra-fixture) cp "$file" "$work/win32/" ;;                       # a test fixture DLL
  missing-file) rm "$work/win32/tile.bmp" ;;
  foreign-import) cp "$file" "$work/win32/swapster.exe" ;;          # a program importing glide2x.dll
  no-version) cp "$file" "$work/win32/lowthump.dll" ;;              # a DLL without the pack's version
  *) echo "unknown case $case" >&2; exit 2 ;;
esac
"$here/make-archive.sh" "$work/win32" "$version" "$work/tunavo-pack-$version.zip" || exit 1
"$here/check-archive.sh" "$work/tunavo-pack-$version.zip" "$version"
