# Sourced by ./run and by the gallery's test: each module of the demo as a
# PNG, a short animated GIF and an entry of out/index.html, and the check
# that the page holds what it names.
#
#   gallery_module SCRIPT FOLDER PLUGIN MODULE OUT [FRAMES]
#       runs one demo script with FRAMES pictures added (15 by default: 3 s at
#       5 a second), writes OUT/gallery/NAME.png, NAME.gif and NAME.entry
#   gallery_page OUT [BENCH_TSV]      writes OUT/index.html from the entries
#   gallery_check PAGE [ENTRIES]      every image the page names exists and
#                                     is not one colour; ENTRIES modules at least
#   gallery_thumbnails OUT            OUT/thumbs/NAME.png, 200 x 150 at most, and
#                                     OUT/thumbs/grid.md, the README's grid of them
# They need $WINE, the host at $GALLERY_HOST, ImageMagick's convert and identify.

GALLERY_TICK=8   # blocks between two pictures: a fifth of a second at 40 a second

gallery_win_path() { echo "Z:${1//\//\\}"; }

# The script with the animation's steps put before its first close (or at
# its end), each picture taken the way the script's first snapshot is.
gallery_script() {  # script, name, frames -> the script on stdout
  local script=$1 name=$2 frames=$3 kind i steps=
  kind=$(grep -m1 -oE '^[[:space:]]*snapshot(-[a-z]+)?' "$script" | tr -d '[:space:]')
  for ((i = 0; i < frames; i++)); do
    steps+="frames $GALLERY_TICK"$'\n'"${kind:-snapshot} gallery/$name-frame-$(printf %02d "$i").png"$'\n'
  done
  # Through the environment: awk -v would read the steps' backslashes as escapes.
  GALLERY_STEPS=$steps awk '
    !done && /^[[:space:]]*close[[:space:]]*$/ { printf "%s", ENVIRON["GALLERY_STEPS"]; done = 1 }
    { print }
    END { if (!done) printf "%s", ENVIRON["GALLERY_STEPS"] }' "$script" | tr -d '\r'
}

# What the DLL draws with, from its imports; a DSP library (its export) draws
# only its window. The dump is read whole: grep -q leaving early would fail
# the pipe.
gallery_api() {  # dll
  local dump
  dump=$(x86_64-w64-mingw32-objdump -p "$1" 2>/dev/null | tr 'A-Z' 'a-z')
  case "$dump" in
    *"dll name: glide2x.dll"*) echo Glide ;;
    *"dll name: ddraw.dll"*) echo DirectDraw ;;
    *"dll name: opengl32.dll"*) echo OpenGL ;;
    *tunavodspgetheader*) echo DSP ;;
    *) echo GDI ;;
  esac
}

gallery_module() {
  local script=$1 folder=$2 plugin=$3 module=$4 out=$5 frames=${6:-15}
  local name=${plugin%.dll}-$module log gallery=$out/gallery
  mkdir -p "$gallery"
  rm -f "$gallery/$name-frame-"*.png "$gallery/$name".{png,gif,entry}
  log=$(mktemp)
  gallery_script "$script" "$name" "$frames" >"$folder/gallery.script"
  ( cd "$folder" && "$WINE" "$GALLERY_HOST" --plugin "$(gallery_win_path "$folder/$plugin")" \
      --module "$module" --script "$(gallery_win_path "$folder/gallery.script")" \
      --out "$(gallery_win_path "$out")" ) 2>&1 | tee "$log"
  local pictures=("$gallery/$name-frame-"*.png)
  if [ ! -f "${pictures[0]}" ]; then
    echo "!! $name: no pictures for the gallery" >&2
    rm -f "$log"; return 1
  fi
  # The still is the animation's middle picture; the GIF plays them all at
  # the pace they were taken.
  cp "${pictures[$((${#pictures[@]} / 2))]}" "$gallery/$name.png"
  convert -delay $((100 * GALLERY_TICK / 40)) -loop 0 "${pictures[@]}" -layers Optimize "$gallery/$name.gif"
  rm -f "${pictures[@]}"
  local title cost
  title=$(sed -n 's/^host: .* \/ \(.*\)$/\1/p' "$log" | head -n1 | tr -d '\r')
  cost=$(sed -n 's/^host: render cost: \(median [0-9.]* us, p99 [0-9.]* us\).*/\1/p' "$log" | tail -n1)
  local api
  api=$(gallery_api "$folder/$plugin")
  # A DSP run names no module and times no render (plexor's bench has its figures).
  [ "$api" = DSP ] && title=${title:-DSP module $module}
  printf '%s\t%s\t%s\t%s\t%s\n' "$name" "${plugin%.dll}" "${title:-module $module}" "$api" \
    "${cost:+$cost (demo run)}" >"$gallery/$name.entry"
  rm -f "$log"
}

