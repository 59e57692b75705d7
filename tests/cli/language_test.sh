#!/bin/bash
# rovik speaks one language per run: Russian under a Russian locale, English
# otherwise, its own texts, the core's and the system's alike; errors begin with
# "rovik: COMMAND:"; dates follow the language, never the C library's 12/13/26.
# The named locales need not be installed.
#
#   language_test.sh ROVIK RECFIXTURE WMEMBED RECSIM LOCALE_DIR
set -uo pipefail
rovik=$(realpath "$1")
fixture=$(realpath "$2")
embed=$(realpath "$3")
simulator=$(realpath "$4")
export TEXTDOMAINDIR=$(realpath "$5")
work=$(mktemp -d /tmp/rovik-language-XXXXXX)
# shellcheck source=simulators.sh
source "$(dirname "$0")/simulators.sh"
cleanup() {
    stop_processes
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
export XDG_DATA_HOME=$work/data HOME=$work
unset LANGUAGE LC_ALL LC_MESSAGES LANG
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run ENV STATUS COMMAND...: rovik under the environment words ENV; stdout and
# stderr together in $out.
run() {
    local environment=$1 want=$2
    shift 2
    out=$(env $environment timeout 20 "$rovik" "$@" 2>&1)
    local got=$?
    [ "$got" = "$want" ] || fail "$environment rovik $* gave status $got, not $want: $out"
}
has() { grep -qF -- "$1" <<<"$out" || fail "no '$1' in: $out"; }
# The lines of $out with a Cyrillic letter (status 0: some, 1: none).
russian_letters() { LC_ALL=C.UTF-8 grep -P '[\x{0400}-\x{04FF}]' <<<"$out"; }

# The same failing command in both languages: the core's text and the system's.
run LC_ALL=ru_RU.UTF-8 3 info missing.wav
has 'rovik: info: Ошибка открытия файла "missing.wav": Нет такого файла или каталога'
run LC_ALL=en_US.UTF-8 3 info missing.wav
has 'rovik: info: Cannot open the file "missing.wav": No such file or directory'

# Which environment means which language, as gettext reads it.
while read -r environment language; do
    run "$environment" 3 info missing.wav
    case $language in
    ru) has "Ошибка открытия файла" ;;
    en) has "Cannot open the file" ;;
    esac
done <<'END'
LANG=ru_RU.UTF-8 ru
LC_MESSAGES=ru_RU.UTF-8 ru
LANG=ru_RU.UTF-8 LC_ALL=C en
LANG=C.UTF-8 en
LANG=de_DE.UTF-8 en
LANG=en_US.UTF-8 LANGUAGE=ru ru
LANG=ru_RU.UTF-8 LANGUAGE=de:en:ru en
LC_ALL=C LANGUAGE=ru en
END
# No environment at all is the C locale: English.
out=$(env -i TEXTDOMAINDIR="$TEXTDOMAINDIR" "$rovik" info missing.wav 2>&1)
has "Cannot open the file"

# English runs of the commands, succeeding and failing: not one Russian letter.
"$fixture" rec.wav --channels 2 --params 5 --sources 1,8 --serial 4711 --start "2023-12-31 23:59:58" >/dev/null
"$fixture" ring.rng --ring-start 8080 --seconds 2 >/dev/null
"$embed" mark.wav --audio silence --bytes 20480 --flip 5631 --time 3446607900 >/dev/null
printf 'x' >empty.dsg
start port --serial 4711 --pin 4321 --timer "1:5,3900000000,3600,86400"
while read -r status command; do
    run LANG=en_US.UTF-8 "$status" $command
    russian_letters >/dev/null
    case $? in
    0) fail "rovik $command in English: $(russian_letters)" ;;
    1) ;;
    *) fail "grep cannot look for Russian letters" ;;
    esac
done <<'END'
0 info rec.wav ring.rng
0 info --json rec.wav
1 check mark.wav
3 check rec.wav.missing
0 key export-public pub.key
3 key export-public pub.key
0 sign rec.wav
3 sign rec.wav
0 verify --key pub.key rec.wav
3 verify --key pub.key ring.rng
3 verify --key pub.key ring.rng mark.wav
3 verify --key empty.dsg rec.wav
3 unroll rec.wav out.wav
3 mp3 ring.rng
0 repair rec.wav
3 device info --port port
0 device info --port port --pin 4321
0 device settings --port port --pin 4321
0 device timers --port port --pin 4321
END

# Dates in the language's form where the locale has none of its own (not
# installed here): Russian day first, English ISO; never 12/31/23.
run LANG=ru_RU.UTF-8 0 info rec.wav
has "Время старта: 31.12.2023 23:59"
run LANG=ru_RU.UTF-8 0 device timers --port port --pin 4321
has "Таймер 2: включение 02.08.2023 в "
run LANG=C.UTF-8 0 info rec.wav
has "Start time: 2023-12-31 23:59"
run LANG=ru_RU.UTF-8 1 check mark.wav
has "21.03.2009 07:05:00"

# The help in Russian: every command's, the overview and the usage errors. A
# text missing from the help's catalog comes out as an English sentence; the
# synopsis, option names and examples stay as they are typed.
english_sentences() {
    sed -e '/^\(Example\|Пример\):/,/^$/d' -e '/^\(Usage\|Использование\):/d' -e '/^  rovik /d' -e 's/^  -[^ ]*\( [A-Z.]*\)\?//' \
        -e 's/^  --[^ ]*\( [A-Z.]*\)\?//' -e 's/rovik\( [a-z][a-z0-9-]*\)*//g' <<<"$out" | grep -E '(^|[^-])\b[a-z]{2,}( [a-z]{2,})+\b'
}
run LANG=ru_RU.UTF-8 0 --help
has "Использование: rovik КОМАНДА [АРГУМЕНТЫ]"
has "Код возврата (у всех команд):"
english_sentences && fail "English left in the Russian overview"
names=$(LANG=C "$rovik" --help | sed -n 's/^  rovik \([a-z][a-z0-9-]*\( [a-z][a-z0-9-]*\)*\)\( .*\)\?$/\1/p')
while IFS= read -r name; do
    # shellcheck disable=SC2086
    run LANG=ru_RU.UTF-8 0 help $name
    has "Параметры:"
    has "Код возврата:"
    has "  -q, --quiet           выводить только ошибки"
    english_sentences && fail "English left in the Russian help of $name"
    # shellcheck disable=SC2086
    run LANG=en_US.UTF-8 0 help $name
    russian_letters | grep -v Ровик && fail "Russian in the English help of $name"
done <<<"$names"
run LANG=ru_RU.UTF-8 2 chek a.wav
has "rovik: неизвестная команда 'chek'"
has "Может быть, 'check'?"
run LANG=ru_RU.UTF-8 2 check -q -v a.wav
has "rovik check: --quiet и --verbose исключают друг друга"
run LANG=ru_RU.UTF-8 2 device
has "rovik device: какая подкоманда?"
has "Подкоманды:"
run LANG=ru_RU.UTF-8 2 unroll ring.rng
has "rovik unroll: RING и OUT или RING... --to DIR"
english_sentences && fail "English left in a Russian usage error: $out"
run LANG=ru_RU.UTF-8 2 device clock --set "2023-02-30 10:00:00" --port /nonexistent
has "rovik device clock: такой даты нет: 2023-02-30 10:00:00"

[ "$failures" = 0 ] && echo "all passed"
exit $((failures > 0))
