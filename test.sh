#!/bin/sh
# Runs every test: the native suite, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the fuzz targets for a bounded time each (30 s;
# FUZZ_SECONDS=n to change it), and the built 32-bit plug-in under Wine in a
# 64-bit prefix (WINE_ARCH=win32 for a 32-bit one), with 32-bit programs
# emulated where the kernel runs none (FORCE_I386_EMULATION=1 emulates them
# anyway). Where 32-bit programs cannot run at all, every other suite still
# runs and the plug-in is built and checked, then the run fails saying why the
# Wine suite could not run.
set -eu
cd "$(dirname "$0")"
. scripts/setup.sh
. scripts/i386.sh

ensure_packages cmake ninja-build g++ libgtest-dev locales clang libclang-rt-14-dev \
    g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine32:i386 wine64
# Wine takes its code page from the locale; the editor's is 932.
ensure_locale ja_JP.UTF-8
wine_runs=yes
ensure_i386_programs || wine_runs=""

# Whatever happens, leave no Wine server or emulated process behind.
finish() {
    status=$?
    if [ -d build/windows/wineprefix ]; then
        WINEPREFIX="$PWD/build/windows/wineprefix" sh tests/wine/wine_step.sh stop wineserver || true
    fi
    release_i386_emulation
    exit "$status"
}
trap finish EXIT
trap 'exit 130' INT TERM

for preset in native native-asan fuzz windows; do
    echo "== $preset ($(date -u +%H:%M:%S))"
    if [ "$preset" = fuzz ]; then
        cmake --preset fuzz -DFUZZ_SECONDS="${FUZZ_SECONDS:-30}"
    elif [ "$preset" = windows ]; then
        cmake --preset windows -DWINE_ARCH="${WINE_ARCH:-win64}"
    else
        cmake --preset "$preset"
    fi
    cmake --build --preset "$preset"
    if [ "$preset" = windows ] && [ -z "$wine_runs" ]; then
        # The files' checks need no Wine.
        ctest --preset "$preset" -R 'plugin_binary$'
    elif [ "$preset" = windows ]; then
        describe_i386_programs
        ctest --preset "$preset"
    else
        # Two at a time, one a core: the fuzz targets above all, 30 s each.
        ctest --preset "$preset" -j 2
    fi
done

if [ -z "$wine_runs" ]; then
    cat >&2 <<'MESSAGE'
FAILED: every suite passed but the Wine suite, which could not run: this
machine runs no 32-bit x86 programs, and registering qemu's emulator for them
with binfmt_misc failed (see the lines about 32-bit programs at the start).
To run it, use a kernel that runs 32-bit programs, or run ./test.sh as root
where binfmt_misc may be written: a virtual machine, or a container started
with --privileged.
MESSAGE
    exit 1
fi
echo "all tests passed ($(date -u +%H:%M:%S))"
