# Shared parts of the GUI end-to-end scenarios: the Wine environment, the
# recorder simulator and its plugging, the manager process, the GUI driver and
# screenshots. Sourced by scenarios.sh.
#
# Every Wine program's answer is read from a file: never through a pipe.

# shellcheck source=tools/recsim-control.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/recsim-control.sh"

E2E_MAIN="Менеджер"
E2E_BOX="@box"
E2E_BOX_TEXT=65535
E2E_BOX_CAPTION="RovikManager"

e2e_fail() {
    echo "FAILED [$E2E_NAME]: $*" >&2
    if [ -n "${E2E_WORK:-}" ] && [ -f "${E2E_WORK}/driver.out" ]; then
        echo "  last driver answer: $(cat "$E2E_WORK/driver.out")" >&2
    fi
    e2e_shot "failure-$E2E_NAME" || true
    exit 1
}

e2e_note() { echo "[$E2E_NAME] $*"; }

# e2e_init WIN_TREE NATIVE_TREE NAME
e2e_init() {
    E2E_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    E2E_WIN=$(cd "$1" && pwd)
    E2E_NATIVE=$(cd "$2" && pwd)
    E2E_NAME=$3
    E2E_EXE="$E2E_WIN/src/RovikManager.exe"
    E2E_DRIVER="$E2E_WIN/tests/guidriver.exe"
    E2E_SIM="$E2E_NATIVE/tools/recsim/rovik-recsim"
    # Screenshots go next to the build trees: build/screenshots for build/win.
    E2E_SHOTS=${ROVIK_SCREENSHOTS:-$(dirname "$E2E_WIN")/screenshots}
    E2E_WORK="$E2E_WIN/e2e/$E2E_NAME"
    [ -f "$E2E_EXE" ] || e2e_fail "$E2E_EXE is missing"
    [ -f "$E2E_DRIVER" ] || e2e_fail "$E2E_DRIVER is missing"
    [ -x "$E2E_SIM" ] || e2e_fail "$E2E_SIM is missing (build the native tree)"
    rm -rf "$E2E_WORK"
    mkdir -p "$E2E_WORK" "$E2E_SHOTS"
    rm -f "$E2E_SHOTS/failure-$E2E_NAME.png"
    E2E_OWN_ENV=0
    if [ -n "${ROVIK_WINE_STATE:-}" ] && [ -f "$ROVIK_WINE_STATE/env" ]; then
        E2E_STATE=$ROVIK_WINE_STATE
    else
        E2E_STATE="$E2E_WORK/wine"
        E2E_OWN_ENV=1
        "$E2E_ROOT/tools/wineenv.sh" start "$E2E_STATE" > /dev/null
    fi
    # shellcheck disable=SC1091
    source "$E2E_STATE/env"
    E2E_MANAGER_PID=""
    trap e2e_cleanup EXIT
    "$E2E_ROOT/tools/recorder-plug.sh" unplug "$E2E_STATE" > /dev/null
}

e2e_cleanup() {
    if [ -n "$E2E_MANAGER_PID" ]; then
        kill "$E2E_MANAGER_PID" 2>/dev/null || true
        wait "$E2E_MANAGER_PID" 2>/dev/null || true
    fi
    # Settings a scenario changed in the shared prefix go back before the next scenario.
    for hook in ${E2E_CLEANUP_HOOKS:-}; do
        "$hook" || true
    done
    for pid in ${E2E_EXTRA_PIDS:-}; do
        kill "$pid" 2>/dev/null || true
    done
    "$E2E_ROOT/tools/recorder-plug.sh" unplug "$E2E_STATE" > /dev/null 2>&1 || true
    recsim_stop
    if [ "$E2E_OWN_ENV" = 1 ]; then
        "$E2E_ROOT/tools/wineenv.sh" stop "$E2E_STATE" > /dev/null 2>&1 || true
    fi
}

# ---- the GUI driver ----

