# Recorder simulators for rovik's shell tests, sourced once $simulator and $work
# are set. start NAME ARGS... runs one whose port is the link $work/NAME (its
# output in $work/NAME.out) and waits for the link; pids holds every process the
# test started, and stop_processes ends them (call it from the EXIT trap). The
# test defines fail.
pids=()

stop_processes() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
}

start() {
    local name=$1
    shift
    "$simulator" "$@" "$work/$name" >"$work/$name.out" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do [ -L "$work/$name" ] && return; sleep 0.05; done
    fail "simulator $name did not start"
}
