#!/bin/bash
# MP3 conversion speed: rovik mp3 against the lame command line with the same
# settings (CBR, quality 0, mono or plain stereo, no Info tag, not marked
# original, no ReplayGain analysis) on the same input, which also makes both
# write the same bytes. Prints each time and the ratio rovik / lame (best of two).
set -euo pipefail
build=$1
rovik="$build/cli/rovik"
data=${BENCH_TMP:?}/mp3
mkdir -p "$data"

now() { date +%s.%N; }

# seconds taken by a command, its output thrown away
timed() {
    local start end
    start=$(now)
    "$@" >/dev/null 2>&1
    end=$(now)
    echo "$end - $start" | bc -l
}

bench() {
    local label=$1 wav=$2 kbps=$3 mode=$4
    local ours=999999 theirs=999999 t
    for _ in 1 2; do
        t=$(timed "$rovik" mp3 "$wav" -o "$data/ours.mp3" --bitrate "$kbps" --force)
        ours=$(echo "if ($t < $ours) $t else $ours" | bc -l)
        t=$(timed lame --quiet -t -q 0 --cbr -b "$kbps" -m "$mode" -o --noreplaygain "$wav" "$data/lame.mp3")
        theirs=$(echo "if ($t < $theirs) $t else $theirs" | bc -l)
    done
    local same=differ
    cmp -s "$data/ours.mp3" "$data/lame.mp3" && same="same bytes"
    printf '%-34s rovik %6.2f s   lame %6.2f s   ratio %.3f   (%s)\n' "$label" "$ours" "$theirs" \
        "$(echo "$ours / $theirs" | bc -l)" "$same"
}

hour="$data/hour-8k-mono.wav"
[ -f "$hour" ] || sox -D -n -r 8000 -c 1 -e signed -b 16 -t wavpcm "$hour" \
    synth 3600 sine 200-3000 pinknoise remix - gain -12
ten="$data/10min-44k-stereo.wav"
[ -f "$ten" ] || sox -D -n -r 44100 -c 2 -e signed -b 16 -t wavpcm "$ten" \
    synth 600 sine 200-8000 pinknoise gain -12

bench "1 h, 8 kHz mono, 48 kbit/s" "$hour" 48 m
bench "10 min, 44.1 kHz stereo, 128 kbit/s" "$ten" 128 s
