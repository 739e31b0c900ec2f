#!/usr/bin/env bash
# Runs every libFuzzer target of a native build in turn, from the list the
# build writes (fuzz_targets.txt, see cmake/fuzz.cmake), and prints one line
# per target: its executions, its time and its findings.
#
#   fuzz-all.sh BUILD_DIR SECONDS          each target for SECONDS
#   fuzz-all.sh BUILD_DIR --runs N         each target for N executions
#   FUZZ_ONLY=name[,name...]               only these targets
#
# Each target keeps its corpus in BUILD_DIR/fuzz/NAME/long-corpus, so a run
# starts where the last one stopped; what it finds goes to
# BUILD_DIR/fuzz/NAME/findings. Exits non-zero when any target found
# anything or could not run.
set -euo pipefail
build=$(cd "$1" && pwd); shift
limit=(-max_total_time="${1:-600}")
if [ "${1:-}" = --runs ]; then limit=(-runs="$2"); fi
list=$build/fuzz_targets.txt
if [ ! -s "$list" ]; then
  echo "no fuzz targets listed in $list: clang++ missing, or the native tree not configured" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/fuzz_all.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0 total_runs=0 total_seconds=0
printf '%-24s %14s %9s %10s  %s\n' target executions seconds exec/s findings
while IFS='|' read -r name binary seeds subdir options; do
  [ -n "$name" ] || continue
  if [ -n "${FUZZ_ONLY:-}" ] && [[ ",$FUZZ_ONLY," != *",$name,"* ]]; then continue; fi
  here=$build/fuzz/$name
  mkdir -p "$here/long-corpus" "$here/findings"
  if [ ! -x "$binary" ]; then
    printf '%-24s not built (%s)\n' "$name" "$binary"; failed=1; continue
  fi
  case "$seeds" in
    dir:*) seed_dir=${seeds#dir:} ;;
    cmd:*)
      seed_dir=$work/$name-seeds; mkdir -p "$seed_dir"
      # shellcheck disable=SC2086  # the command and its words, as listed
      ${seeds#cmd:} "$seed_dir" >/dev/null
      seed_dir=$seed_dir/$subdir ;;
  esac
  before=$(find "$here/findings" -type f | wc -l)
  log=$here/last-run.log
  start=$(date +%s.%N)
  status=0
  # shellcheck disable=SC2086  # the listed options are words
  ( cd "$work" && "$binary" -timeout=10 -print_final_stats=1 $options "${limit[@]}" \
      -artifact_prefix="$here/findings/" "$here/long-corpus" "$seed_dir" ) >"$log" 2>&1 ||
    status=$?
  seconds=$(echo "$(date +%s.%N) - $start" | bc)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  runs=${runs:-0}
  findings=$(( $(find "$here/findings" -type f | wc -l) - before ))
  # A crash ends the run before its statistics: count the failure itself.
  if [ "$status" -ne 0 ] && [ "$findings" -eq 0 ]; then findings=1; fi
  what=$findings
  if [ "$findings" -ne 0 ]; then
    failed=1
    what="$findings: $(grep -m1 -E '^==[0-9]+==ERROR|^SUMMARY|deadly signal|timeout' "$log" || echo "exit $status") (see $log)"
  fi
  printf '%-24s %14s %9.1f %10.0f  %s\n' "$name" "$runs" "$seconds" \
    "$(echo "$runs / ($seconds + 0.001)" | bc -l)" "$what"
  total_runs=$((total_runs + runs))
  total_seconds=$(echo "$total_seconds + $seconds" | bc)
done <"$list"
printf '%-24s %14s %9.1f\n' "all" "$total_runs" "$total_seconds"
exit "$failed"
