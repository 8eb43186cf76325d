#!/usr/bin/env bash
# Checks the built DLL as a host's loader sees it: a PE32 i386 file with
# the 30 exports at their ordinals, importing Windows system DLLs only.
set -euo pipefail
DLL="${1:?usage: check_dll.sh DLL export_table.h}"
DUMP="$(i686-w64-mingw32-objdump -p "$DLL")"
fail() { echo "FAIL: $*"; exit 1; }
grep -q 'file format pei-i386' <<<"$DUMP" || fail "not a PE32 i386 file"
grep -Eq '^Ordinal Base\s+1$' <<<"$DUMP" || fail "ordinal base is not 1"
# The family's export table, in ordinal order.
TABLE="${2:?usage: check_dll.sh DLL export_table.h}"
mapfile -t expected < <(sed -nE 's/^\s*X\(([A-Za-z0-9]+), *([0-9]+),.*/\2 \1/p' "$TABLE" |
                        sort -n | awk '{print $2}')
[ "${#expected[@]}" -eq 30 ] || fail "the export table lists ${#expected[@]} entries"
table="$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$DUMP")"
count=$(grep -Ec '^\s*\[\s*[0-9]+\] ' <<<"$table" || true)
[ "$count" -eq 30 ] || fail "expected 30 exports, found $count"
for i in "${!expected[@]}"; do
  # objdump lists ordinal minus the ordinal base (1).
  ord=$((i + 1)); name="${expected[$i]}"
  grep -Eq "^\s*\[\s*$i\] $name\$" <<<"$table" || fail "ordinal $ord is not $name"
done
imports="$(grep -i 'DLL Name:' <<<"$DUMP" | awk '{print tolower($3)}' | sort -u)"
allowed='^(kernel32|user32|gdi32|comctl32|imm32|msvcrt|advapi32|ole32|oleaut32|shell32|uxtheme|api-ms-win-[a-z0-9-]+)\.dll$'
while read -r dll; do
  [ -z "$dll" ] && continue
  grep -Eq "$allowed" <<<"$dll" || fail "imports $dll"
done <<<"$imports"
echo "1 passed, 0 failed"