# drv COMMAND ARGS...: runs the driver; its answer is in $DRV; the driver's status returned.
drv() {
    local status=0 started=$SECONDS
    [ -z "${E2E_TRACE:-}" ] || started=$(date +%s%N)
    wine "$E2E_DRIVER" --out "$E2E_WORK/driver.out" "$@" > /dev/null 2>&1 || status=$?
    [ -z "${E2E_TRACE:-}" ] || echo "  drv $* -> $status in $((($(date +%s%N) - started) / 1000000)) ms" >&2
    DRV=""
    [ -f "$E2E_WORK/driver.out" ] && DRV=$(tr -d '\r' < "$E2E_WORK/driver.out")
    DRV=${DRV%$'\n'}
    return $status
}

# must COMMAND ARGS...: the driver command must succeed.
must() { drv "$@" || e2e_fail "driver: $*"; }

# expect_text WINDOW ID TEXT [TIMEOUT]: waits until the control shows TEXT.
expect_text() {
    drv wait-text "$1" "$2" "$3" "${4:-3000}" || e2e_fail "control $2 of '$1' shows '$DRV', expected '$3'"
}

expect_enabled() {
    drv wait-enabled "$1" "$2" "$3" "${4:-3000}" || e2e_fail "control $2 of '$1' is not enabled=$3"
}

expect_visible() {
    drv wait-visible "$1" "$2" "$3" "${4:-3000}" || e2e_fail "control $2 of '$1' is not visible=$3"
}

expect_window() {
    drv wait-window "$1" "${2:-5000}" || e2e_fail "window '$1' did not appear"
}

expect_gone() {
    drv wait-gone "$1" "${2:-5000}" || e2e_fail "window '$1' did not close"
}

# expect_box TEXT: a message box with TEXT is open; captioned with the program's title.
expect_box() {
    expect_window "$E2E_BOX"
    must text "$E2E_BOX" "$E2E_BOX_TEXT"
    [ "$DRV" = "$1" ] || e2e_fail "message box says '$DRV', expected '$1'"
    must caption "$E2E_BOX"
    [ "$DRV" = "$E2E_BOX_CAPTION" ] || e2e_fail "message box caption '$DRV'"
}

# answer_box BUTTON_ID: presses a button of the open message box and waits until it closes.
answer_box() {
    must click "$E2E_BOX" "$1"
    expect_gone "$E2E_BOX"
}

# wait_answer TENTHS EXPECTED COMMAND ARGS...: repeats the driver command every
# tenth of a second until its answer is EXPECTED; 1 when it never is (the last
# answer in $DRV).
wait_answer() {
    local tries=$1 expected=$2
    shift 2
    while [ "$tries" -gt 0 ]; do
        drv "$@" && [ "$DRV" = "$expected" ] && return 0
        sleep 0.1
        tries=$((tries - 1))
    done
    return 1
}

# expect_progress WINDOW ID "POSITION RRGGBB CAPTION" [TIMEOUT_TENTHS]
expect_progress() {
    wait_answer "${4:-30}" "$3" progress "$1" "$2" || e2e_fail "bar $2 shows '$DRV', expected '$3'"
}

# e2e_shot NAME [WINDOW]: a screenshot of the screen, or cropped to the window.
e2e_shot() {
    local name=$1 window=${2:-}
    local file="$E2E_SHOTS/$name.png"
    if [ -n "$window" ] && drv rect "$window" 2000; then
        local x y w h
        read -r x y w h <<< "$DRV"
        x=$((x < 8 ? 0 : x - 8))
        y=$((y < 8 ? 0 : y - 8))
        import -window root -crop "$((w + 16))x$((h + 16))+$x+$y" +repage "$file" 2>/dev/null
    else
        import -window root "$file" 2>/dev/null
    fi
    e2e_note "screenshot $file"
}

# registry_key KEY: the values of a registry key as the export file lists them
# (UTF-8, no carriage returns); nothing when the key is not there.
registry_key() {
    local file="$E2E_WORK/registry.reg"
    rm -f "$file"
    wine reg export "$1" "$file" /y > /dev/null 2>&1 || true
    [ -f "$file" ] || return 0
    iconv -f UTF-16LE -t UTF-8 "$file" | tr -d '\r'
}

# ---- the simulated recorder ----

