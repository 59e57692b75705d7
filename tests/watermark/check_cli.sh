#!/bin/bash
# rovik check end to end (arguments: the rovik and rovik-wmembed programs).
# A spoiled recording's rows as text and as JSON; files that cannot be checked
# end with status 3 and the detector's message.
set -euo pipefail
# rovik's Russian texts, whatever the locale of the run (none need be installed).
unset LC_ALL LC_MESSAGES LANGUAGE
export LANG=ru_RU.UTF-8
rovik=$1
embed=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# 16-bit mono, 8000 Hz: W = 512, 16000 bytes per second; window 10's frame broken.
"$embed" "$work/rec.wav" --audio silence --bytes 20480 --flip 5631 --time 3446607900 > /dev/null
# A gap is a negative verdict: status 1 with the rows.
status=0
"$rovik" check "$work/rec.wav" > "$work/out.txt" || status=$?
[ $status -eq 1 ] || fail "a recording with a gap: status $status"
cat > "$work/expected.txt" <<'END'
00:00:00.000  00:00:00.320  00:00:00.320  21.03.2009 07:05:00, "ROVIK-15", 15001
00:00:00.320  00:00:00.383  00:00:00.063  Водяные знаки не найдены
00:00:00.383  00:00:01.280  00:00:00.897  21.03.2009 07:05:00, "ROVIK-15", 15001
END
diff -u "$work/expected.txt" "$work/out.txt" || fail "text rows"

TZ=UTC "$rovik" check --json "$work/rec.wav" > "$work/out.json" || true
file=$work/rec.wav
cat > "$work/expected.json" <<END
{"type":"check-row","file":"$file","kind":"fragment","begin":0,"end":5120,"text":"21.03.2009 07:05:00, \\"ROVIK-15\\", 15001","time":"2009-03-21T07:05:00+00:00","id":"ROVIK-15","number":15001}
{"type":"check-row","file":"$file","kind":"gap","begin":5120,"end":6128,"text":"Водяные знаки не найдены"}
{"type":"check-row","file":"$file","kind":"fragment","begin":6128,"end":20480,"text":"21.03.2009 07:05:00, \\"ROVIK-15\\", 15001","time":"2009-03-21T07:05:00+00:00","id":"ROVIK-15","number":15001}
{"type":"check","file":"$file","verdict":"damaged"}
END
diff -u "$work/expected.json" "$work/out.json" || fail "json rows"

# A file cut short (its data size claims 51200 bytes, it holds 15616): the
# fragment read before the end stays, the missing tail is its own row, and the
# verdict is negative; the file is only read.
"$embed" "$work/cut.wav" --audio silence --bytes 20480 --time 3446607900 > /dev/null
printf '\x00\xc8\x00\x00' | dd of="$work/cut.wav" bs=1 seek=76 conv=notrunc status=none
truncate -s $((80 + 15616)) "$work/cut.wav"
cp "$work/cut.wav" "$work/cut.orig"
status=0
"$rovik" check "$work/cut.wav" > "$work/out.txt" || status=$?
[ $status -eq 1 ] || fail "a file cut short: status $status"
cat > "$work/expected.txt" <<'END'
00:00:00.000  00:00:00.960  00:00:00.960  21.03.2009 07:05:00, "ROVIK-15", 15001
00:00:00.976  00:00:03.200  00:00:02.224  Файл обрезан: дальше звука нет
END
diff -u "$work/expected.txt" "$work/out.txt" || fail "rows of a file cut short"
cmp -s "$work/cut.wav" "$work/cut.orig" || fail "the file cut short was changed"

# Not a recording, too short, missing: the check cannot be done (status 3), the
# message on stderr.
printf 'not a wave file' > "$work/text.wav"
"$embed" "$work/short.wav" --bytes 500 > /dev/null
for f in text.wav short.wav; do
    status=0
    "$rovik" check "$work/$f" > /dev/null 2> "$work/err.txt" || status=$?
    [ $status -eq 3 ] || fail "$f: status $status"
    grep -qxF "rovik: check: $work/$f: Водяные знаки не найдены" "$work/err.txt" ||
        fail "$f: $(cat "$work/err.txt")"
done
status=0
"$rovik" check "$work/missing.wav" > /dev/null 2> "$work/err.txt" || status=$?
[ $status -eq 3 ] && grep -q 'missing.wav' "$work/err.txt" || fail "missing file: $status"
status=0
"$rovik" check > /dev/null 2>&1 || status=$?
[ $status -eq 2 ] || fail "no file: status $status"
echo "rovik check: ok"
