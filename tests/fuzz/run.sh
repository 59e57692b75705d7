#!/bin/bash
# Runs every fuzz target of the build tree for a bounded time on its corpus and
# prints, per target, the runs made, runs a second and the machine's load.
# FUZZ_SECONDS sets the time per target (default 60).
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
seconds=${FUZZ_SECONDS:-60}
status=0

# The largest input worth making: what each format needs, with room for damage.
# Chunk walks need a few headers (the RIFF, "fmt ", metadata and "data" headers
# take under 80 bytes, a ring header 80); key files end at 4096 bytes, where the
# readers refuse them. The watermark scan costs time in proportion to the audio:
# its cap holds the largest seed, six 24-bit windows.
max_len() {
    case $1 in
    entry_info | wave_file_info | repair | unroll_ring) echo 1024 ;;
    public_key | private_key) echo 4096 ;;
    watermark) echo 4688 ;;
    *) echo 4096 ;;
    esac
}

for target in "$build"/tests/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    name=${name#fuzz_}
    # A program left in the build tree by a target that has since gone.
    [ -f "$here/fuzz_$name.cpp" ] || continue
    corpus="$here/corpus/$name"
    work="$build/fuzz-work/$name"
    mkdir -p "$corpus" "$work"
    echo "fuzz: $name for ${seconds}s"
    # New inputs go to the work folder; the committed corpus stays small.
    if ! "$target" -max_total_time="$seconds" -max_len="$(max_len "$name")" \
            -print_final_stats=1 -artifact_prefix="$work/" \
            "$work" "$corpus" > "$work/log.txt" 2>&1; then
        echo "fuzz: $name found a fault, see $work/log.txt"
        tail -30 "$work/log.txt"
        status=1
    fi
    runs=$(awk '/stat::number_of_executed_units/ {print $2}' "$work/log.txt")
    rate=$(awk '/stat::average_exec_per_sec/ {print $2}' "$work/log.txt")
    echo "fuzz: $name: ${runs:-?} runs, ${rate:-?} a second, load $(cut -d' ' -f1-3 /proc/loadavg)"
done
exit $status
