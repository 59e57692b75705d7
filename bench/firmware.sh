#!/bin/bash
# A 512 KiB firmware update (write pass, pause, check pass) through the recorder
# link against rovik-recsim on a pty, against a budget of its eight one-second
# page pauses plus two seconds.
#
#   firmware.sh BUILD_DIR   (a release tree with -DROVIK_BENCH=ON)
set -euo pipefail
build=$1
work=$(mktemp -d "${BENCH_TMP:-/tmp}/firmware-XXXXXX")
# shellcheck source=tools/recsim-control.sh
source "$(dirname "$0")/../tools/recsim-control.sh"
trap 'recsim_stop; rm -rf "$work"' EXIT
recsim_start "$build/tools/recsim/rovik-recsim" "$work/recorder" "" "$work/simulator.log" ||
    { echo "firmware: the simulator did not start" >&2; exit 1; }
"$build/bench/bench_firmware" "$work/recorder"
