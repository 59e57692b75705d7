#!/bin/bash
# `make run`: the manager under Wine with the recorder simulator plugged in as a
# demo recorder.
#
#   run-manager.sh WIN_TREE NATIVE_TREE
#
# With a display (DISPLAY set) the manager opens there and the script waits until
# it is closed; plug and unplug the demo recorder meanwhile with
#   tools/demo-recorder.sh unplug|plug WIN_TREE/manager-run
# Without a display the manager runs on a private Xvfb: the script waits until the
# recorder shows as connected, saves a screenshot under build/screenshots/ and
# prints where, then closes the manager.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
win=$(cd "${1:?usage: run-manager.sh WIN_TREE NATIVE_TREE}" && pwd)
native=$(cd "${2:?usage: run-manager.sh WIN_TREE NATIVE_TREE}" && pwd)
exe="$win/src/RovikManager.exe"
driver="$win/tests/guidriver.exe"
simulator="$native/tools/recsim/rovik-recsim"
state="$win/manager-run"
shots="$root/build/screenshots"

[ -f "$exe" ] || { echo "run-manager: $exe is missing (make win)" >&2; exit 1; }

headless=1
if [ -n "${DISPLAY:-}" ]; then
    headless=0
    export ROVIK_WINE_DISPLAY="$DISPLAY"
fi

# shellcheck source=tools/recsim-control.sh
source "$root/tools/recsim-control.sh"
cleanup() {
    recsim_stop
    "$root/tools/wineenv.sh" stop "$state" > /dev/null 2>&1 || true
}
trap cleanup EXIT

"$root/tools/wineenv.sh" start "$state" > /dev/null
# shellcheck disable=SC1091
source "$state/env"
# The MP3 window loads lame_enc.dll from the search path, as the installer's copy
# beside the exe would be found.
if [ -f "$win/lame/lame_enc.dll" ]; then
    lame_dir="$win/lame"
    export WINEPATH="Z:${lame_dir//\//\\}"
fi

if [ -x "$simulator" ]; then
    recsim_start "$simulator" "$state/recorder" "$state/recorder-control" "$state/recsim.log" ||
        echo "run-manager: the simulator did not start; see $state/recsim.log"
    "$root/tools/recorder-plug.sh" plug "$state" "$state/recorder" COM9 > /dev/null
    echo "run-manager: demo recorder plugged in (serial 1234, no PIN)"
else
    echo "run-manager: $simulator is missing: the manager starts without a recorder"
fi

driver_run() {
    # Never read wine's output through a pipe: the driver writes its answer to a file.
    wine "$driver" --out "$state/driver.out" "$@" > /dev/null 2>&1
}

if [ "$headless" -eq 0 ]; then
    echo "run-manager: starting the manager on $DISPLAY; close it to end"
    echo "run-manager: unplug/plug the demo recorder with: tools/demo-recorder.sh unplug|plug $state"
    wine "$exe" > "$state/manager.log" 2>&1
    exit 0
fi

wine "$exe" > "$state/manager.log" 2>&1 &
manager=$!
mkdir -p "$shots"
if [ -f "$driver" ]; then
    driver_run wait-window "Менеджер" 15000 || echo "run-manager: the main window did not appear"
    if [ -n "${RECSIM_PID:-}" ]; then
        driver_run wait-text "Менеджер" 1002 1234 5000 || echo "run-manager: the recorder did not connect"
        sleep 1.2 # one battery refresh and clock tick
    fi
else
    sleep 4
fi
import -window root "$shots/run-manager.png"
echo "run-manager: no display; screenshot of the main window: $shots/run-manager.png"
if [ -f "$driver" ]; then
    driver_run close "Менеджер" || true
fi
for _ in $(seq 50); do kill -0 "$manager" 2>/dev/null || break; sleep 0.1; done
kill "$manager" 2>/dev/null || true
wait "$manager" 2>/dev/null || true
