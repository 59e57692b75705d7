#!/bin/bash
# Signature and key files cross between the Windows build (crypto_tool under Wine)
# and rovik, both ways, and the openssl command line reads the public key files.
#
#   interop.sh CRYPTO_TOOL_EXE ROVIK
#
# Needs ROVIK_WINE_STATE (tools/wineenv.sh). Neither side touches the user's keys:
# rovik gets its own XDG_DATA_HOME, the Windows side a test container name.
set -uo pipefail

tool=$(realpath "$1")
rovik=$(realpath "$2")
state=${ROVIK_WINE_STATE:?ROVIK_WINE_STATE names the wineenv.sh state folder}
[ -x "$rovik" ] || { echo "interop: no native rovik at $rovik (build the native tree)"; exit 1; }
# shellcheck disable=SC1091
source "$state/env"

tmp=$(mktemp -d)
container="RovikInterop-$$"
failures=0
trap 'wine "$tool" "$container" delete >/dev/null 2>&1; rm -rf "$tmp"' EXIT

export XDG_DATA_HOME=$tmp/rovik-data
AUTHENTIC="Файл подлинный."
CHANGED="Файл был изменен."
PRIVATE_TEXT="Ошибка. Возможно, введен неправильный пароль или файл закрытого ключа поврежден."

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# The Windows side; its output goes to files, never through a pipe.
win() { wine "$tool" "$container" "$@" >"$tmp/win.out" 2>"$tmp/win.err"; }
wpath() { printf 'Z:%s' "${1//\//\\}"; }
# rovik with its output in files, in Russian whatever the locale of the run.
rv() { env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=ru_RU.UTF-8 "$rovik" "$@" >"$tmp/rovik.out" 2>"$tmp/rovik.err"; }

# expect STATUS GOT FILE TEXT WHAT: the status of the last command, and a line of its
# output in FILE (Windows ends lines with CR LF), or rovik's error line that ends in
# it ("rovik: key import-private: TEXT").
expect() {
    local status=$1 got=$2 file=$3 text=$4 what=$5
    if [ "$got" -ne "$status" ]; then
        fail "$what: status $got, wanted $status ($(cat "$tmp/win.err" "$tmp/rovik.err" 2>/dev/null | head -3))"
    elif [ -n "$text" ] && ! tr -d '\r' <"$file" | grep -qxF -- "$text" &&
        ! grep -qxF -- "$text" < <(sed -nE 's/^rovik: [a-z][a-z -]*: //p' "$file"); then
        fail "$what: no line '$text' in $(cat "$file")"
    else
        pass "$what"
    fi
}
same() { if cmp -s "$1" "$2"; then pass "$3"; else fail "$3"; fi; }

cd "$tmp" || exit 1
win delete
head -c 300000 /dev/urandom >"запись 1.wav"
head -c 5000 /dev/urandom >second.wav
printf 'Пароль 1\n' >pw-win
printf 'Пароль 1 \n' >pw-win-space
printf 'ключ 😀\r\n' >pw-rovik
printf 'КЛЮЧ 😀\n' >pw-rovik-case

# 1. Signed under Windows, checked by rovik.
win sign "$(wpath "$tmp/запись 1.wav")"; expect 0 $? /dev/null "" "Windows signs"
win export-public "$(wpath "$tmp/win-public.key")"; expect 0 $? /dev/null "" "Windows exports its public key"
rv verify "запись 1.wav" --key win-public.key
expect 0 $? "$tmp/rovik.out" "$AUTHENTIC" "rovik verifies the Windows signature"
cp "запись 1.wav" changed.wav && printf 'x' >>changed.wav
rv verify changed.wav --key win-public.key --sig "запись 1.wav.dsg"
expect 1 $? "$tmp/rovik.out" "$CHANGED" "rovik sees a change in the Windows-signed file"

# 2. Signed by rovik, checked under Windows.
rv sign second.wav; expect 0 $? /dev/null "" "rovik signs"
rv key export-public rovik-public.key; expect 0 $? /dev/null "" "rovik exports its public key"
win verify "$(wpath "$tmp/second.wav")" "$(wpath "$tmp/rovik-public.key")" "$(wpath "$tmp/second.wav.dsg")"
expect 0 $? "$tmp/win.out" "$AUTHENTIC" "Windows verifies the rovik signature"
win verify "$(wpath "$tmp/second.wav")" "$(wpath "$tmp/win-public.key")" "$(wpath "$tmp/second.wav.dsg")"
expect 1 $? "$tmp/win.out" "$CHANGED" "Windows refuses the rovik signature under another key"

# 3. The openssl command line reads both public key files (MSBLOB) and checks the signatures.
for side in win rovik; do
    if [ $side = win ]; then signed="запись 1.wav"; else signed=second.wav; fi
    xxd -p -c1 "$signed.dsg" | tac | xxd -r -p >"$side.sig"
    if openssl rsa -pubin -inform MSBLOB -in "$side-public.key" -out "$side-public.pem" 2>"$tmp/openssl.err" &&
        openssl dgst -sha1 -verify "$side-public.pem" -signature "$side.sig" "$signed" >/dev/null 2>>"$tmp/openssl.err"; then
        pass "openssl checks the $side signature with the $side public key file"
    else
        fail "openssl and the $side files: $(cat "$tmp/openssl.err")"
    fi
