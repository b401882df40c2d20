#!/bin/sh
# Runs every test: the native suite, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the fuzz targets for a bounded time each (30 s;
# FUZZ_SECONDS=n to change it), and the built 32-bit plug-in under Wine, with
# 32-bit programs emulated where the kernel runs none (FORCE_I386_EMULATION=1
# emulates them anyway).
set -eu
cd "$(dirname "$0")"
. scripts/setup.sh
. scripts/i386.sh

ensure_packages cmake ninja-build g++ libgtest-dev locales clang libclang-rt-14-dev \
    g++-mingw-w64-i686 wine wine32:i386
# Wine takes its code page from the locale; the editor's is 932.
ensure_locale ja_JP.UTF-8
ensure_i386_programs

# Whatever happens, leave no Wine server or emulated process behind.
finish() {
    status=$?
    if [ -d build/mingw-i686/wineprefix ]; then
        WINEPREFIX="$PWD/build/mingw-i686/wineprefix" sh tests/wine/wine_step.sh stop wineserver || true
    fi
    release_i386_emulation
    exit "$status"
}
trap finish EXIT
trap 'exit 130' INT TERM

for preset in native native-asan fuzz mingw-i686; do
    echo "== $preset ($(date -u +%H:%M:%S))"
    if [ "$preset" = fuzz ]; then
        cmake --preset fuzz -DFUZZ_SECONDS="${FUZZ_SECONDS:-30}"
    else
        cmake --preset "$preset"
    fi
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done

echo "all tests passed ($(date -u +%H:%M:%S))"
