#!/bin/bash
# The file manager on a folder of 10,000 recordings under Wine: how long until
# the rows are on screen, until every detail is read, and the longest the window
# took to answer while it read them; `ls -l` of the same folder for scale.
# Needs the Windows tree next to the bench tree (make win); skipped without it.
set -euo pipefail
build=$1
root=$(cd "$(dirname "$0")/.." && pwd)
win=${ROVIK_WIN_TREE:-$(dirname "$build")/win}
native=${ROVIK_NATIVE_TREE:-$(dirname "$build")/native}
count=${FILES_BENCH_COUNT:-10000}
exe=$win/src/RovikManager.exe
driver=$win/tests/guidriver.exe
fixture=$native/tools/recfixture/rovik-recfixture
if [ ! -f "$exe" ] || [ ! -f "$driver" ] || [ ! -x "$fixture" ]; then
    echo "skipped: needs $exe, $driver and $fixture (make win native)"
    exit 0
fi
tmp=${BENCH_TMP:?}
state=$tmp/filemanager-wine
"$root/tools/wineenv.sh" start "$state" > /dev/null
manager=""
cleanup() {
    [ -z "$manager" ] || kill "$manager" 2> /dev/null || true
    "$root/tools/wineenv.sh" stop "$state" > /dev/null 2>&1 || true
}
trap cleanup EXIT
# shellcheck disable=SC1091
source "$state/env"
folder=$WINEPREFIX/drive_c/bench
mkdir -p "$folder" "$WINEPREFIX/drive_c/empty"
"$fixture" "$tmp/one.wav" --seconds 2 > /dev/null
"$fixture" "$folder/zzzz-longest.wav" --seconds 9 > /dev/null
for i in $(seq 2 "$count"); do
    cp "$tmp/one.wav" "$folder/rec$i.wav"
done

drv() { wine "$driver" --out "$tmp/driver.out" "$@" > /dev/null 2>&1; }
section='HKCU\Software\Vorlent Labs\Rovik-15 Manager\StorageDlg'
wine reg add "$section" /v dir /t REG_SZ /d 'C:\empty' /f > /dev/null 2>&1
# Sorted by duration, longest first: the list is sorted when the last detail is read.
wine reg add "$section" /v flsc /t REG_DWORD /d 4 /f > /dev/null 2>&1
wine reg add "$section" /v flso /t REG_DWORD /d 1 /f > /dev/null 2>&1
wine "$exe" > "$tmp/manager.log" 2>&1 &
manager=$!
drv wait-window "Менеджер" 15000
drv click "Менеджер" 1011
drv wait-window "Менеджер файлов" 5000
sleep 1
for round in 1 2 3; do
    drv lv-bench "Менеджер файлов" 1061 1065 'C:\bench' "$count" 4 zzzz-longest.wav ||
        echo "round $round did not finish: $(cat "$tmp/driver.out")"
    echo "round $round: $(tr -d '\r' < "$tmp/driver.out") (ms)"
    drv settext "Менеджер файлов" 1065 'C:\empty'
    drv command "Менеджер файлов" 1
    sleep 1
done
TIMEFORMAT=%R
ls_seconds=$({ time ls -l "$folder" > /dev/null; } 2>&1)
echo "ls -l of the same $count files: ${ls_seconds}s"
drv close "Менеджер файлов" 2000 || true
drv close "Менеджер" 2000 || true