gallery_html() { sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' -e 's/"/\&quot;/g' <<<"$1"; }

gallery_page() {  # out, [bench tsv]
  local out=$1 bench=${2:-} entry name deliverable title api cost page=$1/index.html
  {
    echo '<!DOCTYPE html><html><head><meta charset="utf-8"><title>Tunavo plug-in pack: the demo gallery</title>'
    echo '<style>body{font-family:sans-serif;background:#222;color:#ddd}figure{display:inline-block;margin:8px;vertical-align:top;width:340px}img{max-width:320px;border:1px solid #555}figcaption{font-size:13px}</style></head><body>'
    echo '<h1>Tunavo plug-in pack on the demo signal</h1>'
    echo '<p>Each module: a snapshot, then three seconds of it; the render cost is the median and p99 wall time of one <code>render</code>.</p>'
    for entry in "$out"/gallery/*.entry; do
      [ -f "$entry" ] || continue
      IFS=$'\t' read -r name deliverable title api cost <"$entry"
      # A bench table's figure, where ./run bench left one, is the measured one.
      if [ -f "$bench" ]; then
        local measured
        measured=$(awk -F'\t' -v f="$deliverable.dll" -v m="$title" \
          '$1 == f && $3 == m && $9 == 0 { printf "median %s us, p99 %s us (bench)", $6, $7; exit }' "$bench")
        [ -n "$measured" ] && cost=$measured
      fi
      echo "<figure id=\"$name\"><img src=\"gallery/$name.png\" alt=\"$(gallery_html "$title")\"><br><img src=\"gallery/$name.gif\" alt=\"$(gallery_html "$title"), animated\">"
      echo "<figcaption><b>$(gallery_html "$title")</b><br>$deliverable ($api)<br>render: $(gallery_html "${cost:-not measured}")</figcaption></figure>"
    done
    echo '</body></html>'
  } >"$page"
  echo "gallery: $page"
}

gallery_check() {  # page, [entries]
  local page=$1 want=${2:-1} folder src failed=0 count=0 colours
  folder=$(dirname "$page")
  [ -f "$page" ] || { echo "gallery check: no page $page"; return 1; }
  count=$(grep -c '<figure' "$page" || true)
  if [ "$count" -lt "$want" ]; then
    echo "gallery check: $page has $count modules, expected at least $want"; failed=1
  fi
  while read -r src; do
    if [ ! -s "$folder/$src" ]; then
      echo "gallery check: $src is missing"; failed=1; continue
    fi
    # Unique colours of every frame: a blank picture (or frame) has one.
    # An optimised GIF keeps only what changed in each frame: coalesced, every
    # frame is the whole picture again.
    if ! colours=$(convert "$folder/$src" -coalesce -format '%k ' info: 2>/dev/null); then
      echo "gallery check: $src is not a picture"; failed=1; continue
    fi
    local frame
    for frame in $colours; do
      if [ "$frame" -le 1 ]; then echo "gallery check: $src is blank (one colour)"; failed=1; break; fi
    done
  done < <(grep -oE 'src="[^"]+"' "$page" | sed -E 's/^src="(.*)"$/\1/')
  [ "$(grep -oE 'src="[^"]+"' "$page" | wc -l)" -gt 0 ] || { echo "gallery check: $page names no image"; failed=1; }
  if [ "$failed" -eq 0 ]; then echo "gallery check: $count modules, every image present and not blank"; fi
  return "$failed"
}

gallery_thumbnails() {  # out
  local out=$1 entry name deliverable title api cost n=0 columns=5
  mkdir -p "$out/thumbs"
  {
    printf '|'; for ((n = 0; n < columns; n++)); do printf ' |'; done; echo
    printf '|'; for ((n = 0; n < columns; n++)); do printf -- '---|'; done; echo
    n=0
    for entry in "$out"/gallery/*.entry; do
      [ -f "$entry" ] || continue
      IFS=$'\t' read -r name deliverable title api cost <"$entry"
      convert "$out/gallery/$name.png" -thumbnail '200x150>' "$out/thumbs/$name.png"
      if [ $((n % columns)) -eq 0 ]; then printf '|'; fi
      printf ' ![%s](docs/gallery/%s.png)<br>%s: %s |' "$title" "$name" "$deliverable" "$title"
      n=$((n + 1))
      if [ $((n % columns)) -eq 0 ]; then echo; fi
    done
    if [ $((n % columns)) -ne 0 ]; then echo; fi
  } >"$out/thumbs/grid.md"
}
