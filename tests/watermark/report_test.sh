#!/bin/bash
# rovik report end to end: a signed, watermarked recording with a cut gives a page
# whose hashes, verdict, fingerprint and fragment rows agree with sha1sum,
# sha256sum, rovik key fingerprint and rovik check; a file that is no WAV still
# gets its file facts and signature; the recording itself is never overwritten.
#
#   report_test.sh ROVIK ROVIK-WMEMBED
set -uo pipefail
# rovik's Russian texts, whatever the locale of the run (none need be installed).
unset LC_ALL LC_MESSAGES LANGUAGE
export LANG=ru_RU.UTF-8
rovik=$(realpath "$1")
wmembed=$(realpath "$2")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_DATA_HOME=$tmp/data
cd "$tmp" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }
has() { # WHAT TEXT FILE
    if grep -qF -- "$2" "$3"; then ok "$1"; else fail "$1: no '$2'"; fi
}

"$wmembed" rec.wav --seconds 20 --cut 60000:9000 >/dev/null || fail "fixture"
"$rovik" sign rec.wav >/dev/null || fail "sign"
"$rovik" key export-public pub.key >/dev/null || fail "export"
sha256sum rec.wav rec.wav.dsg >before.txt

"$rovik" report rec.wav --key pub.key -o page.html >/dev/null
[ $? -eq 0 ] && ok "report written" || fail "report status"
has "SHA-1 as sha1sum" "$(sha1sum rec.wav | cut -d' ' -f1)" page.html
has "SHA-256 as sha256sum" "$(sha256sum rec.wav | cut -d' ' -f1)" page.html
has "the verdict" "Файл подлинный." page.html
has "the key's fingerprint" "$("$rovik" key fingerprint pub.key)" page.html
has "the gap is named" "Найдены пропуски" page.html
has "the recording's serial number" "15001" page.html
# The table's rows, cell by cell, against rovik check's lines.
"$rovik" check rec.wav >check.txt
python3 - page.html check.txt <<'PY' && ok "fragment rows equal rovik check's" || fail "fragment rows"
import html, re, sys
page = open(sys.argv[1], encoding="utf-8").read()
table = page[page.index('class="rows"'):]
rows = re.findall(r"<tr[^>]*><td>(.*?)</td><td>(.*?)</td><td>(.*?)</td><td>(.*?)</td></tr>", table)
got = ["  ".join(html.unescape(c) for c in row) for row in rows]
want = open(sys.argv[2], encoding="utf-8").read().splitlines()
assert got == want and len(want) == 3, (got, want)
PY
grep -qiE "<script|src=|href=" page.html && fail "scripts or outside links" || ok "self-contained"

# A changed copy, a missing signature, no key at all.
cp rec.wav changed.wav && cp rec.wav.dsg changed.wav.dsg && printf x >>changed.wav
"$rovik" report changed.wav --key pub.key >/dev/null && has "changed" "Файл был изменен." changed.wav.html
cp rec.wav copy.wav
"$rovik" report copy.wav --key pub.key >/dev/null && has "unsigned" "Нет файла подписи." copy.wav.html
"$rovik" report copy.wav --force >/dev/null && has "no key" "открытый ключ не указан" copy.wav.html

# A file cut short: its data size claims more than it holds; the missing tail
# is damage, not intact audio.
"$wmembed" cut.wav --audio silence --bytes 20480 >/dev/null
printf '\x00\xc8\x00\x00' | dd of=cut.wav bs=1 seek=76 conv=notrunc status=none
truncate -s $((80 + 15616)) cut.wav
"$rovik" report cut.wav --force >/dev/null
has "cut short: a gap" "Найдены пропуски" cut.wav.html
has "cut short: the tail's row" "Файл обрезан: дальше звука нет" cut.wav.html

# Not a WAV: file facts and signature, and why the rest is missing.
head -c 5000 /dev/urandom >notes.mp3
"$rovik" sign notes.mp3 >/dev/null
"$rovik" report notes.mp3 --key pub.key >/dev/null
[ $? -eq 0 ] && ok "a report for a file that is no WAV" || fail "no-WAV status"
has "no WAV: hashes" "$(sha256sum notes.mp3 | cut -d' ' -f1)" notes.mp3.html
has "no WAV: verdict" "Файл подлинный." notes.mp3.html
has "no WAV: the reason" "Файл не является записью WAV" notes.mp3.html
has "no WAV: no watermark check" "Проверка по водяным знакам невозможна" notes.mp3.html

# Outputs: never over the recording, never over an existing file without --force.
"$rovik" report rec.wav -o rec.wav >/dev/null 2>&1
[ $? -eq 3 ] && ok "the recording as output: status 3" || fail "recording as output"
"$rovik" report rec.wav -o ./rec.wav --force >/dev/null 2>&1
[ $? -eq 3 ] && ok "another spelling of it with --force: status 3" || fail "recording as output"
cp page.html page.keep
"$rovik" report rec.wav -o page.html >/dev/null 2>&1
[ $? -eq 3 ] && cmp -s page.html page.keep && ok "an existing report is kept" || fail "overwrote"
ls ./*.tmp* >/dev/null 2>&1 && fail "temporaries left" || ok "no temporaries left"
sha256sum -c --quiet before.txt && ok "recording and signature unchanged" || fail "changed"

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
