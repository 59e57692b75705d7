#!/bin/bash
# rovik sign, verify and key: texts and exit statuses, in a data folder of its own.
#
#   cli_test.sh ROVIK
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

# has_line TEXT FILE...: a line that is TEXT, or an error line that ends in it
# ("rovik: verify: a.wav.dsg: TEXT").
has_line() {
    local text=$1 line
    shift
    grep -qxF -- "$text" "$@" && return 0
    while IFS= read -r line; do
        [[ $line == "rovik: "*": $text" ]] && return 0
    done < <(cat "$@")
    return 1
}

# check WHAT WANTED-STATUS TEXT COMMAND...: status and one line of stdout or stderr.
check() {
    local what=$1 wanted=$2 text=$3
    shift 3
    "$rovik" "$@" >out.txt 2>err.txt
    local status=$?
    if [ "$status" -ne "$wanted" ]; then
        echo "FAIL: $what: status $status, wanted $wanted: $(cat out.txt err.txt)"
        failures=$((failures + 1))
    elif [ -n "$text" ] && ! has_line "$text" out.txt err.txt; then
        echo "FAIL: $what: no line '$text' in: $(cat out.txt err.txt)"
        failures=$((failures + 1))
    else
        echo "ok: $what"
    fi
}
truth() { # WHAT CONDITION...
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}

head -c 70000 /dev/urandom >a.wav
head -c 3000 /dev/urandom >b.wav
: >empty.wav
printf 'Пароль\n' >pw
printf 'пароль\n' >pw-case
head -c 4097 /dev/urandom >big.key

check "an empty file is refused, the others signed" 3 "Пустые файлы не могут быть подписаны." \
    sign a.wav empty.wav b.wav
truth "signatures for the others only" test -s a.wav.dsg -a -s b.wav.dsg -a ! -e empty.wav.dsg
cp a.wav.dsg first.dsg
check "existing signatures are kept without --force" 3 "Один или несколько файлов уже подписаны." \
    sign b.wav a.wav
truth "nothing re-signed" cmp -s a.wav.dsg first.dsg
check "--force signs again" 0 "Цифровая подпись записана в файл a.wav.dsg" sign --force a.wav

check "public key export" 0 "Ключ записан в файл pub.key" key export-public pub.key
check "authentic" 0 "Файл подлинный." verify a.wav --key pub.key
check "another signature file" 0 "Файл подлинный." verify b.wav --key pub.key --sig b.wav.dsg
check "a signature of other data" 1 "Файл был изменен." verify a.wav --key pub.key --sig b.wav.dsg
printf x >>b.wav
check "changed" 1 "Файл был изменен." verify b.wav --key pub.key
check "a missing signature" 3 "Неправильное имя файла или файл не существует." verify empty.wav --key pub.key
check "a key file out of size" 3 "Неправильный размер файла." verify a.wav --key big.key
check "a text as key" 3 "Ошибка. Возможно, файл открытого ключа поврежден." verify a.wav --key a.wav.dsg
check "no key option" 2 "" verify a.wav

# Ctrl+C while a large file is hashed: "Прервано.", status 130, no signature for it.
# waits until PID has read into FILE, so that its Ctrl+C handler is in place.
wait_reading() {
    local pid=$1 file=$2 fd
    for _ in $(seq 200); do
        for fd in /proc/"$pid"/fd/*; do
            if [ "$(readlink "$fd" 2>/dev/null)" = "$tmp/$file" ] &&
                [ "$(awk '/^pos:/ {print $2}' "/proc/$pid/fdinfo/${fd##*/}" 2>/dev/null)" -gt 0 ] 2>/dev/null; then
                return 0
            fi
        done
        sleep 0.05
    done
}
# interrupted WHAT COMMAND...: Ctrl+C once the command reads huge.wav.
interrupted() {
    local what=$1
    shift
    "$rovik" "$@" >out.txt 2>err.txt &
    local pid=$!
    wait_reading $pid huge.wav
    kill -INT $pid
    wait $pid
    local status=$?
    if [ "$status" -ne 130 ] || ! has_line "Прервано." err.txt; then
        echo "FAIL: $what: status $status: $(cat out.txt err.txt)"
        failures=$((failures + 1))
    else
        echo "ok: $what"
    fi
}
truncate -s 8G huge.wav
interrupted "verify interrupted" verify huge.wav --key pub.key --sig a.wav.dsg
rm -f b.wav.dsg
interrupted "signing interrupted in its second file" sign b.wav huge.wav
truth "the first file signed, the interrupted one not" test -s b.wav.dsg -a ! -e huge.wav.dsg
rm -f huge.wav

