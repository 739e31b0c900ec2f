#!/usr/bin/env bash
# Checks that a 32-bit program imports exactly the given names from one DLL.
#   check-imports.sh FILE DLL NAME...
set -uo pipefail
file=$1 dll=$2; shift 2
dump=$(i686-w64-mingw32-objdump -p "$file") || { echo "FAIL: cannot read $file"; exit 1; }
# The import table lists each DLL, then "hint name" lines up to a blank line.
found=$(awk -v dll="$dll" '
  /^[ \t]*DLL Name:/ { inside = (tolower($3) == tolower(dll)); next }
  inside && NF == 0 { inside = 0 }
  inside && $1 ~ /^[0-9a-f]+$/ && NF >= 2 { print $NF }' <<<"$dump" | sort)
wanted=$(printf '%s\n' "$@" | sort)
if [ "$found" != "$wanted" ]; then
  echo "FAIL: imports from $dll are"; echo "$found" | sed 's/^/  /'
  echo "expected"; echo "$wanted" | sed 's/^/  /'
  exit 1
fi
echo "PASS: $(echo "$found" | wc -l) names imported from $dll, decorated as expected"
