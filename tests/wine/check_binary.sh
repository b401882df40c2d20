#!/bin/sh
# The built plug-in is what the editor can load on a bare Windows machine: a
# 32-bit DLL exporting only GetFilterTable, importing only Windows' own DLLs.
set -u
objdump=$1
plugin=$2
headers=$("$objdump" -p "$plugin") || exit 1
status=0
fail() { echo "FAILED: $*"; status=1; }

echo "$headers" | grep -q 'file format pei-i386' || fail "not a PE32 i386 file"
characteristics=$(echo "$headers" | sed -n 's/^Characteristics[[:space:]]*0x\([0-9a-fA-F]*\).*/\1/p')
[ -n "$characteristics" ] && [ $((0x$characteristics & 0x2000)) -ne 0 ] || fail "not a DLL"

exports=$(echo "$headers" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p')
[ "$exports" = "GetFilterTable" ] || fail "exports are '$exports', not just GetFilterTable"

imports=$(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
for dll in $imports; do
    case $dll in
    kernel32.dll | user32.dll | msvcrt.dll) ;;
    *) fail "imports $dll, which a bare Windows machine may not have" ;;
    esac
done
echo "$imports" | grep -q 'user32.dll' || fail "does not import user32.dll"

[ $status -eq 0 ] && echo "passed: exports GetFilterTable; imports $imports"
exit $status
