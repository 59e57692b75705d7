#!/bin/bash
# rovik info on 3,000 recordings of one folder, all named on one command line:
# the run's wall time and its share per file, best of three (aim: well under a
# second for the lot), with `ls -l` of the same folder for scale.
#
#   info.sh BUILD_DIR   (a release tree)
set -euo pipefail
build=$(cd "$1" && pwd)
rovik="$build/cli/rovik"
fixture="$build/tools/recfixture/rovik-recfixture"
count=${INFO_BENCH_COUNT:-3000}
work=$(mktemp -d "${BENCH_TMP:-/tmp}/info-XXXXXX")
trap 'rm -rf "$work"' EXIT

"$fixture" "$work/one.wav" --seconds 2 > /dev/null
mkdir "$work/folder"
for i in $(seq 1 "$count"); do
    cp "$work/one.wav" "$work/folder/rec$i.wav"
done

# best wall time of three runs of a command, in seconds
best() {
    local best=999999 start end t
    for _ in 1 2 3; do
        start=$(date +%s.%N)
        "$@" > /dev/null || return
        end=$(date +%s.%N)
        t=$(echo "$end - $start" | bc -l)
        best=$(echo "if ($t < $best) $t else $best" | bc -l)
    done
    echo "$best"
}

cd "$work/folder"
info=$(best "$rovik" info ./*.wav)
# shellcheck disable=SC2012
ls=$(best ls -l)
printf 'rovik info on %d recordings: %.3f s, %.3f ms a file   (ls -l: %.3f s)\n' "$count" \
    "$info" "$(echo "$info * 1000 / $count" | bc -l)" "$ls"
