#!/bin/sh
# The Wine suite's steps against a stand-in Wine whose set-ups stall, run on
# past their limit, fail, give up while their helper works on, or work, and
# whose host says what each case asks. Needs no Wine. Every verdict comes from
# what the stand-in does, not from how fast it does it: a stand-in that
# works ends at once, one that stalls never ends.
set -u
step="$(cd "$(dirname "$0")" && pwd)/wine_step.sh"
root=$(mktemp -d)
trap 'kill -9 $(cat "$root/pids" "$root/server-pids" 2>/dev/null) 2>/dev/null; rm -rf "$root"' EXIT
# The step knows Wine's processes by "/wine" in their program's path.
fake="$root/wine-stand-in"
mkdir -p "$fake"
cp "$(command -v sh)" "$fake/sh"
cp "$(command -v sh)" "$fake/wineserver-sh"
cp "$(command -v sleep)" "$fake/sleep"
cp "$(command -v sleep)" "$fake/wineserver-sleep"

cat >"$fake/finish" <<'END'
[ $# -eq 0 ] || sleep 0.5
mkdir -p "$WINEPREFIX/drive_c/windows/system32"
: >"$WINEPREFIX/drive_c/windows/system32/kernel32.dll"
: >"$WINEPREFIX/system.reg"
END
# Each set-up does the next of the words in $SET_UPS.
cat >"$fake/wine" <<END
#!$fake/sh
case \$1 in
--version) echo wine-stand-in; exit ;;
reg) exit 0 ;;
wineboot.exe) ;;
*)
    # A stand-in host: what it prints, then perhaps it never ends.
    cat "\$1"
    grep -q '^never ends' "\$1" && exec "$fake/sleep" 1000
    exit 0
    ;;
esac
echo \$\$ >>"$root/pids"
n=\$((\$(cat "$root/attempts" 2>/dev/null || echo 0) + 1))
echo \$n >"$root/attempts"
: >"\$WINEPREFIX/left-by-set-up-\$n"
case \$(echo "\$SET_UPS" | cut -d' ' -f\$n) in
stalls) exec "$fake/sleep" 1000 ;;
runs-on) while :; do :; done ;;
fails) exit 1 ;;
works) sh "$fake/finish" ;;
gives-up)
    # A helper of the set-up's own (a rundll32.exe, say) finishes it later.
    "$fake/sh" "$fake/finish" rundll32.exe &
    echo "\$!" >>"$root/pids"
    exit 1
    ;;
esac
END
# The server sleeps on until -k, which ends what it knows of: here, every
# set-up and itself.
cat >"$fake/wineserver" <<END
#!$fake/wineserver-sh
case \$1 in
-p)
    "$fake/wineserver-sleep" 1000 </dev/null >/dev/null 2>&1 &
    echo \$! >>"$root/server-pids"
    ;;
-k) kill -9 \$(cat "$root/pids" "$root/server-pids" 2>/dev/null) 2>/dev/null ;;
esac
exit 0
END
chmod +x "$fake/wine" "$fake/wineserver"

export WINEPREFIX="$root/prefix" WINEARCH=win64 I386_LOADER="$fake/sleep"
failures=0
fail() {
    echo "FAILED [$name]: $*"
    failures=$((failures + 1))
}
# Those of the pids listed in the file that still run.
running() {
    for pid in $(cat "$root/$1" 2>/dev/null); do
        [ -z "$(readlink "/proc/$pid/exe" 2>/dev/null)" ] || echo "$pid"
    done
}

# name | set-ups | expected status | text the log must hold | text it must not
while IFS='|' read -r name set_ups expected must must_not; do
    rm -rf "$WINEPREFIX" "$root/attempts" "$root/pids" "$root/server-pids"
    SET_UPS=$set_ups sh "$step" prefix "$fake/wine" "$fake/wineserver" 3 >"$root/log" 2>&1
    status=$?
    sed "s/^/  [$name] /" "$root/log"
    [ "$status" -eq "$expected" ] || fail "status $status, not $expected"
    grep -q "$must" "$root/log" || fail "the log does not say '$must'"
    [ -z "$must_not" ] || ! grep -q "$must_not" "$root/log" || fail "the log says '$must_not'"
    [ -z "$(running pids)" ] || fail "set-up processes $(running pids) still run"
    if [ "$expected" -eq 0 ]; then
        [ -n "$(running server-pids)" ] || fail "no server runs for the host"
        # What a stopped set-up left was wiped with the prefix.
        attempts=$(cat "$root/attempts")
        [ "$(ls "$WINEPREFIX" | grep -c left-by)" -eq 1 ] && [ -f "$WINEPREFIX/left-by-set-up-$attempts" ] ||
            fail "the prefix holds what an earlier set-up left"
        [ -f "$WINEPREFIX/.set-up-by" ] || fail "the prefix is not stamped for reuse"
    fi
    sh "$step" stop "$fake/wineserver" >/dev/null 2>&1 || fail "the stop step failed"
    [ -z "$(running server-pids)" ] || fail "the server still runs"
done <<'CASES'
works at once|works|0|set up the prefix in|once more
stalls, then works|stalls works|0|did not end within 3 s|FAILED
ends without a system folder, then works|fails works|0|without a system folder|FAILED
gives up while its helper sets the prefix up|gives-up|0|gave up waiting, but the set-up it started has ended|once more
runs past its limit, then ends without a system folder|runs-on fails|1|FAILED: the prefix set-up failed twice|
CASES

# A finished set-up is reused by the same Wine for the same architecture only.
rm -rf "$WINEPREFIX" "$root/attempts" "$root/pids"
for run in "win64|set up the prefix in" "win64|reusing the prefix" "win32|set up the prefix in"; do
    name="$run"
    arch=${run%%|*}
    must=${run#*|}
    SET_UPS="works works" WINEARCH=$arch sh "$step" prefix "$fake/wine" "$fake/wineserver" 3 >"$root/log" 2>&1 ||
        fail "the prefix step failed"
    sh "$step" stop "$fake/wineserver" >>"$root/log" 2>&1 || fail "the stop step failed"
    sed "s/^/  [$name] /" "$root/log"
    grep -q "$must" "$root/log" || fail "the log does not say '$must'"
    rm -f "$root/attempts"
done

# The host's run passes only with its closing line, and only when it ran the
# way the prefix's architecture makes a 32-bit program run, or, for a host
# given the line it must print (the 64-bit one), printed it.
under='a 32-bit process under WoW64'
without='a 32-bit process without WoW64'
closing='passed: 0 failure(s)'
while IFS='|' read -r name arch first last expected line; do
    printf '%s\r\n%s\r\n' "$first" "$last" >"$root/host"
    WINEARCH=$arch sh "$step" host "$fake/wine" 3 "$root/host" "$root/plugin" "$root/work" ${line:+"$line"} \
        >"$root/log" 2>&1
    status=$?
    sed "s/^/  [$name] /" "$root/log"
    [ "$status" -eq "$expected" ] || fail "status $status, not $expected"
done <<CASES
64-bit prefix, under WoW64|win64|$under|$closing|0
32-bit prefix, without WoW64|win32|$without|$closing|0
64-bit prefix, without WoW64|win64|$without|$closing|1
32-bit prefix, under WoW64|win32|$under|$closing|1
no closing line|win64|$under|wine client error:180: write: Bad file descriptor|1
runs past its limit|win64|never ends|$closing|124
64-bit host|win64|a 64-bit process|$closing|0|a 64-bit process
64-bit host, not saying so|win64|$under|$closing|1|a 64-bit process
CASES

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
