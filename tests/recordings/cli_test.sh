#!/bin/bash
# rovik info, unroll and repair on files from rovik-recfixture.
#   cli_test.sh ROVIK RECFIXTURE
set -u
# rovik's Russian texts, whatever the locale of the run (none need be installed).
unset LC_ALL LC_MESSAGES LANGUAGE
export LANG=ru_RU.UTF-8
rovik=$1
fixture=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# A key container of our own for --sign.
export XDG_DATA_HOME=$work/data HOME=$work
# Dates in JSON carry the zone's offset.
export TZ=UTC
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_status() { # STATUS COMMAND...
    local want=$1; shift
    "$@" > out.txt 2> err.txt
    local got=$?
    [ "$got" = "$want" ] || fail "$* gave status $got, not $want: $(cat out.txt err.txt)"
}
contains() { # FILE TEXT
    grep -qF -- "$2" "$1" || fail "$1 lacks $2: $(cat "$1")"
}

"$fixture" rec.wav --channels 2 --params 5 --sources 1,8 --serial 4711 --start "2023-12-31 23:59:58"
"$fixture" ring.rng --ring-start 8080 --seconds 2 --pattern counter
"$fixture" ring18.rng --ring-start 1082 --fmt18 --channels 2 --frames 1000
"$fixture" unf.wav --unfinished --bits 8 --frames 10000 --no-metadata

# info: the columns, and JSON with the fields scripts rely on.
expect_status 0 "$rovik" info rec.wav
contains out.txt "Формат: ИКМ 16 бит, 8 кГц, стерео"
contains out.txt "Источник: Левый: Внутренний микрофон; Правый: Линейный вход 1"
contains out.txt "Параметры: Акустопуск, Таймер"
contains out.txt "Серийный номер: 4711"
expect_status 0 "$rovik" info --json rec.wav ring.rng unf.wav
[ "$(wc -l < out.txt)" = 3 ] || fail "one JSON line per file: $(cat out.txt)"
contains out.txt '"type":"recording","file":"rec.wav","size":32080,"created":"'
contains out.txt '"format":{"tag":1,'
contains out.txt '"channels":2,"rate":8000,"bits":16'
contains out.txt '"duration":1,"flags":["FormatValid","DurationKnown","MetadataPresent"],"start":"2023-12-31T23:59:58+00:00","serial":4711,"parameters":["Акустопуск","Таймер"]'
contains out.txt '"sources":{"left":{"bits":1,"text":"Внутренний микрофон"},"right":{"bits":8,"text":"Линейный вход 1"}}'
contains out.txt '"flags":["FormatValid","DurationKnown","MetadataPresent","Unrollable"]'
contains out.txt '"ringStart":8080'
contains out.txt '"file":"unf.wav","size":10044'
contains out.txt '"duration":0,"flags":["FormatValid","DurationKnown","Unfinished"]'
mkdir sub && cp rec.wav sub/
expect_status 0 "$rovik" info "$work/sub/rec.wav"
contains out.txt "Серийный номер: 4711"
expect_status 3 "$rovik" info rec.wav missing.wav
contains out.txt "Имя: rec.wav"
contains err.txt "missing.wav"

# unroll: the output in time order, the same size for whole frames.
expect_status 0 "$rovik" unroll ring.rng out.wav
[ "$(stat -c %s out.wav)" = "$(stat -c %s ring.rng)" ] || fail "unrolled size"
"$fixture" ordered.wav --seconds 2 --pattern counter
cmp -s <(tail -c +81 out.wav) <(tail -c +81 ordered.wav) || fail "unrolled audio not in time order"
expect_status 0 "$rovik" info --json out.wav
contains out.txt '"flags":["FormatValid","DurationKnown","MetadataPresent"]'
expect_status 0 "$rovik" unroll ring18.rng out18.wav --sign
contains out.txt "out18.wav.dsg"
expect_status 0 "$rovik" key export-public pub.key
expect_status 0 "$rovik" verify out18.wav --key pub.key
printf 'x' | dd of=out18.wav bs=1 seek=100 conv=notrunc status=none
expect_status 1 "$rovik" verify out18.wav --key pub.key
# What the file manager would not offer, and broken rings, leave nothing behind.
expect_status 3 "$rovik" unroll rec.wav nothing.wav
contains err.txt "не является кольцевой записью"
head -c 60 ring.rng > short.rng
expect_status 3 "$rovik" unroll short.rng nothing.wav
[ ! -e nothing.wav ] || fail "output of a failed unroll"
cp ring.rng same.rng
expect_status 3 "$rovik" unroll same.rng same.rng
cmp -s same.rng ring.rng || fail "unroll wrote its source"
expect_status 2 "$rovik" unroll ring.rng

