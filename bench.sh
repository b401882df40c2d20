#!/bin/sh
# Measures frame-list reading on generated lists of 1M and 10M entries, the
# .auf's ExEdit command on the 1M lists against a fake ExEdit, and the
# AviUtl2 command on them against the fake editor, with its peak
# memory on lists that repeat frames or carry memos (Release build, Google
# Benchmark). Not a test: the figures depend on the machine.
set -eu
cd "$(dirname "$0")"
. scripts/setup.sh

ensure_packages cmake ninja-build g++ libgtest-dev libbenchmark-dev

cmake --preset native
cmake --build --preset native --target frame_list_bench
exec build/native/tests/frame_list_bench "$@"
