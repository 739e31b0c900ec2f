#!/usr/bin/env bash
# Runs the .3df fuzzer of a native build: BIN_DIR [libFuzzer options...]
# Seeds are made fresh; the corpus lives in CORPUS_DIR when set (kept between
# runs), otherwise in a temporary folder. Crash files go to BIN_DIR/../fuzz_3df_crashes,
# inside the build tree, never into the sources.
set -euo pipefail
bin=$(cd "$1" && pwd); shift
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/fuzz_3df.XXXXXX")
trap 'rm -rf "$work"' EXIT
corpus=${CORPUS_DIR:-$work/corpus}
crashes=$(cd "$bin/.." && pwd)/fuzz_3df_crashes
mkdir -p "$work/seeds" "$corpus" "$crashes"
corpus=$(cd "$corpus" && pwd)   # the fuzzer runs in $work
"$bin/glide_3df_seeds" "$work/seeds" >/dev/null
cd "$work"
status=0
"$bin/fuzz_3df" -dict="$here/3df.dict" -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$crashes/" "$@" "$corpus" "$work/seeds" || status=$?
[ "$status" -eq 0 ] || echo "fuzz_3df failed ($status); inputs kept in $crashes" >&2
exit "$status"
