#!/usr/bin/env bash
# The long .3df fuzzing run, on demand: run-long.sh [SECONDS] (default 600).
# Uses the native build's binaries (TUNAVO_BUILD/native/bin, as ./run builds
# them, or FUZZ_BIN_DIR) and keeps its corpus beside them, so that each run
# starts where the last one stopped.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
seconds=${1:-600}
bin=${FUZZ_BIN_DIR:-${TUNAVO_BUILD:-$root/build}/native/bin}
if [ ! -x "$bin/fuzz_3df" ] || [ ! -x "$bin/glide_3df_seeds" ]; then
  echo "no fuzz_3df or glide_3df_seeds in $bin: build the native tree first (./run build)" >&2
  exit 1
fi
bin=$(cd "$bin" && pwd)
export CORPUS_DIR=${CORPUS_DIR:-$(dirname "$bin")/fuzz_3df_corpus}
mkdir -p "$CORPUS_DIR"
exec "$here/run.sh" "$bin" -max_total_time="$seconds"