done

# 4. Windows' pair into rovik: refused under other passwords, then taken.
win export-private "$(wpath "$tmp/win-private.key")" "$(wpath "$tmp/pw-win")"
expect 0 $? /dev/null "" "Windows exports its pair"
rv key import-private win-private.key --password-file pw-win-space --force
expect 3 $? "$tmp/rovik.err" "$PRIVATE_TEXT" "rovik refuses the Windows private key under another password"
rv key export-public rovik-public-after.key --force
same rovik-public.key rovik-public-after.key "rovik keeps its pair after the refusal"
rv key import-private win-private.key --password-file pw-win --force
expect 0 $? "$tmp/rovik.out" "Закрытый ключ импортирован" "rovik imports the Windows private key"
rv key export-public rovik-public-after.key --force
same win-public.key rovik-public-after.key "rovik now exports the Windows public key"
printf 'signed by rovik with the imported pair' >third.txt
rv sign third.txt
win verify "$(wpath "$tmp/third.txt")" "$(wpath "$tmp/win-public.key")" "$(wpath "$tmp/third.txt.dsg")"
expect 0 $? "$tmp/win.out" "$AUTHENTIC" "rovik signs with the imported pair"

# 5. A fresh rovik pair into Windows: refused under other passwords, then taken.
export XDG_DATA_HOME=$tmp/rovik-data-2
rv key export-private rovik-private.key --password-file pw-rovik
expect 0 $? /dev/null "" "rovik exports a new pair"
rv key export-public rovik2-public.key
win import-private "$(wpath "$tmp/rovik-private.key")" "$(wpath "$tmp/pw-rovik-case")"
expect 2 $? "$tmp/win.err" "$PRIVATE_TEXT" "Windows refuses the rovik private key under another password"
win import-private "$(wpath "$tmp/rovik-public.key")" "$(wpath "$tmp/pw-rovik")"
expect 2 $? "$tmp/win.err" "$PRIVATE_TEXT" "Windows refuses a public key file as private key"
win export-public "$(wpath "$tmp/win-public-after.key")"
same win-public.key win-public-after.key "Windows keeps its pair after the refusals"
win import-private "$(wpath "$tmp/rovik-private.key")" "$(wpath "$tmp/pw-rovik")"
expect 0 $? /dev/null "" "Windows imports the rovik private key"
win export-public "$(wpath "$tmp/win-public-after.key")"
same rovik2-public.key win-public-after.key "Windows now exports the rovik public key"
printf 'signed under Windows with the imported pair' >fourth.txt
win sign "$(wpath "$tmp/fourth.txt")"
rv verify fourth.txt --key rovik2-public.key
expect 0 $? "$tmp/rovik.out" "$AUTHENTIC" "Windows signs with the imported pair"
rv key import-private win-public.key --password-file pw-rovik --force
expect 3 $? "$tmp/rovik.err" "$PRIVATE_TEXT" "rovik refuses a public key file as private key"

# 6. The files of both sides have the same shapes.
for f in win-public.key rovik2-public.key; do
    [ "$(stat -c %s "$f")" -eq 276 ] && pass "$f is a 2048-bit PUBLICKEYBLOB" || fail "$f size $(stat -c %s "$f")"
done
for f in win-private.key rovik-private.key; do
    [ "$(stat -c %s "$f")" -eq 1172 ] && pass "$f is a 2048-bit PRIVATEKEYBLOB" || fail "$f size $(stat -c %s "$f")"
    [ "$(head -c 8 "$f" | xxd -p)" = "0702000000240000" ] && pass "$f header" || fail "$f header $(head -c 8 "$f" | xxd -p)"
done

# 7. The private key files open with openssl alone: everything after the 8-byte header
# is RC4 under the first 16 bytes of SHA-1 over UTF-16LE "Tarn4" and the password.
for pair in "win-private.key pw-win win-public.key" "rovik-private.key pw-rovik rovik2-public.key"; do
    read -r file pwfile public <<<"$pair"
    key=$({ printf 'Tarn4'; head -n1 "$pwfile" | tr -d '\r\n'; } | iconv -f UTF-8 -t UTF-16LE | sha1sum | cut -c1-32)
    { head -c 8 "$file"; tail -c +9 "$file" | openssl enc -d -rc4 -K "$key" -provider legacy -provider default; } \
        >"$file.clear" 2>"$tmp/openssl.err"
    if openssl rsa -inform MSBLOB -in "$file.clear" -pubout -out "$file.pem" 2>>"$tmp/openssl.err" &&
        openssl rsa -pubin -inform MSBLOB -in "$public" -out "$public.pem" 2>>"$tmp/openssl.err" &&
        cmp -s "$file.pem" "$public.pem"; then
        pass "openssl decrypts $file to the pair of $public"
    else
        fail "openssl and $file: $(cat "$tmp/openssl.err")"
    fi
done

if [ "$failures" -ne 0 ]; then
    echo "interop: $failures check(s) failed"
    exit 1
fi
echo "interop: all checks passed"
