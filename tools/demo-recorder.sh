#!/bin/bash
# Unplugs and plugs the demo recorder of `make run`, or changes its state, while
# the manager runs.
#
#   demo-recorder.sh unplug [STATE]
#   demo-recorder.sh plug [STATE]
#   demo-recorder.sh set KEY VALUE [STATE]   (keys of tools/recsim/README.md, e.g. battery 30)
#
# STATE is the folder run-manager.sh made (default build/win/manager-run).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
command=${1:-}
case "$command" in
set) state=${4:-$root/build/win/manager-run} ;;
plug | unplug) state=${2:-$root/build/win/manager-run} ;;
*) echo "usage: demo-recorder.sh unplug|plug [STATE] | set KEY VALUE [STATE]" >&2; exit 2 ;;
esac
[ -f "$state/env" ] || { echo "demo-recorder: no running manager in $state" >&2; exit 1; }
control="$state/recorder-control"
driver="$(dirname "$state")/tests/guidriver.exe"
# shellcheck source=tools/recsim-control.sh
source "$root/tools/recsim-control.sh"

# Tells the manager's windows that the devices changed, as Windows does on plugging.
device_change() {
    # shellcheck disable=SC1091
    source "$state/env"
    wine "$driver" --out "$state/driver.out" devicechange > /dev/null 2>&1 || true
}

failed() {
    echo "demo-recorder: $1 failed (is the simulator still running?)" >&2
    exit 1
}

case "$command" in
unplug)
    recsim_unplug "$control" "$state" || failed unplugging
    device_change
    echo "demo-recorder: unplugged"
    ;;
plug)
    recsim_plug "$control" "$state" "$state/recorder" || failed plugging
    device_change
    echo "demo-recorder: plugged in"
    ;;
set)
    recsim_say "$control" set "$2" "$3"
    echo ok
    ;;
esac
