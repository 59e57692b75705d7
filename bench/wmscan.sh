#!/bin/bash
# Watermark scan throughput: bench_wmscan over a one-hour 48 kHz 16-bit stereo
# watermarked recording (~690 MB, written by rovik-wmembed) against `cat` of the
# same cached file, best of three each, as wall time and as CPU time (user +
# system; the fairer figure on a busy machine). Aim: no more than 3 x cat.
# Then the scan's peak memory for a 10 MB and a 1 GB recording, which must not
# differ. The recordings are deleted at the end.
#
#   wmscan.sh BUILD_DIR   (a release tree with -DROVIK_BENCH=ON)
set -euo pipefail
build=$1
embed="$build/tools/wmembed/rovik-wmembed"
scan="$build/bench/bench_wmscan"
work=$(mktemp -d "${BENCH_TMP:-/tmp}/wmscan-XXXXXX")
trap 'rm -rf "$work"' EXIT

hour="$work/hour-48k-stereo.wav"
"$embed" "$hour" --rate 48000 --channels 2 --seconds 3600 --audio noise > /dev/null

# "wall user system peak-KB" of a command, its output thrown away.
measure() { /usr/bin/time -f "%e %U %S %M" -o "$work/time.txt" "$@" > /dev/null; cat "$work/time.txt"; }

best() { # best of three: wall and cpu
    for _ in 1 2 3; do measure "$@"; done |
        awk 'NR == 1 || $1 < w { w = $1 } NR == 1 || $2 + $3 < c { c = $2 + $3 } END { print w, c }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }

cat "$hour" > /dev/null # into the page cache
read -r cat_wall cat_cpu <<< "$(best cat "$hour")"
read -r scan_wall scan_cpu <<< "$(best "$scan" "$hour")"
rows=$("$scan" "$hour" | cut -d' ' -f3)
printf 'scan of 1 h 48 kHz 16-bit stereo (%s bytes, %s report row)\n' "$(stat -c %s "$hour")" "$rows"
printf '  wall: scan %.2f s, cat %.2f s, ratio %.1f\n' "$scan_wall" "$cat_wall" \
    "$(ratio "$scan_wall" "$cat_wall")"
printf '  cpu:  scan %.2f s, cat %.2f s, ratio %.1f   (aim: 3)\n' "$scan_cpu" "$cat_cpu" \
    "$(ratio "$scan_cpu" "$cat_cpu")"
rm -f "$hour"

for size in 10000000 1000000000; do
    file="$work/size-$size.wav"
    "$embed" "$file" --rate 48000 --channels 2 --bytes "$size" --audio noise > /dev/null
    read -r _ _ _ peak <<< "$(measure "$scan" "$file")"
    printf '  peak memory of the scan, %4d MB recording: %d KB\n' $((size / 1000000)) "$peak"
    rm -f "$file"
done
