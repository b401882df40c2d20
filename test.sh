#!/bin/sh
# Runs every test: the native suite, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the fuzz targets for a bounded time each (30 s;
# FUZZ_SECONDS=n to change it), and the built 32-bit plug-in under Wine.
set -eu
cd "$(dirname "$0")"
. scripts/setup.sh

ensure_packages cmake ninja-build g++ libgtest-dev locales clang libclang-rt-14-dev \
    g++-mingw-w64-i686 wine wine32:i386
# Wine takes its code page from the locale; the editor's is 932.
ensure_locale ja_JP.UTF-8

for preset in native native-asan fuzz mingw-i686; do
    echo "== $preset"
    if [ "$preset" = fuzz ]; then
        cmake --preset fuzz -DFUZZ_SECONDS="${FUZZ_SECONDS:-30}"
    else
        cmake --preset "$preset"
    fi
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done

# Leave no Wine server behind.
WINEPREFIX="$PWD/build/mingw-i686/wineprefix" wineserver -k 2>/dev/null || true
echo "all tests passed"
