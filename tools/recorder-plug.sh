#!/bin/bash
# Plugs a simulated recorder into a Wine prefix made by tools/wineenv.sh, and
# unplugs it again.
#
#   recorder-plug.sh plug STATE_DIR PTY_LINK [COMn]   (COMn defaults to COM9)
#   recorder-plug.sh unplug STATE_DIR
#
# plug writes the device's key, which the device installer lists among the ports:
#   HKLM\System\CurrentControlSet\Enum\USB\VID_7E21&PID_0C3A&MI_00\ROVIK_COMn
#     ClassGUID = {4d36e978-e325-11ce-bfc1-08002be10318}
#     Device Parameters\PortName = COMn
# and links $WINEPREFIX/dosdevices/comn to PTY_LINK (the link rovik-recsim made).
# unplug removes every device key and port link that plug made in that prefix.
# Use a port number above the host's real serial ports (Wine maps those itself).
set -euo pipefail

die() { echo "recorder-plug: $*" >&2; exit 1; }

device_key='HKLM\System\CurrentControlSet\Enum\USB\VID_7E21&PID_0C3A&MI_00'
ports_class='{4d36e978-e325-11ce-bfc1-08002be10318}'

command=${1:-}
state=${2:-}
[ -n "$command" ] && [ -n "$state" ] || die "usage: recorder-plug.sh plug STATE_DIR PTY_LINK [COMn] | unplug STATE_DIR"
[ -f "$state/env" ] || die "$state/env is missing: run tools/wineenv.sh start $state first"
# shellcheck disable=SC1091
source "$state/env"
record="$state/recorder-ports"
log="$state/recorder-plug.log"

# wine reg add, tried again when it fails: a freshly started prefix under load
# has been seen to refuse the first write of a new key.
reg_add() {
    local try
    for try in 1 2 3; do
        wine reg add "$@" /f >> "$log" 2>&1 && return 0
        echo "recorder-plug: reg add failed (try $try)" >> "$log"
        sleep 0.5
    done
    return 1
}

case "$command" in
plug)
    link=${3:-}
    port=${4:-COM9}
    [ -n "$link" ] || die "plug needs the simulator's PTY_LINK"
    [[ "$port" =~ ^[Cc][Oo][Mm][0-9]+$ ]] || die "the port is named COMn, not '$port'"
    port=${port^^}
    case "$link" in /*) ;; *) link="$PWD/$link" ;; esac
    instance="$device_key\\ROVIK_$port"
    reg_add "$instance" /v ClassGUID /t REG_SZ /d "$ports_class" ||
        die "cannot write $instance (see $log)"
    reg_add "$instance\\Device Parameters" /v PortName /t REG_SZ /d "$port" ||
        die "cannot write the port name (see $log)"
    ln -sfn "$link" "$WINEPREFIX/dosdevices/${port,,}"
    grep -qx "${port,,}" "$record" 2>/dev/null || echo "${port,,}" >> "$record"
    echo "recorder-plug: $port -> $link"
    ;;
unplug)
    wine reg delete "$device_key" /f > /dev/null 2>&1 || true
    if [ -f "$record" ]; then
        while read -r port; do
            [ -n "$port" ] && rm -f "$WINEPREFIX/dosdevices/$port"
        done < "$record"
        rm -f "$record"
    fi
    echo "recorder-plug: unplugged"
    ;;
*) die "unknown command $command" ;;
esac
