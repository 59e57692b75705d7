#!/bin/bash
# Runs every bench/<name>.sh script with the release build tree as its argument.
# Each script prints its own measurement and ratio; scratch files go to
# $BENCH_TMP (default: the build tree's bench-data folder).
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
export BENCH_TMP=${BENCH_TMP:-$build/bench-data}
mkdir -p "$BENCH_TMP"
for script in "$here"/*.sh; do
    [ "$(basename "$script")" = run.sh ] && continue
    # Figures on a shared machine mean little without its load beside them.
    echo "== $(basename "$script" .sh)   (load average $(cut -d' ' -f1-3 /proc/loadavg))"
    bash "$script" "$build"
done
