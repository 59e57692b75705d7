#!/bin/bash
# rovik key fingerprint and rovik verify over many files: the fingerprint other
# tools compute, one line per file and the batch's status, originals untouched.
#
#   evidence_test.sh ROVIK
set -uo pipefail
# rovik's Russian texts, whatever the locale of the run (none need be installed).
unset LC_ALL LC_MESSAGES LANGUAGE
export LANG=ru_RU.UTF-8
rovik=$(realpath "$1")
tmp=$(mktemp -d)
trap 'chmod -R u+rwx "$tmp"; rm -rf "$tmp"' EXIT
export XDG_DATA_HOME=$tmp/data
cd "$tmp" || exit 1
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }
# same WHAT A B: two outputs that must be equal.
same() { if [ "$2" = "$3" ]; then ok "$1"; else fail "$1: '$2' != '$3'"; fi; }

printf 'Пароль 1\n' >pw
"$rovik" key export-public pub.key >/dev/null || fail "export-public"
"$rovik" key export-private priv.key --password-file pw >/dev/null || fail "export-private"
XDG_DATA_HOME=$tmp/other "$rovik" key export-public other.key >/dev/null || fail "other pair"

# --- Fingerprints -------------------------------------------------------------
fingerprint() { "$rovik" key fingerprint "$@" 2>&1; }
public=$(fingerprint pub.key)
grouped='^([0-9A-F]{4} ){15}[0-9A-F]{4}$'
if [[ $public =~ $grouped ]]; then ok "16 groups of 4 hex digits"; else fail "grouping: $public"; fi
openssl_hex=$(openssl rsa -pubin -inform MSBLOB -in pub.key -pubout -outform DER 2>/dev/null |
    sha256sum | cut -d' ' -f1)
same "equal to openssl's SHA-256 of the DER SubjectPublicKeyInfo" \
    "$(echo "$public" | tr -d ' ' | tr 'A-F' 'a-f')" "$openssl_hex"
same "a private key file shows its public half's" "$(fingerprint priv.key --password-file pw)" "$public"
other=$(fingerprint other.key)
if [[ $other =~ $grouped && $other != "$public" ]]; then ok "another pair differs"; else
    fail "another pair: $other"; fi
printf 'пароль 1\n' >wrong
fingerprint priv.key --password-file wrong >out.txt
status=$?
same "a wrong password: status 3" "$status" 3
grep -qF "неправильный пароль" out.txt && ok "a wrong password is named" || fail "$(cat out.txt)"
head -c 300 /dev/urandom >noise.key
fingerprint noise.key >out.txt
same "no key at all: status 3" "$?" 3
grep -qxF "rovik: key fingerprint: Ошибка. Возможно, файл открытого ключа поврежден." out.txt && ok "no key: the key text" ||
    fail "$(cat out.txt)"

# --- Batch verification ---------------------------------------------------------
head -c 70000 /dev/urandom >good1.wav
head -c 5000 /dev/urandom >good2.wav
head -c 9000 /dev/urandom >changed.wav
head -c 9000 /dev/urandom >unsigned.wav
"$rovik" sign good1.wav good2.wav changed.wav >/dev/null || fail "sign"
printf x | dd of=changed.wav bs=1 seek=100 conv=notrunc 2>/dev/null
mkdir folder.wav
head -c 200 /dev/urandom >badsig.wav
head -c 20 /dev/urandom >badsig.wav.dsg
sha256sum -- *.wav.dsg good?.wav changed.wav unsigned.wav badsig.wav >before.txt

"$rovik" verify --key pub.key good1.wav changed.wav unsigned.wav folder.wav missing.wav \
    badsig.wav good2.wav >out.txt 2>err.txt
status=$?
same "one line per file" "$(sed 's/\(: [^.]*\)\..*/\1/' out.txt)" "$(printf '%s\n' \
    'good1.wav: Файл подлинный' 'changed.wav: Файл был изменен' 'unsigned.wav: Нет файла подписи' \
    'folder.wav: Файл не удалось прочитать' 'missing.wav: Файл не удалось прочитать' \
    'badsig.wav: Файл не удалось прочитать' 'good2.wav: Файл подлинный')"
grep -qF "badsig.wav: Файл не удалось прочитать. badsig.wav.dsg: Неправильный размер файла." out.txt &&
    ok "the reason names the signature file" || fail "$(cat out.txt)"

# status WANTED FILE...: the batch's exit status alone.
while read -r wanted files; do
    # shellcheck disable=SC2086
    "$rovik" verify --key pub.key $files >/dev/null 2>&1
    same "status of: $files" "$?" "$wanted"
done <<'TABLE'
0 good1.wav good2.wav
1 good1.wav changed.wav
3 good1.wav unsigned.wav
3 changed.wav missing.wav
3 good1.wav folder.wav
TABLE
"$rovik" verify --key other.key good1.wav good2.wav >out.txt
same "another signer's key: status 1" "$?" 1
same "another signer's key: changed" "$(grep -c 'изменен' out.txt)" 2

"$rovik" verify --key pub.key --json good1.wav changed.wav unsigned.wav missing.wav >out.txt
same "--json: status" "$?" 3
if python3 -c '
import json, sys
rows = [json.loads(line) for line in open("out.txt")]
want = [("good1.wav", "authentic"), ("changed.wav", "changed"), ("unsigned.wav", "unsigned"),
        ("missing.wav", "unreadable")]
assert [(r["file"], r["verdict"]) for r in rows] == want, rows
assert "reason" in rows[3] and "reason" not in rows[0], rows
'; then ok "--json: one object per file"; else fail "--json: $(cat out.txt)"; fi

"$rovik" verify --key pub.key --sig good1.wav.dsg good1.wav good2.wav >/dev/null 2>&1
same "--sig with several files is a usage error" "$?" 2
"$rovik" verify --key noise.key good1.wav good2.wav >out.txt 2>&1
same "an unusable key file stops the batch: status 3" "$?" 3

sha256sum -c --quiet before.txt && ok "originals and signatures unchanged" || fail "files changed"

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
