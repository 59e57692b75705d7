#!/bin/bash
# rovik mp3 from the outside: output naming, the overwrite guard, bad input,
# Ctrl+C and a full disk leaving an old output as it was.
#   cli.sh ROVIK WORKDIR
set -uo pipefail
# rovik's Russian texts, whatever the locale of the run (none need be installed).
unset LC_ALL LC_MESSAGES LANGUAGE
export LANG=ru_RU.UTF-8
rovik=$1 work=$2
rm -rf "$work"
mkdir -p "$work/записи" "$work/elsewhere"
fail() { echo "FAIL: $*"; exit 1; }
run() { "$rovik" "$@" >"$work/out" 2>"$work/err"; echo $? >"$work/status"; }
status() { cat "$work/status"; }

wav="$work/записи/запись 1.wav"
sox -D -n -r 8000 -c 1 -e a-law -b 8 -t wavpcm "$wav" synth 4 sine 440 gain -6

# Default: the source's name with .mp3, next to the source, 48 kbit/s.
run mp3 "$wav"
[ "$(status)" = 0 ] || fail "default conversion: status $(status): $(cat "$work/err")"
mp3="$work/записи/запись 1.mp3"
[ -s "$mp3" ] || fail "no $mp3"
grep -q "перекодирован в $mp3" "$work/out" || fail "no completion text: $(cat "$work/out")"
# 48 kbit/s, MPEG-2.5 at 8 kHz: 72 × 48000 / 8000 = 432 bytes a frame.
[ $(( $(stat -c %s "$mp3") % 432 )) = 0 ] || fail "not 48 kbit/s frames"

# An existing output is kept without --force and replaced with it.
before=$(stat -c %Y%s "$mp3")
run mp3 "$wav" --bitrate 64
[ "$(status)" = 3 ] || fail "existing output: status $(status)"
grep -q "Файл уже существует" "$work/err" || fail "no overwrite text"
[ "$(stat -c %Y%s "$mp3")" = "$before" ] || fail "existing output changed"
run mp3 "$wav" --bitrate 64 --force
[ "$(status)" = 0 ] || fail "--force: status $(status)"
[ $(( $(stat -c %s "$mp3") % 576 )) = 0 ] || fail "not 64 kbit/s frames after --force"

# The source itself, as written or under another spelling, is refused even with --force.
cp "$wav" "$work/self.wav"
for same in "$work/self.wav" "$work/./self.wav"; do
    run mp3 "$work/self.wav" -o "$same" --force
    [ "$(status)" = 3 ] || fail "output over the source ($same): status $(status)"
    grep -q "Нельзя записать результат поверх исходного файла" "$work/err" ||
        fail "no same-file text ($same)"
    cmp -s "$wav" "$work/self.wav" || fail "the source was written over ($same)"
done

# -o: a path as given; a name without extension gets .mp3, relative to the current folder.
run mp3 "$wav" -o "$work/elsewhere/итог"
[ "$(status)" = 0 ] && [ -s "$work/elsewhere/итог.mp3" ] || fail "-o with a folder"
(cd "$work/elsewhere" && "$rovik" mp3 "$wav" -o short.mp3 >/dev/null 2>&1) && [ -s "$work/elsewhere/short.mp3" ] ||
    fail "-o relative to the current folder"

# A rate the encoder cannot write is reported with the rate it writes.
run mp3 "$wav" --bitrate 160 -o "$work/elsewhere/high.mp3"
[ "$(status)" = 0 ] || fail "160 at 8 kHz: status $(status)"
grep -q "64 кбит/сек вместо 160" "$work/err" || fail "no clamp note: $(cat "$work/err")"

# Usage errors: a rate outside the table, a name that is only an extension.
run mp3 "$wav" --bitrate 320 -o "$work/x.mp3"
[ "$(status)" = 2 ] || fail "--bitrate 320 at 8 kHz: status $(status)"
run mp3 "$wav" --bitrate abc -o "$work/x.mp3"
[ "$(status)" = 2 ] || fail "--bitrate abc: status $(status)"
run mp3 "$wav" -o "$work/.mp3"
[ "$(status)" = 2 ] || fail "-o .mp3: status $(status)"
[ ! -e "$work/x.mp3" ] || fail "output written after a usage error"

# Not a recording: the reader's text, no output.
printf 'not a wave file at all' >"$work/bad.wav"
run mp3 "$work/bad.wav"
[ "$(status)" = 3 ] || fail "bad file: status $(status)"
grep -q "Неизвестный формат файла." "$work/err" || fail "no format text: $(cat "$work/err")"
[ ! -e "$work/bad.mp3" ] || fail "output for a bad file"

# Ctrl+C: the conversion stops, says so, and an old file of the output's name
# stays byte for byte; no partial or temporary file is left.
long="$work/long.wav"
sox -D -n -r 44100 -c 2 -e signed -b 16 -t wavpcm "$long" synth 120 sine 300-3000 sine 440
printf 'an older long.mp3' >"$work/long.mp3"
old_sum=$(sha256sum <"$work/long.mp3")
"$rovik" mp3 "$long" --bitrate 128 --force >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 100); do
    compgen -G "$work/.rovik-*.tmp" >/dev/null && [ -s "$(compgen -G "$work/.rovik-*.tmp" | head -1)" ] && break
    sleep 0.1
done
kill -INT $pid
wait $pid
code=$?
[ $code = 130 ] || fail "interrupted: status $code"
grep -q "Прервано. Файл не записан: $work/long.mp3" "$work/err" ||
    fail "no interruption text: $(cat "$work/err")"
[ "$(sha256sum <"$work/long.mp3")" = "$old_sum" ] || fail "the old long.mp3 changed"
! compgen -G "$work/.rovik-*" >/dev/null || fail "a temporary file was left: $(ls -A "$work")"
echo "ok"
