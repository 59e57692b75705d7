#!/bin/bash
# rovik over several files with one bad among them (check, mp3, unroll --to,
# info, verify): the others are still done, the bad one is named on stderr,
# and the run ends with the worst status; "-" streams: mp3 -o - and
# key export-public - carry exactly the file's bytes, a failed run sends
# nothing, and -q keeps only errors.
#   cli_batch.sh ROVIK RECFIXTURE WMEMBED
set -u
# rovik's Russian texts, whatever the locale of the run (none need be installed).
unset LC_ALL LC_MESSAGES LANGUAGE
export LANG=ru_RU.UTF-8
rovik=$(realpath "$1")
fixture=$(realpath "$2")
embed=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export XDG_DATA_HOME=$work/data HOME=$work
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# expect STATUS COMMAND...: the status; stdout in out.txt, stderr in err.txt.
expect() {
    local want=$1
    shift
    timeout 60 "$@" >out.txt 2>err.txt </dev/null
    local got=$?
    [ "$got" = "$want" ] || fail "$* gave status $got, not $want: $(cat out.txt err.txt)"
}
has() { grep -qF -- "$2" "$1" || fail "$1 lacks '$2': $(cat "$1")"; }

"$fixture" a.wav --seconds 1 >/dev/null
"$fixture" b.wav --seconds 1 --channels 2 >/dev/null
"$fixture" r1.rng --ring-start 8080 --seconds 2 --pattern counter >/dev/null
"$fixture" r2.rng --ring-start 4000 --seconds 2 --pattern counter >/dev/null
printf 'not a recording' >bad.wav
"$embed" good.wav --audio silence --bytes 20480 --time 3446607900 >/dev/null
"$embed" gap.wav --audio silence --bytes 20480 --flip 5631 --time 3446607900 >/dev/null
sha256sum a.wav b.wav r1.rng r2.rng bad.wav good.wav gap.wav >before.sha

# check: each file's rows under its name; the worst verdict or failure wins.
expect 1 "$rovik" check good.wav gap.wav
has out.txt "good.wav:"
has out.txt "gap.wav:"
has out.txt "Водяные знаки не найдены"
expect 3 "$rovik" check good.wav missing.wav gap.wav
has out.txt "gap.wav:"
has err.txt "missing.wav"
expect 0 "$rovik" check good.wav good.wav
expect 1 "$rovik" check -q good.wav gap.wav
[ -s out.txt ] && fail "check -q printed rows: $(cat out.txt)"
expect 3 "$rovik" check -q missing.wav
has err.txt "missing.wav"

# mp3: one bad file among good ones; each good one gets its MP3 beside it.
expect 3 "$rovik" mp3 a.wav bad.wav b.wav
[ -s a.mp3 ] && [ -s b.mp3 ] || fail "mp3 stopped at the bad file: $(ls)"
[ ! -e bad.mp3 ] || fail "an MP3 of the bad file"
has err.txt "bad.wav"
expect 0 "$rovik" mp3 -q --force a.wav b.wav
[ -s out.txt ] && fail "mp3 -q said: $(cat out.txt)"

# mp3 -o -: the very bytes of the file output, nothing else on stdout; a
# failure sends nothing and leaves no temporary behind.
expect 0 "$rovik" mp3 a.wav -o -
cmp -s out.txt a.mp3 || fail "mp3 -o - differs from the MP3 file"
cp out.txt piped.mp3
expect 3 "$rovik" mp3 bad.wav -o -
[ -s out.txt ] && fail "a failed mp3 -o - wrote to stdout"
TMPDIR=$work/tmp && mkdir -p "$TMPDIR" && export TMPDIR
expect 0 "$rovik" mp3 b.wav -o -
[ -z "$(ls -A "$TMPDIR")" ] || fail "mp3 -o - left $(ls -A "$TMPDIR")"
unset TMPDIR

# unroll --to DIR: every ring into DIR under its name, past one that is not a ring.
mkdir unrolled
expect 3 "$rovik" unroll r1.rng a.wav r2.rng --to unrolled
[ -s unrolled/r1.wav ] && [ -s unrolled/r2.wav ] || fail "unroll --to: $(ls unrolled)"
[ ! -e unrolled/a.wav ] || fail "unroll --to wrote a non-ring"
has err.txt "a.wav"
has err.txt "Файл не является кольцевой записью."
"$rovik" unroll r1.rng single.wav >/dev/null 2>&1 || fail "unroll r1.rng single.wav"
cmp -s single.wav unrolled/r1.wav || fail "unroll --to differs from unroll RING OUT"
expect 3 "$rovik" unroll r1.rng r2.rng --to unrolled
has err.txt "Файл уже существует."
expect 0 "$rovik" unroll r1.rng r2.rng --to unrolled --force --sign
[ -s unrolled/r1.wav.dsg ] && [ -s unrolled/r2.wav.dsg ] || fail "unroll --to --sign"
# Two rings of one name: the second does not replace the first's result.
mkdir other && cp r2.rng other/r1.rng
expect 3 "$rovik" unroll r1.rng other/r1.rng --to unrolled --force
has err.txt "В этот файл уже развёрнуто другое кольцо."
cmp -s unrolled/r1.wav single.wav || fail "the second ring of one name replaced the first"

# info: the good files shown, the missing one named on stderr.
expect 3 "$rovik" info a.wav missing.wav b.wav
has out.txt "Имя: a.wav"
has out.txt "Имя: b.wav"
has err.txt "missing.wav"

# verify with -q: the verdicts left to the status, a file that cannot be
# checked still said on stderr.
"$rovik" sign a.wav b.wav >/dev/null 2>&1 || fail "sign"
expect 0 "$rovik" key export-public - -q
cp out.txt pub.key
[ -s err.txt ] && fail "export-public - -q said: $(cat err.txt)"
expect 0 "$rovik" key export-public - 
cmp -s out.txt pub.key || fail "export-public - differs between runs"
expect 0 "$rovik" verify -q --key pub.key a.wav b.wav
[ -s out.txt ] || [ -s err.txt ] && fail "verify -q printed: $(cat out.txt err.txt)"
expect 3 "$rovik" verify -q --key pub.key a.wav r1.rng
[ -s out.txt ] && fail "verify -q printed a verdict: $(cat out.txt)"
has err.txt "r1.rng: Нет файла подписи."

sha256sum -c --quiet before.sha || fail "an original changed"
[ "$failures" = 0 ] && echo "all batch and stream cases passed"
exit $((failures > 0))
