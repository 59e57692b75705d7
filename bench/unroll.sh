#!/bin/bash
# Unrolling a 1 GB ring recording against cp of the same file, on the same run
# and the same disk; best of three each, the source in the page cache for both.
set -euo pipefail
build=$1
bench=$build/bench/bench_unroll
tmp=${BENCH_TMP:?}
ring=$tmp/unroll-ring.rng
out=$tmp/unroll-out.wav
copy=$tmp/unroll-copy.rng
trap 'rm -f "$ring" "$out" "$copy"' EXIT

"$bench" make "$ring" 1024
cat "$ring" > /dev/null

# Wall-clock seconds of a command, its own output discarded.
seconds() {
    local TIMEFORMAT=%R
    { time "$@" > /dev/null; } 2>&1
}
cp_times=()
unroll_times=()
for round in 1 2 3; do
    sync
    cp_times+=("$(seconds cp "$ring" "$copy")")
    rm -f "$copy"
    sync
    unroll_times+=("$(seconds "$bench" run "$ring" "$out")")
    rm -f "$out"
    echo "round $round: cp ${cp_times[-1]}s, unroll ${unroll_times[-1]}s"
done
best_cp=$(printf '%s\n' "${cp_times[@]}" | sort -g | head -1)
best_unroll=$(printf '%s\n' "${unroll_times[@]}" | sort -g | head -1)
echo "unroll 1 GB: ${best_unroll}s, cp: ${best_cp}s, ratio $(echo "scale=2; $best_unroll / $best_cp" | bc)"
