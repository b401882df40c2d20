#!/bin/sh
# One step of the Wine suite:
#
#   wine_step.sh prefix  WINE WINESERVER SECONDS
#   wine_step.sh host    WINE SECONDS HOST PLUGIN WORK [LINE]
#   wine_step.sh stop    WINESERVER
#
# WINE is the loader that matches WINEARCH: wine64 for a 64-bit prefix, where
# the Wine server and services run natively and only the test host and one
# set-up helper are 32-bit, or wine for a 32-bit prefix, where every Wine
# process is 32-bit. Where 32-bit programs run emulated, each of them spends
# about a second just starting under qemu 10, about a minute under qemu 7.2.
#
# prefix sets the prefix up, unless a finished set-up by the same Wine, for
# the same architecture, is there, then leaves one persistent Wine server
# running for the host's run. A set-up that fails or runs past SECONDS is
# stopped with every process of the prefix, the prefix is wiped, and the
# set-up runs once more. The set-up gives Wine the null graphics driver,
# under which message boxes open, unseen, in a headless prefix. host runs the
# test host once, in a fresh work folder, and checks that it ran the way the
# prefix's architecture should make it run: a 32-bit host says whether it ran
# under WoW64, and any other says LINE. stop ends the server and every process of the prefix, killing what
# outlives the server, and fails if any still runs. WINEPREFIX, WINEARCH and
# the rest of Wine's environment come from CTest.
set -u
step=$1
shift

# Whether this starts tells whether 32-bit programs run at all.
i386_loader=${I386_LOADER:-/lib/ld-linux.so.2}
stamp="$WINEPREFIX/.set-up-by"
log="$WINEPREFIX.log"

# Runs a Wine command for at most the given seconds, killing it and what it
# started after that. Its output goes through a file: Wine's helper processes
# inherit it and live on with the persistent server, and CTest would wait for
# them to let go of its own pipe.
bounded() {
    seconds=$1
    shift
    timeout -k 30 "$seconds" "$@" </dev/null >"$log" 2>&1
    status=$?
    cat "$log"
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
        echo "FAILED: '$*' did not end within $seconds s"
    fi
    return "$status"
}

# Ends the prefix's server and the processes it knows of.
kill_server() {
    timeout -k 10 120 "$1" -k 2>/dev/null
}

