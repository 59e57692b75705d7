#!/bin/bash
# A Wine environment for headless tests and demos.
#
#   wineenv.sh start STATE_DIR          fresh prefix from a cached template, own Xvfb and wineserver
#   wineenv.sh stop STATE_DIR           ends only what `start` started
#   wineenv.sh restart-server STATE_DIR ends the wineserver (registry flushed to disk) and starts it again
#   wineenv.sh run STATE_DIR CMD...     runs CMD with the environment
#
# `start` writes STATE_DIR/env, a file to source: WINEPREFIX, DISPLAY, WINEDEBUG,
# WINEDLLOVERRIDES, LOCPATH, LANG. The template prefix (fonts copied in, Wine's
# virtual desktop, crash dialog off) and the generated Russian locale live in
# $ROVIK_WINE_CACHE (default build/wine-cache); nothing outside it and STATE_DIR
# is touched. With ROVIK_WINE_DISPLAY set, that X display is used instead of an own Xvfb.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cache=${ROVIK_WINE_CACHE:-$root/build/wine-cache}
desktop_size=1024x768

die() { echo "wineenv: $*" >&2; exit 1; }

# The settings every Wine program here runs with, as shell lines: the template's
# set-up takes them directly, STATE_DIR/env carries them after the prefix and display.
env_lines() {
    cat <<ENV
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LOCPATH="$cache/locale"
unset LC_ALL LC_CTYPE LC_MESSAGES LC_TIME LC_NUMERIC LC_COLLATE
export LANG=ru_RU.UTF-8
ENV
}

base_env() { eval "$(env_lines)"; }

# Waits until the pid has gone, at most $2 tenths of a second.
wait_gone() {
    local pid=$1 tenths=$2
    while kill -0 "$pid" 2>/dev/null && [ "$tenths" -gt 0 ]; do
        sleep 0.1
        tenths=$((tenths - 1))
    done
}

make_locale() {
    [ -d "$cache/locale/ru_RU.UTF-8" ] && return
    mkdir -p "$cache/locale"
    localedef -i ru_RU -f UTF-8 "$cache/locale/ru_RU.UTF-8" 2>/dev/null ||
        [ -d "$cache/locale/ru_RU.UTF-8" ] || die "cannot generate the ru_RU.UTF-8 locale"
}

make_template() {
    [ -f "$cache/template/.ready" ] && return
    rm -rf "$cache/template"
    mkdir -p "$cache/template"
    (
        base_env
        export WINEPREFIX="$cache/template/prefix"
        export DISPLAY=
        wineboot -i > "$cache/template/boot.log" 2>&1 || wine wineboot -i > "$cache/template/boot.log" 2>&1
        fonts="$WINEPREFIX/drive_c/windows/Fonts"
        mkdir -p "$fonts"
        cp /usr/share/wine/fonts/*.ttf "$fonts/" 2>/dev/null || true
        cat > "$cache/template/settings.reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine\Explorer]
"Desktop"="Default"

[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]
"Default"="1024x768"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000
REG
        wine regedit /S "$cache/template/settings.reg" >> "$cache/template/boot.log" 2>&1
        wineserver -w
    )
    touch "$cache/template/.ready"
}

start() {
    local state=$1
    mkdir -p "$state" "$cache"
    state=$(cd "$state" && pwd)
    [ -f "$state/pids" ] && stop "$state"
    (
        flock 9
        make_locale
        make_template
    ) 9> "$cache/.lock"

    rm -rf "$state/prefix"
    cp -a "$cache/template/prefix" "$state/prefix"

    local display pids=""
    if [ -n "${ROVIK_WINE_DISPLAY:-}" ]; then
        display=$ROVIK_WINE_DISPLAY
    else
        rm -f "$state/display"
        Xvfb -displayfd 3 -screen 0 ${desktop_size}x24 -nolisten tcp \
            3> "$state/display" > "$state/xvfb.log" 2>&1 &
        pids="$!"
        local tries=50
        while [ ! -s "$state/display" ] && [ $tries -gt 0 ]; do sleep 0.1; tries=$((tries - 1)); done
        [ -s "$state/display" ] || die "Xvfb did not start (see $state/xvfb.log)"
        display=":$(head -n1 "$state/display")"
    fi

    {
        echo "export WINEPREFIX=\"$state/prefix\""
        echo "export DISPLAY=\"$display\""
        # The shell's recycle bin (and Wine's menu entries) stay in here, not
        # among the user's own files.
        echo "export XDG_DATA_HOME=\"$state/data\""
        env_lines
    } > "$state/env"
    echo "$pids" > "$state/pids"
    start_server "$state"
    echo "wineenv: ready in $state (DISPLAY=$display)"
}

start_server() {
    local state=$1
    (
        # shellcheck disable=SC1091
        source "$state/env"
        wineserver -f -p > "$state/wineserver.log" 2>&1 &
        echo $! > "$state/wineserver.pid"
        # Start the services and the desktop now, with their output in a file, so that
        # no later program's output pipe is held open by them.
        wine wineboot > "$state/boot.log" 2>&1
        wine cmd /c exit > "$state/desktop.log" 2>&1 || true
    )
}

stop_server() {
    local state=$1
    [ -f "$state/env" ] || return 0
    (
        # shellcheck disable=SC1091
        source "$state/env"
        wineserver -k > /dev/null 2>&1 || true
    )
    if [ -f "$state/wineserver.pid" ]; then
        wait_gone "$(cat "$state/wineserver.pid")" 100
        rm -f "$state/wineserver.pid"
    fi
}

stop() {
    local state=$1
    [ -d "$state" ] || return 0
    stop_server "$state"
    if [ -f "$state/pids" ]; then
        for pid in $(cat "$state/pids"); do
            kill "$pid" 2>/dev/null || true
            wait_gone "$pid" 50
        done
        rm -f "$state/pids"
    fi
    echo "wineenv: stopped $state"
}

command=${1:-}
state=${2:-}
[ -n "$command" ] && [ -n "$state" ] || die "usage: wineenv.sh start|stop|restart-server|run STATE_DIR [CMD...]"
case "$command" in
start) start "$state" ;;
stop) stop "$state" ;;
restart-server)
    stop_server "$state"
    start_server "$state"
    ;;
run)
    shift 2
    # shellcheck disable=SC1091
    source "$state/env"
    exec "$@"
    ;;
*) die "unknown command $command" ;;
esac
