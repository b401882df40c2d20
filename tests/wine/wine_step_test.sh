#!/bin/sh
# The Wine suite's steps against a stand-in Wine whose set-ups stall, run on
# past their limit, fail or work, and whose host says what each case asks.
# Needs no Wine.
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

# Each set-up does the next of the words in $SET_UPS.
cat >"$fake/wine" <<END
#!$fake/sh
case \$1 in
--version) echo wine-stand-in; exit ;;
wineboot.exe) ;;
*) cat "\$1"; exit ;;  # a stand-in host: what it prints
esac
echo \$\$ >>"$root/pids"
n=\$((\$(cat "$root/attempts" 2>/dev/null || echo 0) + 1))
echo \$n >"$root/attempts"
: >"\$WINEPREFIX/left-by-set-up-\$n"
case \$(echo "\$SET_UPS" | cut -d' ' -f\$n) in
stalls) exec "$fake/sleep" 1000 ;;
runs-on) while :; do :; done ;;
fails) exit 1 ;;
works)
    mkdir -p "\$WINEPREFIX/drive_c/windows/system32"
    : >"\$WINEPREFIX/drive_c/windows/system32/kernel32.dll"
    : >"\$WINEPREFIX/system.reg"
    ;;
esac
END
# Like Wine's, the server keeps busy now and then, stuck set-up or not, and
# -k ends what it knows of: here, every set-up and itself.
cat >"$fake/wineserver" <<END
#!$fake/wineserver-sh
case \$1 in
-p)
    while :; do
        i=0
        while [ \$i -lt 20000 ]; do i=\$((i + 1)); done
        sleep 0.3
    done </dev/null >/dev/null 2>&1 &
    echo \$! >>"$root/server-pids"
    ;;
-k) kill -9 \$(cat "$root/pids" "$root/server-pids" 2>/dev/null) 2>/dev/null ;;
esac
exit 0
END
chmod +x "$fake/wine" "$fake/wineserver"

export WINEPREFIX="$root/prefix" WINEARCH=win64 WINE_STALL_SECONDS=2 I386_LOADER="$fake/sleep"
failures=0
fail() {
    echo "FAILED [$name]: $*"
    failures=$((failures + 1))
}
still_running() {
    for pid in $(cat "$root/$1" 2>/dev/null); do
        [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "" ] || fail "$2 $pid still runs"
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
    still_running pids set-up
    if [ "$expected" -eq 0 ]; then
        # What a stopped set-up left was wiped with the prefix.
        attempts=$(cat "$root/attempts")
        [ "$(ls "$WINEPREFIX" | grep -c left-by)" -eq 1 ] && [ -f "$WINEPREFIX/left-by-set-up-$attempts" ] ||
            fail "the prefix holds what an earlier set-up left"
        [ -f "$WINEPREFIX/.set-up-by.pending" ] || fail "no stamp pending"
    fi
    sh "$step" stop "$fake/wineserver" >/dev/null 2>&1 || fail "the stop step failed"
    still_running server-pids server
done <<'CASES'
works at once|works|0|set up the prefix in|once more
stalls, then works|stalls works|0|stalled: no process of the prefix but the server used CPU time for|FAILED
runs past its limit, then works|runs-on works|0|did not end within 3 s|FAILED
ends without a system folder, then works|fails works|0|without a system folder|FAILED
stalls twice|stalls stalls|1|FAILED: the prefix set-up failed twice|
stalls, then runs past its limit|stalls runs-on|1|FAILED: the prefix set-up failed twice|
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
# way the prefix's architecture makes a 32-bit program run.
under='a 32-bit process under WoW64'
without='a 32-bit process without WoW64'
closing='passed: 0 failure(s)'
while IFS='|' read -r name arch first last expected; do
    printf '%s\r\n%s\r\n' "$first" "$last" >"$root/host"
    WINEARCH=$arch sh "$step" host "$fake/wine" 5 "$root/host" "$root/plugin" "$root/work" >"$root/log" 2>&1
    status=$?
    sed "s/^/  [$name] /" "$root/log"
    [ "$status" -eq "$expected" ] || fail "status $status, not $expected"
done <<CASES
64-bit prefix, under WoW64|win64|$under|$closing|0
32-bit prefix, without WoW64|win32|$without|$closing|0
64-bit prefix, without WoW64|win64|$without|$closing|1
32-bit prefix, under WoW64|win32|$under|$closing|1
no closing line|win64|$under|wine client error:180: write: Bad file descriptor|1
CASES

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
