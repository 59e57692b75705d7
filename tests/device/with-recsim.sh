#!/bin/bash
# Runs a Windows test program under Wine with a recorder simulator plugged into
# the prefix of $ROVIK_WINE_STATE (tools/wineenv.sh): the device key and COM9 for
# the recorder, COM10 for the simulator's control channel.
#
#   with-recsim.sh NATIVE_BUILD_DIR PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
native=$1
shift
state=${ROVIK_WINE_STATE:?ROVIK_WINE_STATE names the wineenv.sh state folder}
root=$(cd "$(dirname "$0")/../.." && pwd)
simulator="$native/tools/recsim/rovik-recsim"
[ -x "$simulator" ] || { echo "with-recsim: build rovik-recsim in $native first" >&2; exit 1; }
# shellcheck disable=SC1091
source "$state/env"

work=$(mktemp -d /tmp/rovik-recsim-win-XXXXXX)
control="$WINEPREFIX/dosdevices/com10"
"$simulator" --control "$control" "$work/recorder" > "$work/simulator.log" 2>&1 &
simulator_pid=$!
cleanup() {
    "$root/tools/recorder-plug.sh" unplug "$state" > /dev/null 2>&1 || true
    kill "$simulator_pid" 2> /dev/null || true
    wait "$simulator_pid" 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

for _ in $(seq 100); do
    [ -L "$work/recorder" ] && [ -L "$control" ] && break
    sleep 0.05
done
"$root/tools/recorder-plug.sh" plug "$state" "$work/recorder" COM9 > /dev/null
export ROVIK_RECSIM_PORT=COM9 ROVIK_RECSIM_CONTROL=COM10
wine "$@"
