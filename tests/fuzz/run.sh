#!/bin/bash
# Runs every fuzz target of the build tree for a bounded time on its corpus.
# FUZZ_SECONDS sets the time per target (default 60).
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
seconds=${FUZZ_SECONDS:-60}
status=0
for target in "$build"/tests/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    name=${name#fuzz_}
    corpus="$here/corpus/$name"
    work="$build/fuzz-work/$name"
    mkdir -p "$corpus" "$work"
    echo "fuzz: $name for ${seconds}s"
    # New inputs go to the work folder; the committed corpus stays small.
    if ! "$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/" \
            "$work" "$corpus" > "$work/log.txt" 2>&1; then
        echo "fuzz: $name found a fault, see $work/log.txt"
        tail -30 "$work/log.txt"
        status=1
    fi
done
exit $status
