#!/bin/sh
# Builds the installable plug-in: dist/ gets the .auf and the release zip.
set -eu
cd "$(dirname "$0")"
. scripts/setup.sh

ensure_packages cmake ninja-build g++-mingw-w64-i686

cmake --preset mingw-i686
cmake --build --preset mingw-i686 --target dist
ls -l dist
