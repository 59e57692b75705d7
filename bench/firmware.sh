#!/bin/bash
# A 512 KiB firmware update (write pass, pause, check pass) through the recorder
# link against rovik-recsim on a pty, against a budget of its eight one-second
# page pauses plus two seconds.
#
#   firmware.sh BUILD_DIR   (a release tree with -DROVIK_BENCH=ON)
set -euo pipefail
build=$1
work=$(mktemp -d "${BENCH_TMP:-/tmp}/firmware-XXXXXX")
"$build/tools/recsim/rovik-recsim" "$work/recorder" > "$work/simulator.log" 2>&1 &
simulator=$!
trap 'kill $simulator 2> /dev/null; wait $simulator 2> /dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -L "$work/recorder" ] && break; sleep 0.05; done
"$build/bench/bench_firmware" "$work/recorder"
