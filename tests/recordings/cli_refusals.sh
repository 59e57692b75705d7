#!/bin/bash
# rovik on files that are not what they seem: unreadable, pipes and devices,
# names that are not UTF-8, recordings whose header claims more than the file
# holds, ring recordings for mp3. Every command answers with the system's text
# or a clear refusal and the status of the contract, and no original changes.
#   cli_refusals.sh ROVIK RECFIXTURE
set -u
# rovik's Russian texts, whatever the locale of the run (none need be installed).
unset LC_ALL LC_MESSAGES LANGUAGE
export LANG=ru_RU.UTF-8
rovik=$(realpath "$1")
fixture=$(realpath "$2")
work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export XDG_DATA_HOME=$work/data HOME=$work
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# expect STATUS TEXT COMMAND...: the status, TEXT somewhere in stdout or stderr, no hang.
expect() {
    local want=$1 text=$2
    shift 2
    timeout 20 "$@" >out.txt 2>err.txt </dev/null
    local got=$?
    [ "$got" = "$want" ] || fail "$* gave status $got, not $want: $(cat out.txt err.txt)"
    [ -z "$text" ] || grep -qF -- "$text" out.txt err.txt || fail "$*: no '$text' in $(cat out.txt err.txt)"
}

"$fixture" rec.wav --seconds 2 >/dev/null
"$fixture" ring.rng --ring-start 8080 --seconds 2 >/dev/null
"$rovik" sign rec.wav >/dev/null 2>&1 || fail "sign rec.wav"
"$rovik" key export-public pub.key >/dev/null 2>&1 || fail "export-public"
sha() { sha256sum "$@"; }
sha rec.wav ring.rng rec.wav.dsg >before.sha

# A pipe and a device as the recording: refused at once by every reading command.
mkfifo pipe.wav
for cmd in "info pipe.wav" "repair pipe.wav" "unroll pipe.wav out.wav" "check pipe.wav" \
    "mp3 pipe.wav -o p.mp3" "sign pipe.wav" "verify pipe.wav --key pub.key --sig rec.wav.dsg"; do
    # shellcheck disable=SC2086
    expect 3 "Это не обычный файл" "$rovik" $cmd
done
expect 3 "Это не обычный файл" "$rovik" info /dev/zero
expect 3 "Это не обычный файл" "$rovik" check /dev/zero
[ -p pipe.wav ] || fail "the pipe was replaced"
[ ! -e out.wav ] && [ ! -e p.mp3 ] && [ ! -e pipe.wav.dsg ] || fail "output beside a refused pipe"

# A file its reader may not read: the system's text and status 3, never "fine".
if command -v setpriv >/dev/null; then
    as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    mkdir -p shared && cp rec.wav shared/locked.wav && cp ring.rng shared/locked.rng
    chmod 000 shared/locked.wav shared/locked.rng && chmod 777 shared
    for cmd in "info shared/locked.wav" "repair shared/locked.wav" \
        "unroll shared/locked.rng shared/out.wav" "check shared/locked.wav" \
        "mp3 shared/locked.wav -o shared/l.mp3"; do
        # The system's text in the run's language (Russian here).
        # shellcheck disable=SC2086
        expect 3 "Отказано в доступе" "${as_nobody[@]}" "$rovik" $cmd
    done
    [ ! -e shared/out.wav ] && [ ! -e shared/l.mp3 ] || fail "output of an unreadable source"
else
    echo "skipped: no setpriv to read as another user"
fi

# A name that is not UTF-8 opens under its own bytes.
odd=$(printf 'caf\xe9.wav')
cp rec.wav "$odd"
expect 0 "Формат: ИКМ 16 бит" "$rovik" info "$odd"
expect 0 "" "$rovik" sign "$odd"
[ -s "$odd.dsg" ] || fail "no signature beside the Latin-1 name"
expect 0 "Файл подлинный." "$rovik" verify "$odd" --key pub.key
expect 1 "" "$rovik" check "$odd"
cmp -s rec.wav "$odd" || fail "the Latin-1 file changed"

# Headers that claim more than the file holds: what is there, and which kind.
"$fixture" big.wav --seconds 4 --no-metadata >/dev/null
head -c 16044 big.wav >cut.wav                            # 1 s of the 4 the header claims
cp cut.wav cut-before.wav
expect 0 "Длительность: 0:00:01" "$rovik" info cut.wav
grep -q "Состояние: файл обрезан" out.txt || fail "truncation not said: $(cat out.txt)"
expect 0 '"flags":["FormatValid","DurationKnown","Truncated"]' "$rovik" info --json cut.wav
expect 0 "не требует исправления" "$rovik" repair cut.wav
cmp -s cut.wav cut-before.wav || fail "repair touched a truncated file"
cp cut.wav open.wav                                       # never closed: sizes all ones
printf '\xff\xff\xff\xff' | dd of=open.wav bs=1 seek=4 conv=notrunc status=none
printf '\xff\xff\xff\xff' | dd of=open.wav bs=1 seek=40 conv=notrunc status=none
expect 0 "Длительность: 0:00:01" "$rovik" info open.wav
grep -q "Состояние: запись не завершена" out.txt || fail "unfinished not said: $(cat out.txt)"
expect 0 "исправлено, длительность 0:00:01" "$rovik" repair open.wav
# Only the two sizes changed, to what the file holds: 16044 - 8 and 16044 - 44.
[ "$(od -An -tu4 -j4 -N4 open.wav | tr -d ' ')" = 16036 ] || fail "RIFF size after repair"
[ "$(od -An -tu4 -j40 -N4 open.wav | tr -d ' ')" = 16000 ] || fail "data size after repair"
[ "$(cmp -l open.wav cut.wav | awk '$1 < 5 || ($1 > 8 && $1 < 41) || $1 > 44' | wc -l)" = 0 ] ||
    fail "repair changed more than the sizes"

# mp3: a ring recording is refused with the way out; so is another format's name.
expect 3 "rovik unroll" "$rovik" mp3 ring.rng -o ring.mp3
[ ! -e ring.mp3 ] || fail "mp3 of a ring recording"
for name in out.wav OUT.WAV out.dsg out.flac; do
    expect 2 "" "$rovik" mp3 rec.wav -o "$name"
    [ ! -e "$name" ] || fail "mp3 data in $name"
done

# Statuses: a changed file and a wrong key are one verdict (1); a missing
# signature and a malformed key are errors (3); stdout keeps only data.
"$fixture" other.wav --seconds 1 >/dev/null
XDG_DATA_HOME=$work/data2 "$rovik" key export-public other.key >/dev/null 2>&1
expect 1 "Файл был изменен." "$rovik" verify rec.wav --key other.key
expect 3 "" "$rovik" verify other.wav --key pub.key
head -c 100 pub.key >bad.key
expect 3 "" "$rovik" verify rec.wav --key bad.key
"$rovik" key export-public - >stdout.key 2>err.txt || fail "export-public -: status $?"
cmp -s stdout.key pub.key || fail "export-public - wrote other bytes to stdout"
[ -s err.txt ] || fail "export-public -: no message on stderr"

sha -c --quiet before.sha || fail "an original changed"
[ "$failures" = 0 ] && echo "all passed"
exit $((failures > 0))
