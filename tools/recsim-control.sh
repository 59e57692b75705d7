# shellcheck shell=bash
# Shell helpers for the recorder simulator (tools/recsim): starting it, one
# line over its control channel, plugging it into and out of a Wine prefix
# made by tools/wineenv.sh. Sourced by the GUI end-to-end tests, `make run`,
# tools/demo-recorder.sh and the link benchmarks; defines functions only.

RECSIM_TOOLS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# recsim_start SIMULATOR PTY_LINK CONTROL OUTPUT [OPTION...]: starts the
# simulator in the background (its pid in RECSIM_PID, its output in OUTPUT)
# with its recorder at PTY_LINK and, unless CONTROL is empty, its control
# channel at CONTROL. Returns 1 when they are not there within five seconds.
recsim_start() {
    local simulator=$1 recorder=$2 control=$3 output=$4
    shift 4
    rm -f "$recorder"
    local arguments=("$@")
    if [ -n "$control" ]; then
        rm -f "$control"
        arguments=(--control "$control" "$@")
    fi
    "$simulator" "${arguments[@]}" "$recorder" > "$output" 2>&1 &
    RECSIM_PID=$!
    local tries=50
    while { [ ! -e "$recorder" ] || { [ -n "$control" ] && [ ! -e "$control" ]; }; } &&
        [ $tries -gt 0 ]; do
        sleep 0.1
        tries=$((tries - 1))
    done
    [ -e "$recorder" ] && { [ -z "$control" ] || [ -e "$control" ]; }
}

# recsim_stop: ends the simulator recsim_start started, if it still runs.
recsim_stop() {
    if [ -n "${RECSIM_PID:-}" ]; then
        kill "$RECSIM_PID" 2> /dev/null || true
        wait "$RECSIM_PID" 2> /dev/null || true
        RECSIM_PID=""
    fi
}

# recsim_say CONTROL COMMAND...: one line to the control channel; the answer's
# lines before the final "ok" on stdout. Returns 1 on an "error" line (copied
# to stderr) or when no answer comes within five seconds.
recsim_say() {
    local control=$1 fd line status=1
    shift
    exec {fd}<> "$control"
    printf '%s\n' "$*" >&"$fd"
    while IFS= read -r -t 5 -u "$fd" line; do
        line=${line%$'\r'}
        if [ "$line" = ok ]; then
            status=0
            break
        fi
        if [[ $line == error* ]]; then
            echo "$line" >&2
            break
        fi
        echo "$line"
    done
    exec {fd}>&-
    return $status
}

# recsim_drain CONTROL: reads and drops the answer to a command that someone
# else (a Windows program) wrote to the channel.
recsim_drain() {
    local fd line
    exec {fd}<> "$1"
    while IFS= read -r -t 2 -u "$fd" line; do
        line=${line%$'\r'}
        [ "$line" = ok ] || [[ $line == error* ]] && break
    done
    exec {fd}>&-
}

# recsim_plug CONTROL STATE PTY_LINK: the simulated recorder answers again and
# appears in the prefix of STATE as COM9. Telling the windows is the caller's.
recsim_plug() {
    recsim_say "$1" plug > /dev/null || return 1
    "$RECSIM_TOOLS/recorder-plug.sh" plug "$2" "$3" COM9 > /dev/null
}

# recsim_unplug CONTROL STATE: the recorder stops answering and leaves the prefix.
recsim_unplug() {
    recsim_say "$1" vanish > /dev/null || return 1
    "$RECSIM_TOOLS/recorder-plug.sh" unplug "$2" > /dev/null
}
