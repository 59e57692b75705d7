#!/bin/bash
# rovik device ... against the recorder simulator: output, PIN gate, JSON, an
# absent recorder and one that stops answering.
#
#   rovik-device.sh NATIVE_BUILD_DIR
set -uo pipefail
# rovik's Russian texts, whatever the locale of the run (none need be installed).
unset LC_ALL LC_MESSAGES LANGUAGE
export LANG=ru_RU.UTF-8
build=$1
rovik="$build/cli/rovik"
simulator="$build/tools/recsim/rovik-recsim"
work=$(mktemp -d /tmp/rovik-device-XXXXXX)
failures=0
# shellcheck source=../cli/simulators.sh
source "$(dirname "$0")/../cli/simulators.sh"
cleanup() {
    stop_processes
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run EXPECTED_STATUS ARGS...: rovik's output in $out, never longer than 10 s
run() {
    local expected=$1
    shift
    out=$(timeout 10 "$rovik" "$@" 2>&1)
    local status=$?
    [ "$status" = "$expected" ] || fail "rovik $* ended with $status, not $expected: $out"
}

expect() { grep -qF -- "$1" <<< "$out" || fail "no '$1' in: $out"; }

start plain --serial 4711 --version 1.3.9 --battery 77 --clock 3900000000
run 0 device info --port "$work/plain"
expect "Серийный номер: 4711"
expect "Версия прошивки: 1.3.9"
expect "Батарея: 30%"
expect "Дата и время: 2023-08-02 "
run 0 device info --port "$work/plain" --json
python3 -c 'import json,sys; d=json.loads(sys.argv[1]); assert d["serialNumber"]==4711 and d["battery"]["percent"]==30 and d["firmwareVersion"]=="1.3.9", d' "$out" ||
    fail "info --json: $out"

run 0 device clock --port "$work/plain" --set "2030-02-03 04:05:06"
expect "2030-02-03 04:05:06"
run 0 device clock --port "$work/plain"
expect "2030-02-03 04:0"
run 2 device clock --port "$work/plain" --set "2030-02-30 04:05:06"
run 2 device clock --port "$work/plain" --set "1999-12-31 23:59:59"

run 0 device settings --port "$work/plain" --json
python3 -c 'import json,sys; d=json.loads(sys.argv[1]); assert d["watermarks"] is None and d["autoDetect"] is False and d["sampleRate"]["hertz"]==8000, d' "$out" ||
    fail "settings --json: $out"
run 0 device settings --port "$work/plain"
expect "Водяные знаки: не поддерживается"
expect "Частота дискретизации: 8000 Гц"

start pinned --pin 4321 --timer "1:5,3900000000,3600,86400" --charging 1
run 3 device info --port "$work/pinned"
expect "Неправильный ПИН-код."
run 3 device info --port "$work/pinned" --pin 1234
expect "Неправильный ПИН-код."
run 2 device info --port "$work/pinned" --pin 12a4
run 0 device info --port "$work/pinned" --pin 4321
expect "Батарея: Заряжается"
run 0 device timers --port "$work/pinned" --pin 4321 --json
python3 -c '
import json,sys
d=[json.loads(line) for line in sys.argv[1].splitlines()]
assert len(d)==5 and d[1]["enabled"] and d[1]["repeat"] and d[1]["nextSwitchOn"] is not None, d
assert d[0]["nextSwitchOn"] is None, d' "$out" || fail "timers --json: $out"
run 0 device timers --port "$work/pinned" --pin 4321
expect "Таймер 2: включение"
expect "Таймер 5: выключен"
run 0 device debug --port "$work/pinned" --pin 4321
expect "NAND ok"

run 3 device info --port "$work/absent"
expect "Диктофон не найден."
start silent --fault silent
run 3 device info --port "$work/silent"
expect "Диктофон не найден."
# Identification and capability query answered, then the recorder is gone.
start vanishing --fault "vanish 2"
run 3 device info --port "$work/vanishing"
expect "Ошибка при обращении к устройству"

[ "$failures" = 0 ] && echo "rovik device: all checks passed"
exit $((failures > 0))
