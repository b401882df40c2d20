#!/bin/sh
# check_binary.sh OBJDUMP STRINGS PLUGIN VERSION FORMAT EXPORT...
#
# The built plug-in is what its editor can load on a bare Windows machine: a
# DLL of objdump's FORMAT (pei-i386 for AviUtl, pei-x86-64 for AviUtl2)
# exporting exactly the EXPORTs by their undecorated names, importing only
# Windows' own DLLs; and it names its version, VERSION, in a version resource.
# The .auf's mark list takes its ListView from comctl32, there since Windows 95.
set -u
objdump=$1
strings=$2
plugin=$3
version=$4
format=$5
shift 5
wanted_exports=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
# objdump says "file format" only in English.
headers=$(LC_ALL=C "$objdump" -p "$plugin") || exit 1
status=0
fail() { echo "FAILED: $*"; status=1; }

echo "$headers" | grep -q "file format $format\$" || fail "not a $format file"
characteristics=$(echo "$headers" | sed -n 's/^Characteristics[[:space:]]*0x\([0-9a-fA-F]*\).*/\1/p')
[ -n "$characteristics" ] && [ $((0x$characteristics & 0x2000)) -ne 0 ] || fail "not a DLL"

exports=$(echo "$headers" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p')
exports=$(printf '%s\n' $exports | sort | tr '\n' ' ')
[ "$exports" = "$wanted_exports" ] || fail "exports are '$exports', not '$wanted_exports'"

imports=$(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
for dll in $imports; do
    case $dll in
    kernel32.dll | user32.dll | msvcrt.dll | comctl32.dll) ;;
    *) fail "imports $dll, which a bare Windows machine may not have" ;;
    esac
done
echo "$imports" | grep -q 'user32.dll' || fail "does not import user32.dll"

# The resource's texts are UTF-16: each key, then its value.
texts=$("$strings" -el -n 3 "$plugin")
value() { echo "$texts" | awk -v key="$1" 'previous == key { print; exit } { previous = $0 }'; }
echo "$texts" | grep -qx VS_VERSION_INFO || fail "no version resource"
for key in FileVersion ProductVersion; do
    [ "$(value $key)" = "$version" ] || fail "$key is '$(value $key)', not '$version'"
done
[ "$(value OriginalFilename)" = "$(basename "$plugin")" ] ||
    fail "OriginalFilename is '$(value OriginalFilename)', not '$(basename "$plugin")'"

[ $status -eq 0 ] && echo "passed: $format; exports $exports; imports $imports; version $version; $(wc -c <"$plugin") bytes"
exit $status
