#!/bin/bash
# rovik device says why a recorder could not be used, in Russian and in English,
# on one error line with no stale system text: the simulator's faults (silence, a
# half reply, a slow reply, another device, unplugged mid-command), no such port,
# a busy port, a port the user may not open, a file that is no port, a PIN that
# is missing or wrong; and where the port and the PIN come from (ROVIK_PORT,
# ROVIK_PIN, --pin-file).
#
#   device_test.sh ROVIK RECSIM LOCALE_DIR
set -uo pipefail
rovik=$(realpath "$1")
simulator=$(realpath "$2")
export TEXTDOMAINDIR=$(realpath "$3")
unset LANGUAGE LC_ALL LC_MESSAGES
work=$(mktemp -d /tmp/rovik-device-why-XXXXXX)
# Another user opens ports in here too.
chmod 755 "$work"
failures=0
# shellcheck source=simulators.sh
source "$(dirname "$0")/simulators.sh"
cleanup() {
    stop_processes
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect LANG STATUS PATTERN COMMAND...: the status, and the whole output is one
# line matching the glob PATTERN (so no other line, no stale system text beside it).
expect() {
    local language=$1 want=$2 pattern=$3
    shift 3
    out=$(LANG=$language timeout 20 "$@" 2>&1 </dev/null)
    local got=$?
    [ "$got" = "$want" ] || fail "LANG=$language $* ended with $got, not $want: $out"
    # shellcheck disable=SC2053
    [[ "$out" == $pattern ]] || fail "LANG=$language $*: expected
$pattern
got
$out"
}

start plain --serial 4711
start silent --fault silent
start partial --fault partial
start slow --fault "slow 400"
start stranger --fault wrong-identity
start vanishing --fault "vanish 2"
start pinned --pin 4321
: >"$work/file"

# Each case: arguments (@ is the work folder), status, the error line in
# Russian, the same in English (after "rovik: COMMAND: "; * for the system's text).
while IFS='#' read -r arguments status russian english; do
    [ -n "$arguments" ] || continue
    arguments=${arguments//@/$work}
    command=$(cut -d' ' -f1-2 <<<"$arguments")
    # shellcheck disable=SC2086
    expect ru_RU.UTF-8 "$status" "rovik: $command: ${russian//@/$work}" "$rovik" $arguments
    # shellcheck disable=SC2086
    expect C.UTF-8 "$status" "rovik: $command: ${english//@/$work}" "$rovik" $arguments
done <<'TABLE'
device info --port @/absent#3#Диктофон не найден. Порта @/absent нет.#Recorder not found. There is no port @/absent.
device info --port @/silent#3#Диктофон не найден. Устройство на порту @/silent не отвечает (время ожидания истекло).#Recorder not found. The device on the port @/silent does not answer (timed out).
device settings --port @/partial#3#Диктофон не найден. Устройство на порту @/partial не отвечает (время ожидания истекло).#Recorder not found. The device on the port @/partial does not answer (timed out).
device clock --port @/slow#3#Диктофон не найден. Устройство на порту @/slow не отвечает (время ожидания истекло).#Recorder not found. The device on the port @/slow does not answer (timed out).
device timers --port @/stranger#3#Диктофон не найден. Устройство на порту @/stranger отвечает, но это не Ровик-15.#Recorder not found. The device on the port @/stranger answers, but it is not a Rovik-15.
device info --port @/pinned#3#Неправильный ПИН-код. Диктофон защищён ПИН-кодом: укажите его (--pin-file F, ROVIK_PIN или --pin PIN).#Wrong PIN. The recorder is protected by a PIN: give it (--pin-file F, ROVIK_PIN or --pin PIN).
device info --port @/pinned --pin 1234#3#Неправильный ПИН-код.#Wrong PIN.
device info --port @/file#3#Ошибка открытия файла "@/file": *ioctl#Cannot open the file "@/file": Inappropriate ioctl for device
TABLE

# Unplugged part way through a command: the device failure and why, never the
# time-out's or the hang-up's stale system text. Once only: the simulator is gone after.
expect ru_RU.UTF-8 3 "rovik: device info: Ошибка при обращении к устройству: Диктофон отключился во время команды." \
    "$rovik" device info --port "$work/vanishing"
start vanishing2 --fault "vanish 2"
expect C.UTF-8 3 "rovik: device info: Error talking to the device: The recorder was unplugged during the command." \
    "$rovik" device info --port "$work/vanishing2"

# A port another program holds (the lock goes with the process it kills below).
flock --no-fork "$work/plain" sleep 30 &
holder=$!
pids+=("$holder")
sleep 0.3
expect ru_RU.UTF-8 3 "rovik: device info: Порт $work/plain занят: им пользуется другая программа." \
    "$rovik" device info --port "$work/plain"
expect C.UTF-8 3 "rovik: device info: The port $work/plain is busy: another program is using it." \
    "$rovik" device info --port "$work/plain"
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null

# A port the user may not open: the recorder's pty and a file, both closed to
# the user (root reads anything, so it runs rovik as nobody).
cp "$work/file" "$work/locked"
chmod 000 "$work/locked"
if [ "$(id -u)" = 0 ]; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    pty=$work/plain
else
    as_user=()
    start closed
    pty=$work/closed
    chmod 000 "$(realpath "$pty")"
fi
for port in "$pty" "$work/locked"; do
    expect ru_RU.UTF-8 3 "rovik: device info: Нет доступа к порту $port. Вступите в группу dialout (sudo adduser \$USER dialout) и войдите заново." \
        "${as_user[@]}" "$rovik" device info --port "$port"
    expect C.UTF-8 3 "rovik: device info: No access to the port $port. Join the group dialout (sudo adduser \$USER dialout) and log in again." \
        "${as_user[@]}" "$rovik" device info --port "$port"
done

# The port and the PIN from the environment and from a file; --port before ROVIK_PORT.
has_serial() { grep -qxF "Серийный номер: 4711" <<<"$out" || fail "$1: $out"; }
expect ru_RU.UTF-8 0 "*" env ROVIK_PORT="$work/plain" "$rovik" device info
has_serial ROVIK_PORT
expect ru_RU.UTF-8 0 "*" env ROVIK_PORT="$work/absent" "$rovik" device info --port "$work/plain"
has_serial "--port over ROVIK_PORT"
expect ru_RU.UTF-8 0 "*" env ROVIK_PIN=4321 "$rovik" device info --port "$work/pinned"
printf '4321\n' >"$work/pin"
expect ru_RU.UTF-8 0 "*" "$rovik" device info --port "$work/pinned" --pin-file "$work/pin"
printf 'four\n' >"$work/badpin"
expect ru_RU.UTF-8 3 "rovik: device info: $work/badpin: В файле нет ПИН-кода: ожидается строка из 1–8 цифр." \
    "$rovik" device info --port "$work/pinned" --pin-file "$work/badpin"
expect ru_RU.UTF-8 2 "*" env ROVIK_PIN=12a "$rovik" device info --port "$work/pinned"

[ "$failures" = 0 ] && echo "rovik device: every failure says why"
exit $((failures > 0))
