# shellcheck shell=bash
# The timers list and the timer setup dialog against the simulator's five timers.

TIMERS="Таймеры"
TIMER_SETUP="Настройка таймера"
TIMER_LIST=1053

# The recorder time of a local wall-clock text, seconds since 1900.
recorder_time() { echo $(($(date -u -d "$1" +%s) + 2208988800)); }

# timer_writes: the timer writes (opcode 17) of the request log, bytes only.
timer_writes() { sim log | awk '$2 == "17" { $1 = ""; sub(/^ /, ""); print }'; }

# le32 N: the four little-endian bytes of N as the log spells them.
le32() { printf '%02x %02x %02x %02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }

# open_timers: the timers window opened from the main window.
open_timers() {
    must click "$E2E_MAIN" 1010
    expect_window "$TIMERS"
}

# expect_row ROW CELLS...: the list's row shows exactly these cells (tab-joined)
# within ROW_WAIT tenths of a second (default 30).
expect_row() {
    local row=$1 wanted tries=${ROW_WAIT:-30}
    shift
    wanted=$(printf '%s\t' "$@")
    wanted=${wanted%$'\t'}
    while [ $tries -gt 0 ]; do
        drv listview "$TIMERS" $TIMER_LIST && [ "$(sed -n "$((row + 1))p" <<< "$DRV" | cut -f2-)" = "$wanted" ] && return 0
        sleep 0.2
        tries=$((tries - 1))
    done
    e2e_fail "row $row shows '$(sed -n "$((row + 1))p" <<< "$DRV" | cut -f2-)', expected '$wanted'"
}

scenario_timers_list() {
    local t0 past boundary
    t0=$(recorder_time '2030-05-05 10:00:00')
    past=$((t0 - 3600))
    # Timer 4 repeats hourly from 09:00:20, so its next switch-on moves from 10:00 to
    # 11:00 twenty seconds after the clock was set: the list follows the clock.
    boundary=$((t0 - 3600 + 20))
    sim_start \
        --timer "0:0,$((t0 + 3600)),600,0" \
        --timer "1:3,$((t0 + 86400)),5400,0" \
        --timer "2:1,$past,600,0" \
        --timer "3:5,$boundary,600,3600" \
        --timer "4:5,$past,600,0"
    manager_start
    sim set clock "$t0" > /dev/null
    plug
    expect_connected_view
    sim clear-log > /dev/null
    open_timers
    # Opening reads the five timers in order and nothing else.
    local reads
    reads=$(sim log | awk '{ $1 = ""; sub(/^ /, ""); print }' | grep -v '^0[05]$' | tr '\n' ',')
    [ "$reads" = "16 00,16 01,16 02,16 03,16 04," ] || e2e_fail "opening sent: $reads"

    expect_row 0 "Таймер 1" "" "" "" "" ""
    expect_row 1 "Таймер 2" "Да" "06.05.2030 в 10:00" "1 час 30 минут" "" "06.05.2030 в 10:00"
    expect_row 2 "Таймер 3" "" "05.05.2030 в 09:00" "10 минут" "" ""
    expect_row 3 "Таймер 4" "" "05.05.2030 в 09:00" "10 минут" "1 час" "05.05.2030 в 10:00"
    # Repeating with period 0: red, no next switch-on, its period shown as it stands.
    expect_row 4 "Таймер 5" "" "05.05.2030 в 09:00" "10 минут" "0 секунд" ""
    must listview-images "$TIMERS" $TIMER_LIST
    [ "$DRV" = "0 1 2 1 2" ] || e2e_fail "the balls are $DRV, expected grey green red green red"
    drv listview "$TIMERS" $TIMER_LIST
    [[ $(head -1 <<< "$DRV") == S* ]] || e2e_fail "the first row is not selected"
    # The picture with the grey ball out of the selection's tint.
    must select-row "$TIMERS" $TIMER_LIST 1
    e2e_shot timers-balls "$TIMERS"

    # Past 10:00:20 the repeating timer's next switch-on is an hour on, without any click.
    ROW_WAIT=250 expect_row 3 "Таймер 4" "" "05.05.2030 в 09:00" "10 минут" "1 час" "05.05.2030 в 11:00"
    e2e_shot timers-after-boundary "$TIMERS"

    # Cancel writes nothing.
    must click "$TIMERS" 2
    expect_gone "$TIMERS"
    [ -z "$(timer_writes)" ] || e2e_fail "Cancel wrote: $(timer_writes)"
    manager_stop
}

scenario_timers_edit() {
    local t0 start
    t0=$(recorder_time '2030-05-05 10:00:00')
    start=$((t0 + 86400))
    sim_start --clock "$t0" --timer "0:0,$((t0 + 3600)),600,0" --timer "1:3,$start,5400,0"
    manager_start
    plug
    expect_connected_view
    open_timers

    # A double click opens the disabled timer: only its check box can be used.
    must dblclick-row "$TIMERS" $TIMER_LIST 0
    expect_window "$TIMER_SETUP"
    expect_enabled "$TIMER_SETUP" 1051 1
    for id in 1059 1005 1008 1017 1060 1041 1043 1042 1044 1052 1053 1058 1045 1047 1049; do
        expect_enabled "$TIMER_SETUP" $id 0
    done
    e2e_shot timer-setup-disabled "$TIMER_SETUP"
    must click "$TIMER_SETUP" 2
    expect_gone "$TIMER_SETUP"

    # Enter opens the selected timer, enabled but not repeating.
    must select-row "$TIMERS" $TIMER_LIST 1
    must key "$TIMERS" $TIMER_LIST 13
    expect_window "$TIMER_SETUP"
    expect_text "$TIMER_SETUP" 1041 1
    expect_text "$TIMER_SETUP" 1042 30
    must picker "$TIMER_SETUP" 1005
    [[ $DRV == "2030-05-06 "* ]] || e2e_fail "the date picker shows '$DRV'"
    for id in 1005 1041 1052 1053; do expect_enabled "$TIMER_SETUP" $id 1; done
    for id in 1058 1045 1046 1047 1049; do expect_enabled "$TIMER_SETUP" $id 0; done

    # 1001 hours is refused, 1000 taken; with repeat on, 365 days 1 minute is refused.
    must settext "$TIMER_SETUP" 1041 1001
    must settext "$TIMER_SETUP" 1042 0
    must click "$TIMER_SETUP" 1
    expect_box "Неправильная длительность."
    answer_box 1
    expect_window "$TIMER_SETUP"
    must settext "$TIMER_SETUP" 1041 1000
    must click "$TIMER_SETUP" 1052
    expect_enabled "$TIMER_SETUP" 1045 1
    must settext "$TIMER_SETUP" 1045 365
    must settext "$TIMER_SETUP" 1047 0
    must settext "$TIMER_SETUP" 1049 1
    e2e_shot timer-setup-enabled "$TIMER_SETUP"
    must click "$TIMER_SETUP" 1
    expect_box "Неправильный период повтора."
    answer_box 1
    must settext "$TIMER_SETUP" 1049 0
    must click "$TIMER_SETUP" 1
    expect_gone "$TIMER_SETUP"
    expect_row 1 "Таймер 2" "Да" "06.05.2030 в 10:00" "41 день 16 часов" "365 дней" \
        "06.05.2030 в 10:00"

    # OK writes exactly the changed timer: enabled, priority and repeat, the same start.
    sim clear-log > /dev/null
    must click "$TIMERS" 1
    expect_gone "$TIMERS"
    local expected
    expected="17 01 07 $(le32 "$start") $(le32 3600000) $(le32 31536000)"
    [ "$(timer_writes)" = "$expected" ] || e2e_fail "OK wrote '$(timer_writes)', expected '$expected'"
    manager_stop
}

scenario_timers_at_150() {
    local t0
    t0=$(recorder_time '2030-05-05 10:00:00')
    sim_start --clock "$t0" --timer "0:0,$t0,600,0" --timer "1:1,$((t0 + 60)),600,0" \
        --timer "2:1,$((t0 - 60)),600,0"
    screen_dpi 144
    manager_start
    plug
    expect_connected_view
    open_timers
    must select-row "$TIMERS" $TIMER_LIST 4
    must listview-images "$TIMERS" $TIMER_LIST
    [ "$DRV" = "0 1 2 0 0" ] || e2e_fail "the balls are $DRV"
    # The balls are drawn at 24 pixels from the 16-pixel bitmap, not stretched by the system.
    e2e_shot timers-150 "$TIMERS"
    must click "$TIMERS" 2
    expect_gone "$TIMERS"
    manager_stop
}
