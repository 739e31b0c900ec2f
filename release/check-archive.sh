#!/usr/bin/env bash
# Checks the release archive against what users must get: exactly the files
# below under tunavo-pack-VERSION/, every PE file a 32-bit (i386) one with
# the expected exports, importing only Windows system DLLs (the Glide
# plug-ins also our glide2x.dll), and carrying the pack's version resource.
# Prints one line per file and every mismatch; exits 1 on any.
#   check-archive.sh ARCHIVE.zip VERSION
set -uo pipefail
archive=$1 version=$2
top=tunavo-pack-$version
authors="the Tunavo plug-in pack authors"
product="Tunavo plug-in pack"

# name, then kind: vis (a visualisation plug-in), glide (one that imports
# glide2x.dll), dsp, glide-library, program or data.
expected=(
  balls.dll vis  barlight.dll vis  cones.dll vis  dualbar.dll vis  dualbar_dark.dll vis
  fullscope.dll vis  glcoil.dll vis  lowthump.dll vis  needlemeter.dll vis  songtext.dll vis
  gridbox.dll glide  voxwave.dll glide
  plexor.dll dsp
  glide2x.dll glide-library
  swapster.exe program
  tile.bmp data  zorb.3df data  zorbsin16.3df data  zorbsin4.3df data  zorbsin3.3df data
  vis_dk.htm data  cvis_dk.htm data  readme.nfo data  INSTALL.txt data
)
# What the system offers on every 32-bit Windows the pack is for (the same
# set that tools/check-dll.sh accepts).
system_dlls=(kernel32.dll user32.dll gdi32.dll msvcrt.dll advapi32.dll comctl32.dll comdlg32.dll
  shell32.dll ddraw.dll opengl32.dll glu32.dll version.dll winmm.dll ole32.dll)
# needlemeter's About box shows its own build's file version.
declare -A file_version=([needlemeter.dll]="2, 2, 0, 5")

fail=0
complain() { echo "FAIL: $*"; fail=1; }

[ -f "$archive" ] || { echo "FAIL: no archive $archive"; exit 1; }
declare -A kind_of=()
for ((i = 0; i < ${#expected[@]}; i += 2)); do kind_of[${expected[i]}]=${expected[i + 1]}; done

# The list of files, folders left out.
listed=$(unzip -Z1 "$archive" | grep -v '/$' | sort)
wanted=$(for name in "${!kind_of[@]}"; do echo "$top/$name"; done | sort)
while read -r extra; do [ -n "$extra" ] && complain "unexpected file $extra"; done < <(comm -23 <(echo "$listed") <(echo "$wanted"))
while read -r missing; do [ -n "$missing" ] && complain "missing file $missing"; done < <(comm -13 <(echo "$listed") <(echo "$wanted"))

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
unzip -q "$archive" -d "$unpacked" || complain "cannot unpack $archive"

# The version resource as "KEY<tab>VALUE" lines, one per string block and
# key, and "PRODUCTVERSION<tab>a,b,c,d" and "BLOCKS<tab>n".
version_lines() {  # file
  i686-w64-mingw32-windres -i "$1" -O rc 2>/dev/null | awk '
    /VERSIONINFO/ { inside = 1 }
    !inside { next }
    $1 == "PRODUCTVERSION" { $1 = ""; gsub(/[ \r]/, ""); print "PRODUCTVERSION\t" $0 }
    /^[[:space:]]*BLOCK "[0-9a-fA-F]+"/ { blocks++ }
    /^[[:space:]]*VALUE "[^"]*", "/ {
      match($0, /VALUE "[^"]*"/); key = substr($0, RSTART + 7, RLENGTH - 8)
      rest = substr($0, RSTART + RLENGTH); sub(/^, "/, "", rest); sub(/"[[:space:]]*$/, "", rest)
      print key "\t" rest
    }
    END { if (inside) print "BLOCKS\t" blocks + 0 }'
}

check_version() {  # file, name
  local key value blocks=0 numbers=
  local -A wants=([CompanyName]="$authors" [LegalCopyright]="(c) $authors" [ProductName]="$product"
    [ProductVersion]="$version" [FileVersion]="${file_version[$2]:-$version}" [OriginalFilename]="$2")
  local -A seen=()
  while IFS=$'\t' read -r key value; do
    case $key in
      BLOCKS) blocks=$value ;;
      PRODUCTVERSION) numbers=$value ;;
      *)
        [ -n "${wants[$key]+set}" ] || continue
        seen[$key]=$(( ${seen[$key]:-0} + 1 ))
        [ "$value" = "${wants[$key]}" ] || complain "$2: $key is \"$value\", expected \"${wants[$key]}\""
        ;;
    esac
  done < <(version_lines "$1")
  [ "$blocks" -gt 0 ] || { complain "$2 has no version resource"; return; }
  for key in "${!wants[@]}"; do
    [ "${seen[$key]:-0}" = "$blocks" ] || complain "$2: $key is in ${seen[$key]:-0} of its $blocks string blocks"
  done
  [ "$numbers" = "${version//./,},0" ] || complain "$2: PRODUCTVERSION is $numbers, expected ${version//./,},0"
}

