#!/bin/sh
# One step of the Wine suite, sized for machines where every 32-bit program
# runs emulated and each Wine process start costs a minute or more:
#
#   wine_step.sh prefix  WINE WINEBOOT WINESERVER SECONDS
#   wine_step.sh host    WINE SECONDS HOST PLUGIN WORK
#   wine_step.sh stop    WINESERVER
#
# prefix starts one persistent Wine server, so that the services and desktop
# process that the set-up starts serve the host's run too, and sets up the
# prefix unless a finished set-up by the same Wine is there. host runs the test
# host once, in a fresh work folder. stop ends the server and every process of
# the prefix, killing what outlives the server, and fails if any still runs.
# WINEPREFIX and the rest of Wine's environment come from CTest.
set -u
step=$1
shift

i386_loader=/lib/ld-linux.so.2
stamp="$WINEPREFIX/.set-up-by"

# Runs a Wine command for at most the given seconds, killing it and what it
# started after that. Its output goes through a file: Wine's helper processes
# inherit it and live on with the persistent server, and CTest would wait for
# them to let go of its own pipe.
bounded() {
    seconds=$1
    shift
    log="$WINEPREFIX.log"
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
    for dir in /proc/[0-9]*; do
        pid=${dir#/proc/}
        [ "$pid" = $$ ] && continue
        exe=$(readlink "$dir/exe" 2>/dev/null) || continue
        case $exe in
        */wine* | */qemu-i386*) ;;
        *) continue ;;
        esac
        tr '\0' '\n' <"$dir/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
        tr '\0' ' ' <"$dir/cmdline" 2>/dev/null | grep -q -- "$pattern" && echo "$pid"
    done
}

case $step in
prefix)
    wine=$1 wineboot=$2 wineserver=$3 seconds=$4
    if [ ! -x "$wine" ] || [ ! -x "$wineboot" ] || [ ! -x "$wineserver" ]; then
        echo "FAILED: Wine was not found when this build was configured; install wine and"
        echo "wine32:i386 (./test.sh does), then configure again."
        exit 1
    fi
    if ! "$i386_loader" --version >/dev/null 2>&1; then
        echo "FAILED: this machine runs no 32-bit programs ($i386_loader does not start), so Wine cannot."
        echo "./test.sh registers qemu-user-static for them; see the README."
        exit 1
    fi
    # A prefix is reused only when the same Wine finished setting it up with the
    # same environment; anything else, an interrupted set-up included, starts
    # afresh. The host's files live outside it, in a work folder of each run.
    set_up_by="$("$wine" --version) ${WINEDLLOVERRIDES-} ${LC_ALL-}" || exit 1
    kill_server "$wineserver"  # a server left by an interrupted run
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$set_up_by" ]; then
        echo "reusing the prefix set up by $set_up_by"
        "$wineserver" -p </dev/null >/dev/null 2>&1
        exit
    fi
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    "$wineserver" -p </dev/null >/dev/null 2>&1 || exit 1
    deadline=$(($(date +%s) + seconds))
    bounded "$seconds" "$wineboot" -i
    booted=$?
    # Emulated, the set-up outlasts the few minutes that Wine's first process
    # waits for it: that process gives up ("could not load kernel32.dll")
    # while the set-up goes on. What counts is that the set-up ends.
    while [ -n "$(prefix_processes 'wineboot\.exe\|rundll32\.exe')" ]; do
        if [ "$(date +%s)" -ge "$deadline" ]; then
            echo "FAILED: the prefix set-up did not end within $seconds s"
            exit 1
        fi
        sleep 5
    done
    if [ ! -f "$WINEPREFIX/drive_c/windows/system32/kernel32.dll" ]; then
        echo "FAILED: the prefix set-up ended without a system folder"
        exit 1
    fi
    [ "$booted" -eq 0 ] || echo "wineboot gave up waiting, but the set-up it started has ended"
    # The server writes the registry out when it ends; stop makes the prefix
    # reusable only then.
    echo "$set_up_by" >"$stamp.pending"
    echo "set up the prefix: $set_up_by"
    ;;
host)
    wine=$1 seconds=$2 host=$3 plugin=$4 work=$5
    rm -rf "$work"
    mkdir -p "$work"
    bounded "$seconds" "$wine" "$host" "Z:$plugin" "Z:$work" || exit
    # When Wine's server goes away (it has crashed under qemu), every Wine
    # process ends with status 0, the host too, wherever it was: only its
    # last line says that every check ran. Wine's own complaint about the
    # lost server may come first on that line.
    if ! grep -q 'passed: 0 failure(s)' "$WINEPREFIX.log"; then
        echo "FAILED: the test host ended before its last check, though with status 0"
        exit 1
    fi
    ;;
stop)
    wineserver=$1
    kill_server "$wineserver"
    # A process still starting up, slow when emulated, is not yet known to
    # the server: it outlives -k, and would start a new server. Kill it.
    for _ in $(seq 30); do
        left=$(prefix_processes)
        [ -z "$left" ] && break
        sleep 1
    done
    if [ -n "$left" ]; then
        echo "killing Wine processes that outlived the server: $left"
        rm -f "$stamp.pending"  # the registry may not have been written out
        # shellcheck disable=SC2086
        kill -9 $left 2>/dev/null
        sleep 2
        kill_server "$wineserver"
    fi
    left=$(prefix_processes)
    if [ -n "$left" ]; then
        echo "FAILED: Wine processes still running: $left"
        exit 1
    fi
    if [ -f "$stamp.pending" ] && [ -f "$WINEPREFIX/system.reg" ]; then
        mv "$stamp.pending" "$stamp"
    fi
    ;;
*)
    echo "unknown step $step"
    exit 2
    ;;
esac
