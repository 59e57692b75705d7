#!/bin/bash
# The Windows build (lame_enc.dll under Wine) and rovik (libmp3lame) must write
# the same MP3 bytes for the same recording and bit rate.
#   same-bytes.sh MP3ENCODE_EXE ROVIK WORKDIR   (ROVIK_WINE_STATE names the Wine environment)
set -euo pipefail
# rovik's Russian texts, whatever the locale of the run (none need be installed).
unset LC_ALL LC_MESSAGES LANGUAGE
export LANG=ru_RU.UTF-8
encode=$1 rovik=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
# shellcheck disable=SC1091
source "${ROVIK_WINE_STATE:?}/env"

# sample format, sample rate, channels, bit rate: every stored format, mono and
# stereo, and rates the encoder clamps or resamples.
cases=(
    "-e a-law -b 8 8000 1 48"
    "-e u-law -b 8 8000 2 64"
    "-e signed -b 16 8000 1 160"
    "-e signed -b 24 16000 2 144"
    "-e unsigned -b 8 11025 2 32"
    "-e signed -b 32 44100 2 128"
    "-e signed -b 16 48000 1 320"
    "-e signed -b 16 96000 2 64"
)
status=0
for c in "${cases[@]}"; do
    read -r e enc b bits rate channels kbps <<<"$c"
    name="$enc-$bits-$rate-$channels-$kbps"
    wav="$work/$name.wav"
    sox -D -n -r "$rate" -c "$channels" $e "$enc" $b "$bits" -t wavpcm "$wav" \
        synth 3 sine 300-3000 sine 440 remix - gain -6 channels "$channels"
    "$rovik" mp3 "$wav" -o "$work/$name.native.mp3" --bitrate "$kbps" --force >"$work/$name.rovik.log" 2>&1
    wine "$encode" "$wav" "$work/$name.win.mp3" "$kbps" >"$work/$name.wine.log" 2>&1 || {
        echo "FAIL $name: the Windows build did not convert"; cat "$work/$name.wine.log"; status=1; continue; }
    if cmp -s "$work/$name.native.mp3" "$work/$name.win.mp3"; then
        echo "same  $name ($(stat -c %s "$work/$name.win.mp3") bytes)"
    else
        echo "FAIL $name: the MP3 files differ"
        status=1
    fi
done
exit $status
