#!/usr/bin/env bash
# One bench table from ./run bench's pieces: the host's figures (host --bench
# --tsv, one file per screen) and the reference benches' printed lines.
#   tools/bench_table.sh OUT.md BENCH_DIR
# BENCH_DIR holds *.tsv from the host and, where they ran, glide.txt
# (glide_bench), fft.txt (dualbar_fft_bench) and plexor.txt (plexor_bench).
# The reference benches change on their own: their lines are found by the
# words they start with, and a line not found leaves "not measured".
set -euo pipefail
out=$1 dir=$2

# A reference line's figures: the line found by its leading words, without
# them, its runs of spaces made one.
figure() {  # file, pattern (extended regex, matched at the line's start)
  local line=
  [ -f "$1" ] && line=$(grep -m1 -iE "^[[:space:]]*$2" "$1" | sed -E "s/^[[:space:]]*$2[[:space:]]*//I; s/[[:space:]]+/ /g; s/ $//") || true
  echo "${line:-not measured}"
}

{
  echo "# Render cost of every module"
  echo
  echo "One \`render\` on the demo signal, x86_64 twins under wine64; wall time of the call. A frame at 40 blocks a second lasts 25 ms."
  echo
  echo "| deliverable | module | API | median µs | p99 µs | frames/s | share of a 25 ms frame |"
  echo "|---|---|---|---:|---:|---:|---:|"
  shopt -s nullglob
  tsvs=("$dir"/*.tsv)
  if [ ${#tsvs[@]} -eq 0 ]; then
    echo "| (no host figures) | | | | | | |"
  else
    # Skip each file's header; an init that failed says so in its row.
    awk -F'\t' 'FNR > 1 {
      d = $1; sub(/\.dll$/, "", d)
      if ($9 != 0) { printf "| %s | %s | %s | init failed (%s) | | | |\n", d, $3, $4, $9; next }
      fps = $6 > 0 ? sprintf("%.0f", 1e6 / $6) : "-"
      printf "| %s | %s | %s | %.1f | %.1f | %s | %.1f%% |\n", d, $3, $4, $6, $7, fps, 100 * $6 / 25000
    }' "${tsvs[@]}" | sort -t'|' -k2,2 -k3,3
  fi
  echo
  echo "## Reference figures"
  echo
  echo "| what | figure |"
  echo "|---|---|"
  echo "| glide2x: fill, Gouraud + depth | $(figure "$dir/glide.txt" 'glide2x fill[^:]*:') |"
  echo "| glide2x: small triangles, 18 pixels | $(figure "$dir/glide.txt" 'glide2x small triangles[^:]*:') |"
  echo "| glide2x: 640 x 480 block frame | $(figure "$dir/glide.txt" 'glide2x [0-9]+-triangle block frame:') |"
  echo "| Voodoo Graphics board: fill | $(figure "$dir/glide.txt" 'Voodoo Graphics fill:') |"
  echo "| Voodoo Graphics board: small triangles | $(figure "$dir/glide.txt" 'Voodoo Graphics small triangles:') |"
  echo "| glide2x against the board | $(figure "$dir/glide.txt" 'glide2x against Voodoo Graphics:') |"
  echo "| llvmpipe on one thread: fill | $(figure "$dir/glide.txt" 'peer fill[^:]*:') |"
  echo "| llvmpipe on one thread: small triangles | $(figure "$dir/glide.txt" 'peer small triangles[^:]*:') |"
  echo "| glide2x against llvmpipe: fill, small triangles | $(figure "$dir/glide.txt" 'fill ratio[^:]*:'); $(figure "$dir/glide.txt" 'small triangles ratio[^:]*:') |"
  echo "| dualbar: the DLL's transform against FFTW | $(figure "$dir/fft.txt" "the DLL's[^)]*\)") |"
  echo "| dualbar: FFTW r2c, 512 points | $(figure "$dir/fft.txt" 'FFTW r2c[^0-9]*') |"
  for n in 1 4 16; do
    echo "| plexor: $n no-op entries (direct ns, through plexor ns, added per entry ns) | $(figure "$dir/plexor.txt" "$n[[:space:]]") |"
  done
} >"$out"
cat "$out"
