#!/bin/bash
# 1000 ReadPowerState round trips through the recorder link against rovik-recsim
# on a pty: the median time per command, against a budget of 1 ms.
#
#   link.sh BUILD_DIR   (a release tree with -DROVIK_BENCH=ON)
set -euo pipefail
build=$1
work=$(mktemp -d "${BENCH_TMP:-/tmp}/link-XXXXXX")
# shellcheck source=tools/recsim-control.sh
source "$(dirname "$0")/../tools/recsim-control.sh"
trap 'recsim_stop; rm -rf "$work"' EXIT
recsim_start "$build/tools/recsim/rovik-recsim" "$work/recorder" "" "$work/simulator.log" ||
    { echo "link: the simulator did not start" >&2; exit 1; }
"$build/bench/bench_link" "$work/recorder" 1000