# The pids of the prefix's Wine processes, natively or under qemu-i386; with
# a pattern, of those whose command line matches it.
prefix_processes() {
    pattern=${1:-.}
    # One find for every process: a fork for each would take half a second.
    for exe in $(find /proc/[0-9]*/exe -maxdepth 0 \( -lname '*/wine*' -o -lname '*/qemu-i386*' \) \
        2>/dev/null); do
        dir=${exe%/exe}
        pid=${dir#/proc/}
        [ "$pid" = $$ ] && continue
        tr '\0' '\n' <"$dir/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
        tr '\0' ' ' <"$dir/cmdline" 2>/dev/null | grep -q -- "$pattern" && echo "$pid"
    done
}

# Whether a child of this shell still runs; one that has ended but was not
# waited for yet is a zombie, which kill -0 still finds.
runs() {
    state=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    state=${state##*) }
    [ "${state%% *}" != Z ]
}

# Ends the server and every process of the prefix, and sets outlived when
# some had to be killed. Fails if any outlives that too.
stop_prefix() {
    outlived=""
    kill_server "$1"
    # A process still starting up, slow when emulated, is not yet known to
    # the server: it outlives -k, and would start a new server. Kill it.
    for _ in $(seq 150); do
        left=$(prefix_processes)
        [ -z "$left" ] && break
        sleep 0.2
    done
    if [ -n "$left" ]; then
        echo "killing Wine processes that outlived the server: $left"
        outlived=yes
        # shellcheck disable=SC2086
        kill -9 $left 2>/dev/null
        sleep 2
        kill_server "$1"
    fi
    left=$(prefix_processes)
    if [ -n "$left" ]; then
        echo "FAILED: Wine processes still running: $left"
        return 1
    fi
}

# One set-up of a wiped prefix, for at most $seconds. Wine's first process may
# give up waiting for the set-up ("could not load kernel32.dll") while the
# set-up goes on: what counts is that the set-up ends with a system folder.
set_up() {
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    if ! "$wineserver" -p </dev/null >/dev/null 2>&1; then
        echo "the Wine server did not start"
        return 1
    fi
    start=$(date +%s)
    "$wine" wineboot.exe -i </dev/null >"$log" 2>&1 &
    boot=$!
    why=""
    while runs "$boot" || [ -n "$(prefix_processes 'wineboot\.exe\|rundll32\.exe')" ]; do
        if [ $(($(date +%s) - start)) -ge "$seconds" ]; then
            why="the set-up did not end within $seconds s"
            break
        fi
        sleep 0.2
    done
    took=$(($(date +%s) - start))
    cat "$log"
    if [ -n "$why" ]; then
        echo "$why"
        return 1
    fi
    wait "$boot"
    booted=$?
    if [ ! -f "$WINEPREFIX/drive_c/windows/system32/kernel32.dll" ]; then
        echo "the set-up ended without a system folder"
        return 1
    fi
    [ "$booted" -eq 0 ] || echo "wineboot gave up waiting, but the set-up it started has ended"
    # Without a display, Wine's default graphics driver refuses every message
    # box; the null one opens them unseen. The server is restarted before
    # the hosts run, so their first desktop starts with it.
    if ! "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >"$log" 2>&1; then
        cat "$log"
        echo "the null graphics driver could not be set"
        return 1
    fi
    echo "set up the prefix in $took s"
}

case $step in
prefix)
    wine=$1 wineserver=$2 seconds=$3
    # Should a Wine process have to start a server, the same one.
    export WINESERVER="$wineserver"
    if [ ! -x "$wine" ] || [ ! -x "$wineserver" ]; then
        echo "FAILED: Wine's loader for WINEARCH=${WINEARCH-} ('$wine') or its server was not"
        echo "found when this build was configured; install wine, wine32:i386 and wine64"
        echo "(./test.sh does), then configure again."
        exit 1
    fi
    if ! "$i386_loader" --version >/dev/null 2>&1; then
        echo "FAILED: this machine runs no 32-bit programs ($i386_loader does not start), so Wine cannot."
        echo "./test.sh registers qemu's emulator for them; see the README."
        exit 1
    fi
    # A prefix is reused only when the same Wine finished setting it up for
    # the same architecture and environment; anything else, an interrupted
    # set-up included, starts afresh. The host's files live outside it, in a
    # work folder of each run.
    set_up_by="$("$wine" --version) ${WINEARCH-} ${WINEDLLOVERRIDES-} ${LC_ALL-} graphics=null" || exit 1
    kill_server "$wineserver"  # a server left by an interrupted run
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$set_up_by" ]; then
        echo "reusing the prefix set up by $set_up_by"
        "$wineserver" -p </dev/null >/dev/null 2>&1
        exit
    fi
    if ! set_up; then
        echo "stopping every process of the prefix, wiping it and setting it up once more"
        stop_prefix "$wineserver" || exit 1
        if ! set_up; then
            stop_prefix "$wineserver"
            echo "FAILED: the prefix set-up failed twice"
            exit 1
        fi
    fi
    # The server writes the registry out when it ends, so the prefix is kept
    # only once it has. Stopping here also spares the host a wait of Wine's:
    # its first window starts a desktop (explorer.exe), which beside the
    # services the set-up left running waits 10 s for a COM service (RpcSs)
    # that never starts, and the host's window waits for the desktop.
    stop_prefix "$wineserver" || exit 1
    if [ -z "$outlived" ] && [ -f "$WINEPREFIX/system.reg" ]; then
        echo "$set_up_by" >"$stamp"
        echo "set up by $set_up_by"
    else
        echo "set up by $set_up_by, but not kept for the next run: its registry may not have been written out"
    fi
    "$wineserver" -p </dev/null >/dev/null 2>&1
    ;;
host)
    wine=$1 seconds=$2 host=$3 plugin=$4 work=$5 line=${6-}
    rm -rf "$work"
    mkdir -p "$work"
    bounded "$seconds" "$wine" "$host" "Z:$plugin" "Z:$work" || exit
    # When Wine's server goes away (it has crashed under qemu), every Wine
    # process ends with status 0, the host too, wherever it was: only its
    # last line says that every check ran. Wine's own complaint about the
    # lost server may come first on that line.
    if ! grep -q 'passed: 0 failure(s)' "$log"; then
        echo "FAILED: the test host ended before its last check, though with status 0"
        if [ -n "$(prefix_processes wineserver)" ]; then
            echo "(the prefix's Wine server still runs)"
        else
            echo "(the prefix's Wine server has gone)"
        fi
        exit 1
    fi
    # The host is 32-bit: a 64-bit prefix runs it under WoW64, as 64-bit
    # Windows does, and a 32-bit prefix without.
    case ${line:+given}${WINEARCH-} in
    given*) expected=$line ;;
    win64) expected="a 32-bit process under WoW64" ;;
    *) expected="a 32-bit process without WoW64" ;;
    esac
    if ! grep -q "$expected" "$log"; then
        echo "FAILED: in a prefix made with WINEARCH=${WINEARCH-}, the host did not say it ran as $expected"
        exit 1
    fi
    ;;
stop)
    stop_prefix "$1" || exit 1
    ;;
*)
    echo "unknown step $step"
    exit 2
    ;;
esac
