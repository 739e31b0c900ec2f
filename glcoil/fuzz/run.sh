#!/usr/bin/env bash
# Runs the tile.bmp fuzzer of a native build: BIN_DIR [libFuzzer options...]
# Seeds are made fresh; the corpus lives in CORPUS_DIR when set, otherwise in
# a temporary folder. Crash files go to BIN_DIR/../fuzz_bmp_crashes.
set -euo pipefail
bin=$(cd "$1" && pwd); shift
work=$(mktemp -d "${TMPDIR:-/tmp}/fuzz_bmp.XXXXXX")
trap 'rm -rf "$work"' EXIT
corpus=${CORPUS_DIR:-$work/corpus}
crashes=$(cd "$bin/.." && pwd)/fuzz_bmp_crashes
mkdir -p "$work/seeds" "$corpus" "$crashes"
corpus=$(cd "$corpus" && pwd)
"$bin/glcoil_bmp_seeds" "$work/seeds" >/dev/null
cd "$work"
status=0
"$bin/fuzz_bmp" -max_len=4096 -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$crashes/" "$@" "$corpus" "$work/seeds" || status=$?
[ "$status" -eq 0 ] || echo "fuzz_bmp failed ($status); inputs kept in $crashes" >&2
exit "$status"