check "private key export" 0 "Ключ записан в файл priv.key" key export-private priv.key --password-file pw
truth "with a word on what protects it" grep -q "Файл защищен только паролем" err.txt
check "an existing output is kept" 3 "" key export-private priv.key --password-file pw
truth "the private key file is for its owner only" test "$(stat -c %a priv.key)" = 600
: >pw-empty
check "an empty password is refused" 3 \
    "Пароль не может быть пустым: без пароля закрытый ключ в файле не защищен." \
    key export-private nopw.key --password-file pw-empty
truth "no file for an empty password" test ! -e nopw.key

# Outputs never follow a link planted at their name, and a signature is written whole or not at all.
printf 'victim' >victim.txt
head -c 500 /dev/urandom >c.wav
ln -s victim.txt c.wav.dsg
ln -s victim.txt linked.key
check "a link at the signature is refused" 3 "" sign --force c.wav
check "a link at a key file is refused" 3 "" key export-public linked.key --force
truth "the link's target is untouched" test "$(cat victim.txt)" = victim
truth "the links stay links" test -L c.wav.dsg -a -L linked.key
rm c.wav.dsg linked.key
check "no terminal and no password file" 2 "" key export-private other.key </dev/null
check "the size is checked before the password" 3 "Неправильный размер файла." key import-private big.key

export XDG_DATA_HOME=$tmp/data2
check "a new pair elsewhere" 0 "" key export-public pub2.key
check "wrong password" 3 "Ошибка. Возможно, введен неправильный пароль или файл закрытого ключа поврежден." \
    key import-private priv.key --password-file pw-case --force
check "a public key file is no private key" 3 \
    "Ошибка. Возможно, введен неправильный пароль или файл закрытого ключа поврежден." \
    key import-private pub.key --password-file pw --force
check "the old pair stays" 0 "" key export-public pub2-after.key
truth "same public key after refusals" cmp -s pub2.key pub2-after.key
truth "refused imports leave no backup" test -z "$(ls data2/rovik | grep -v -x Tarn4.pem)"
pair_before=$(sha256sum <data2/rovik/Tarn4.pem)
setsid -w "$rovik" key import-private priv.key --password-file pw </dev/null >out.txt 2>err.txt
truth "without a terminal to ask on, import needs --force (status 2)" test $? = 2
truth "and the pair is as it was" test "$(sha256sum <data2/rovik/Tarn4.pem)" = "$pair_before"
check "import" 0 "Закрытый ключ импортирован" key import-private priv.key --password-file pw --force
backup=$(sed -n 's/^Прежняя пара ключей сохранена в файле //p' out.txt)
truth "the old pair is kept in a dated backup beside the container" \
    test "$(dirname "$backup")" = "$tmp/data2/rovik" -a "$(sha256sum <"$backup")" = "$pair_before"
truth "readable by the owner only" test "$(stat -c %a "$backup")" = 600
check "signing with the imported pair" 0 "" sign --force a.wav
check "checked with the exporter's public key" 0 "Файл подлинный." verify a.wav --key pub.key

chmod 755 data2/rovik
check "a container open to others is refused" 3 "" sign --force a.wav
truth "with a message naming the fix" grep -q "chmod go-rwx" err.txt

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