# unroll never loses an older OUT or OUT.dsg: without --force they are refused,
# a run that fails (here: the file-size limit, as on a full disk) leaves them
# byte for byte and no temporary behind, and a link at an output is not followed.
sums() { sha256sum "$@" 2>&1; }
mkdir keep && cd keep
"$fixture" big.rng --ring-start 8080 --seconds 30 --pattern counter
printf 'older recording' > old.wav
printf 'older signature' > old.wav.dsg
before=$(sums big.rng old.wav old.wav.dsg)
expect_status 3 "$rovik" unroll big.rng old.wav --sign
contains err.txt "old.wav"
contains err.txt "--force"
printf 'older signature' > only.wav.dsg
expect_status 3 "$rovik" unroll big.rng only.wav --sign
contains err.txt "only.wav.dsg"
[ ! -e only.wav ] || fail "unroll wrote OUT although OUT.dsg was refused"
rm only.wav.dsg
( ulimit -f 64; "$rovik" unroll big.rng old.wav --sign --force > ../out.txt 2> ../err.txt )
[ $? = 3 ] || fail "unroll on a full disk: $(cat ../out.txt ../err.txt)"
contains ../err.txt "old.wav"
[ "$(sums big.rng old.wav old.wav.dsg)" = "$before" ] || fail "a failed unroll changed its files"
[ -z "$(ls -A | grep -v -x -e big.rng -e old.wav -e old.wav.dsg -e out.txt -e err.txt)" ] ||
    fail "a failed unroll left files: $(ls -A)"
printf 'victim' > victim.txt
ln -s victim.txt link.wav
ln -s victim.txt plain.wav.dsg
expect_status 3 "$rovik" unroll big.rng link.wav --force
expect_status 3 "$rovik" unroll big.rng plain.wav --sign --force
[ "$(cat victim.txt)" = victim ] || fail "unroll wrote through a link"
[ -L link.wav ] && [ -L plain.wav.dsg ] || fail "a link was replaced"
[ ! -e plain.wav ] || fail "unroll wrote OUT although OUT.dsg was refused"
expect_status 0 "$rovik" unroll big.rng old.wav --sign --force
[ "$(sums big.rng)" = "$(echo "$before" | head -1)" ] || fail "unroll changed its source"
[ "$(stat -c %s old.wav)" = "$(stat -c %s big.rng)" ] || fail "--force did not replace OUT"
# A name so long that OUT.dsg would be cut is refused before anything is written.
long=$(printf 'a%.0s' $(seq 200))
mkdir "$long"
expect_status 3 "$rovik" unroll big.rng "$long/$(printf 'b%.0s' $(seq 60)).wav" --sign
contains err.txt "имя файла подписи было бы обрезано"
[ -z "$(ls -A "$long")" ] || fail "output for a name too long to sign: $(ls -A "$long")"
fits="$long/$(printf 'b%.0s' $(seq 49)).wav"
[ ${#fits} = 254 ] || fail "test name of ${#fits} characters"
expect_status 0 "$rovik" unroll big.rng "$fits" --sign
expect_status 0 "$rovik" key export-public keep.key
expect_status 0 "$rovik" verify "$fits" --key keep.key
cd ..

# repair: only the two sizes change.
cp unf.wav unf-before.wav
expect_status 0 "$rovik" repair unf.wav rec.wav
contains out.txt "unf.wav: исправлено, длительность 0:00:01"
contains out.txt "rec.wav: не требует исправления"
[ "$(cmp -l unf.wav unf-before.wav | wc -l)" -le 8 ] || fail "repair changed more than the sizes"
expect_status 0 "$rovik" info --json unf.wav
contains out.txt '"duration":1,"flags":["FormatValid","DurationKnown"]'
expect_status 3 "$rovik" repair missing.wav

[ "$failures" = 0 ] && echo "all passed"
exit $((failures > 0))
