#!/bin/sh
# Builds the libFuzzer targets (preset "fuzz") and runs every target for SECONDS (default 60),
# FUZZ_PARALLEL targets at a time (default 4), one process each. Each target starts from its
# seeds in tests/fuzz/corpus/<target>/ and keeps what it learns in build/fuzz/corpus/<target>/;
# a crash, leak, hang or broken check is written to build/fuzz/findings/<target>/ and makes the
# script fail. The executions of every target are printed at the end.
set -eu
cd "$(dirname "$0")/.."
out="$PWD/build/fuzz"

if [ "${1:-}" = --one ]; then
    target=$2 seconds=$3
    mkdir -p "$out/corpus/$target" "$out/findings/$target" "$out/logs"
    log="$out/logs/$target.log"
    # -timeout: one input that takes 10 s is a hang; -rss_limit_mb keeps a runaway input from
    # taking the shared machine's memory.
    result=ok
    "$out/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$out/findings/$target/" \
        "$out/corpus/$target" "tests/fuzz/corpus/$target" >"$log" 2>&1 || result=FAILED
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    echo "$target: ${execs:-?} executions in $seconds s: $result"
    [ "$result" = ok ]
    exit
fi

seconds=${1:-60}
scripts/deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
if ! tr ';' '\n' <"$out/fuzz-targets.txt" | xargs -P "${FUZZ_PARALLEL:-4}" -I{} "$0" --one {} "$seconds"; then
    echo "fuzzing found something: see $out/findings/ and $out/logs/" >&2
    exit 1
fi
