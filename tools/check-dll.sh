#!/usr/bin/env bash
# Checks a DLL that users install: a 32-bit PE file that exports exactly the
# given names, undecorated, and imports only Windows system DLLs (plus any
# named with --allow). With --program, checks a program instead: a 32-bit
# PE program (not a DLL) for the Windows GUI, exporting nothing. Prints what
# it found; exits 1 on any mismatch.
#   check-dll.sh FILE EXPORT... [--allow NAME.dll]...
#   check-dll.sh --program FILE [--allow NAME.dll]...
set -uo pipefail
program=0
[ "$1" = --program ] && { program=1; shift; }
file=$1; shift
exports=(); allowed=(kernel32.dll user32.dll gdi32.dll msvcrt.dll advapi32.dll comctl32.dll
  comdlg32.dll shell32.dll ddraw.dll opengl32.dll glu32.dll version.dll winmm.dll ole32.dll)
while [ $# -gt 0 ]; do
  if [ "$1" = --allow ]; then allowed+=("${2,,}"); shift 2; else exports+=("$1"); shift; fi
done
dump=$(i686-w64-mingw32-objdump -p "$file") || { echo "FAIL: cannot read $file"; exit 1; }
fail=0
grep -q 'file format pei-i386' <<<"$dump" || { echo "FAIL: $file is not a 32-bit PE file"; fail=1; }
characteristics=$(awk '$1 == "Characteristics" {print $2; exit}' <<<"$dump")
if [ $program = 1 ]; then
  # 0x2000: a DLL; 0x0002: an image that can run.
  (( ${characteristics:-0} & 0x2000 )) && { echo "FAIL: $file is a DLL, not a program"; fail=1; }
  (( ${characteristics:-0} & 0x0002 )) || { echo "FAIL: $file is not marked as executable"; fail=1; }
  subsystem=$(awk '$1 == "Subsystem" {print $2; exit}' <<<"$dump")
  [ "$((16#${subsystem:-0}))" = 2 ] || { echo "FAIL: $file is not a Windows GUI program (subsystem ${subsystem:-none})"; fail=1; }
else
  (( ${characteristics:-0} & 0x2000 )) || { echo "FAIL: $file is not marked as a DLL"; fail=1; }
fi

# The export table lists "[ n] +base[ m] 0xaddr name".
found=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | tail -n +2 |
  grep -oE '\] [^ ]+$' | cut -c3- | sort)
wanted=$(printf '%s\n' "${exports[@]}" | sort)
if [ "$found" != "$wanted" ]; then
  echo "FAIL: exports are [$(echo $found)], expected [$(echo $wanted)]"; fail=1
fi

imports=$(grep -E '^\s+DLL Name:' <<<"$dump" | awk '{print tolower($3)}' | sort -u)
for dll in $imports; do
  ok=0
  for a in "${allowed[@]}"; do [ "$dll" = "$a" ] && ok=1; done
  [ $ok = 1 ] || { echo "FAIL: imports $dll, which is not a system DLL"; fail=1; }
done
grep -q 'Resource Directory' <<<"$dump" || grep -q '\.rsrc' <<<"$dump" \
  || { echo "FAIL: no resources (version information)"; fail=1; }
echo "$(basename "$file"): exports [$(echo $found)], imports [$(echo $imports)]"
[ $fail = 0 ] && echo "PASS" 
exit $fail
