#!/bin/sh
# run_fuzz.sh FUZZER CORPUS SECONDS DICTIONARY: fuzzes for SECONDS from a
# fresh random seed with DICTIONARY's tokens, starting from the kept corpus,
# and fails on any finding. A finding is left in artifacts/ beside the build;
# once fixed, copy it into CORPUS so that it stays a test.
set -eu
fuzzer=$1
corpus=$2
seconds=$3
dictionary=$4
name=$(basename "$fuzzer")

# New inputs go to a scratch folder; the kept corpus is only read. An input
# takes milliseconds; the timeout is long so that a stalled shared machine is
# not taken for a hang.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p artifacts

# The full log stays beside the build; the run shows its seed and totals, or
# the end of the log when something was found.
log="$name.log"
if "$fuzzer" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -max_len=4096 \
    -dict="$dictionary" -print_final_stats=1 \
    -artifact_prefix="artifacts/$name-" "$scratch" "$corpus" >"$log" 2>&1; then
    grep -E '^INFO: Seed|^Done|^stat::' "$log"
else
    status=$?
    tail -n 60 "$log"
    exit "$status"
fi
