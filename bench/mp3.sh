#!/bin/bash
# MP3 conversion speed: rovik mp3 against the lame command line with the same
# settings (CBR, quality 0, mono or plain stereo, no Info tag, not marked
# original, no ReplayGain analysis) on the same input, which also makes both
# write the same bytes. Prints each wall time and the ratio rovik / lame (best of
# two), then the same for the CPU time.
set -euo pipefail
build=$1
rovik="$build/cli/rovik"
data=${BENCH_TMP:?}/mp3
mkdir -p "$data"

# "wall cpu" seconds of a command (cpu: user + system, the fairer figure on a
# busy machine), its output thrown away
timed() {
    /usr/bin/time -f "%e %U %S" -o "$data/time.txt" "$@" > /dev/null 2>&1
    awk '{ print $1, $2 + $3 }' "$data/time.txt"
}

smaller() { echo "if ($1 < $2) $1 else $2" | bc -l; }

bench() {
    local label=$1 wav=$2 kbps=$3 mode=$4
    local ours=999999 theirs=999999 oursCpu=999999 theirsCpu=999999 wall cpu
    for _ in 1 2; do
        read -r wall cpu <<< "$(timed "$rovik" mp3 "$wav" -o "$data/ours.mp3" --bitrate "$kbps" --force)"
        ours=$(smaller "$wall" "$ours")
        oursCpu=$(smaller "$cpu" "$oursCpu")
        read -r wall cpu <<< "$(timed lame --quiet -t -q 0 --cbr -b "$kbps" -m "$mode" -o --noreplaygain "$wav" "$data/lame.mp3")"
        theirs=$(smaller "$wall" "$theirs")
        theirsCpu=$(smaller "$cpu" "$theirsCpu")
    done
    local same=differ
    cmp -s "$data/ours.mp3" "$data/lame.mp3" && same="same bytes"
    printf '%-34s rovik %6.2f s   lame %6.2f s   ratio %.3f   (%s)\n' "$label" "$ours" "$theirs" \
        "$(echo "$ours / $theirs" | bc -l)" "$same"
    printf '%-34s rovik %6.2f s   lame %6.2f s   ratio %.3f   (aim: 1.05)\n' "  cpu" "$oursCpu" \
        "$theirsCpu" "$(echo "$oursCpu / $theirsCpu" | bc -l)"
}

hour="$data/hour-8k-mono.wav"
[ -f "$hour" ] || sox -D -n -r 8000 -c 1 -e signed -b 16 -t wavpcm "$hour" \
    synth 3600 sine 200-3000 pinknoise remix - gain -12
ten="$data/10min-44k-stereo.wav"
[ -f "$ten" ] || sox -D -n -r 44100 -c 2 -e signed -b 16 -t wavpcm "$ten" \
    synth 600 sine 200-8000 pinknoise gain -12

bench "1 h, 8 kHz mono, 48 kbit/s" "$hour" 48 m
bench "10 min, 44.1 kHz stereo, 128 kbit/s" "$ten" 128 s
