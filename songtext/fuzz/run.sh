#!/usr/bin/env bash
# Runs songtext's two fuzz targets of a native build: BIN_DIR [libFuzzer options...]
# Seeds are made fresh in a temporary folder; crash files go to
# BIN_DIR/../songtext_fuzz_crashes, inside the build tree.
set -euo pipefail
bin=$(cd "$1" && pwd); shift
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/songtext_fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
crashes=$(cd "$bin/.." && pwd)/songtext_fuzz_crashes
mkdir -p "$crashes" "$work/corpus_lyrics" "$work/corpus_title"
"$here/make_seeds.sh" "$work/seeds"
cd "$work"
status=0
for target in lyrics title; do
  "$bin/fuzz_songtext_$target" -timeout=10 -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$crashes/$target-" "$@" "$work/corpus_$target" "$work/seeds/$target" || status=$?
done
[ "$status" -eq 0 ] || echo "songtext's fuzzing failed ($status); inputs kept in $crashes" >&2
exit "$status"
