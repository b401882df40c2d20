#!/bin/sh
# Builds the installable plug-in: dist/ gets the .auf, the .aux2 and their release zips.
set -eu
cd "$(dirname "$0")"
. scripts/setup.sh

ensure_packages cmake ninja-build g++-mingw-w64-i686 g++-mingw-w64-x86-64

cmake --preset windows
cmake --build --preset windows --target dist
ls -l dist