# What objdump says of a PE file: "format F", "characteristics C", "export
# NAME" and "import NAME" lines (x86_64 objdump reads both machine types).
pe_lines() {  # file
  x86_64-w64-mingw32-objdump -p "$1" 2>/dev/null | awk '
    /file format/ { print "format " $NF }
    $1 == "Characteristics" { print "characteristics " $2 }
    /^[[:space:]]+DLL Name:/ { print "import " tolower($3) }
    /\[Ordinal\/Name Pointer\] Table/ { table = 1; next }
    table && /^$/ { table = 0 }
    table && /\] [^ ]+$/ { print "export " $NF }
    /^PE File Base Relocations/ { exit }'
}

for path in "$unpacked/$top"/*; do
  [ -f "$path" ] || continue
  name=$(basename "$path")
  kind=${kind_of[$name]:-data}
  if [ "$(head -c2 "$path")" != MZ ]; then
    [[ "$kind" = data ]] || complain "$name is not a PE file"
    [ -s "$path" ] || complain "$name is empty"
    echo "$name: data, $(stat -c %s "$path") bytes"
    continue
  fi
  format= characteristics=0 exports= imports=
  while read -r what value; do
    case $what in
      format) format=$value ;;
      characteristics) characteristics=$value ;;
      export) exports+="$value " ;;
      import) [[ " $imports" == *" $value "* ]] || imports+="$value " ;;
    esac
  done < <(pe_lines "$path")
  # Any PE inside, whatever its name, must be a 32-bit one.
  [ "$format" = pei-i386 ] || { complain "$name is ${format:-an unreadable PE}, not a 32-bit i386 file"; continue; }
  [[ "$kind" != data ]] || complain "$name is a PE file where data was expected"
  is_dll=$(( characteristics & 0x2000 ? 1 : 0 ))
  if [ "$kind" = program ]; then
    [ $is_dll = 0 ] || complain "$name is a DLL, not a program"
  else
    [ $is_dll = 1 ] || complain "$name is not a DLL"
  fi
  case $kind in
    vis | glide) [ "$exports" = "tunavoVisGetHeader " ] || complain "$name exports [$exports], expected [tunavoVisGetHeader]" ;;
    dsp) [ "$exports" = "tunavoDSPGetHeader " ] || complain "$name exports [$exports], expected [tunavoDSPGetHeader]" ;;
  esac
  for dll in $imports; do
    [[ " ${system_dlls[*]} " == *" $dll "* ]] && continue
    [ "$dll" = glide2x.dll ] && [ "$kind" = glide ] && continue
    complain "$name imports $dll, which is not a system DLL"
  done
  if [ "$kind" = glide ] && [[ " $imports" != *" glide2x.dll "* ]]; then
    complain "$name does not import glide2x.dll"
  fi
  check_version "$path" "$name"
  echo "$name: $format, imports [${imports% }]"
done

# The install notes must say where every other file goes, and which version.
notes=$unpacked/$top/INSTALL.txt
if [ -f "$notes" ]; then
  grep -q "$version" "$notes" || complain "INSTALL.txt does not name version $version"
  for name in "${!kind_of[@]}"; do
    [ "$name" = INSTALL.txt ] || grep -qF "$name" "$notes" || complain "INSTALL.txt does not say where $name goes"
  done
fi
[ $fail = 0 ] && echo "PASS: $archive"
exit $fail