# sim_start [--KEY VALUE]...: starts the simulator (not plugged in yet).
sim_start() {
    recsim_start "$E2E_SIM" "$E2E_WORK/recorder" "$E2E_WORK/control" "$E2E_WORK/recsim.log" \
        --log "$E2E_WORK/recsim-requests.log" "$@" || e2e_fail "the simulator did not start"
}

# sim COMMAND...: one control command; its answer lines (without the final "ok") on stdout.
sim() { recsim_say "$E2E_WORK/control" "$@"; }

# sim_drain: reads and drops the answer to a command that someone else sent.
sim_drain() { recsim_drain "$E2E_WORK/control"; }

# The simulator's control channel as the Windows programs see it.
sim_control_windows_path() { echo "Z:${E2E_WORK//\//\\}\\control"; }

# sim_value KEY: one value of the simulator's state.
sim_value() { sim state | awk -v k="$1" '$1 == k { $1 = ""; sub(/^ /, ""); print; exit }'; }

# plug: the recorder appears (device key, port link) and Windows says so.
plug() {
    recsim_plug "$E2E_WORK/control" "$E2E_STATE" "$E2E_WORK/recorder"
    must devicechange
}

# unplug: the recorder goes away (port gone, device key gone) and Windows says so.
unplug() {
    recsim_unplug "$E2E_WORK/control" "$E2E_STATE"
    must devicechange
}

# ---- the manager ----

# expect_exit PID TENTHS MESSAGE: fails with MESSAGE unless process PID ends
# within TENTHS tenths of a second.
expect_exit() {
    local pid=$1 tries=$2
    while kill -0 "$pid" 2>/dev/null && [ "$tries" -gt 0 ]; do
        sleep 0.1
        tries=$((tries - 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
        e2e_fail "$3"
    fi
}

manager_start() {
    wine "$E2E_EXE" "$@" > "$E2E_WORK/manager.log" 2>&1 &
    E2E_MANAGER_PID=$!
    expect_window "$E2E_MAIN" 15000
}

manager_stop() {
    drv close "$E2E_MAIN" 2000 || true
    expect_exit "$E2E_MANAGER_PID" 50 "the manager did not end when its window closed"
    wait "$E2E_MANAGER_PID" 2>/dev/null || true
    E2E_MANAGER_PID=""
}

# Control ids of the main window.
SERIAL=1002
FIRMWARE=1003
BATTERY=1004
DATE=1005
TIME=1008
RECORDER_BUTTONS="1006 1009 1010 1007 7"
SERVICE=1078

# The main window's recorder part is empty and disabled, the rest usable.
expect_disconnected_view() {
    local timeout=${1:-3000} checks=()
    for id in $SERIAL $FIRMWARE $DATE $TIME; do
        checks+=(wait-text "$E2E_MAIN" "$id" "" "$timeout" ";")
    done
    for id in $BATTERY $RECORDER_BUTTONS $SERVICE; do
        checks+=(wait-enabled "$E2E_MAIN" "$id" 0 "$timeout" ";")
    done
    for id in 1011 1020 1014 1013 1017 1015 1016 1012 3 2; do
        checks+=(wait-enabled "$E2E_MAIN" "$id" 1 "$timeout" ";")
    done
    drv "${checks[@]}" || e2e_fail "the disconnected view is not shown"
}

# The main window shows the recorder (serial number $1, default 1234) with its buttons usable.
expect_connected_view() {
    local checks=(wait-text "$E2E_MAIN" $SERIAL "${1:-1234}" "${2:-3000}")
    for id in $BATTERY $RECORDER_BUTTONS $SERVICE; do
        checks+=(";" wait-enabled "$E2E_MAIN" "$id" 1 3000)
    done
    drv "${checks[@]}" || e2e_fail "the connected view is not shown"
}

# The recorder's time now, seconds since 1900 of the local wall clock.
local_recorder_now() {
    local offset
    offset=$(date +%z)
    local sign=${offset:0:1} hours=$((10#${offset:1:2})) minutes=$((10#${offset:3:2}))
    local seconds=$((hours * 3600 + minutes * 60))
    [ "$sign" = "-" ] && seconds=$((-seconds))
    echo $(($(date +%s) + seconds + 2208988800))
}
