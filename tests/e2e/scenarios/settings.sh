# shellcheck shell=bash
# The recording settings window against the simulator: what it reads and
# writes, its meters, its checks and its firmware gates.

SETTINGS="Настройки"

# settings_requests: the requests since the last clear-log, bytes only, without
# the main window's pings and battery reads.
settings_requests() { sim log | awk '{ $1 = ""; sub(/^ /, ""); print }' | grep -v '^0[05]$' || true; }

# settings_writes: the writes among them (settings, auto detect, watermarks, commit).
settings_writes() { settings_requests | grep -E '^(03|09|0c|0f|11|13|15|24|26)( |$)' || true; }

open_settings() {
    must click "$E2E_MAIN" 1006
    expect_window "$SETTINGS"
}

# expect_meter ID VALUE: the level meter shows VALUE within two seconds.
expect_meter() {
    local tries=20
    while [ $tries -gt 0 ]; do
        drv progress "$SETTINGS" "$1" && [ "${DRV%% *}" = "$2" ] && return 0
        sleep 0.1
        tries=$((tries - 1))
    done
    e2e_fail "meter $1 shows '${DRV%% *}', expected $2"
}

# forget_gain_diff: the window's remembered choice of separate gains goes, now
# and when the scenario ends, so that no scenario sees another's.
forget_gain_diff() {
    wine reg delete 'HKCU\Software\Vorlent Labs\Rovik-15 Manager\RecordSetupDlg' /f > /dev/null 2>&1 || true
}

# expect_no_box: no message box came up.
expect_no_box() { if drv wait-window "$E2E_BOX" 300; then e2e_fail "a message box: $(drv text "$E2E_BOX" $E2E_BOX_TEXT; echo "$DRV")"; fi; }

scenario_settings_gain_and_meters() {
    sim_start --gain 0,0,0 --sources 1,1,2 --levels 60,60
    forget_gain_diff
    E2E_CLEANUP_HOOKS="${E2E_CLEANUP_HOOKS:-} forget_gain_diff"
    manager_start
    plug
    expect_connected_view
    sim clear-log > /dev/null
    open_settings
    expect_meter 1016 60
    local reads
    reads=$(settings_requests | grep -v '^0[ad]$' | tr '\n' ',')
    [ "$reads" = "08,0e,0b,14,10,12,23,25," ] || e2e_fail "opening read: $reads"
    expect_text "$SETTINGS" 1028 0
    expect_enabled "$SETTINGS" 1020 1
    [ -z "$(settings_writes)" ] || e2e_fail "opening wrote: $(settings_writes)"

    # Home takes the left slider to -18; the right one follows and one write carries both.
    sim clear-log > /dev/null
    must key "$SETTINGS" 1020 0x24
    expect_text "$SETTINGS" 1028 -18
    expect_text "$SETTINGS" 1029 -18
    sleep 0.3
    [ "$(settings_writes)" = "09 ee ee 00" ] || e2e_fail "the gain went out as '$(settings_writes)'"

    # The meters follow the recorder's levels.
    sim set levels 66,52 > /dev/null
    expect_meter 1016 66
    expect_meter 1022 52
    e2e_shot settings-meters-low "$SETTINGS"
    sim set levels 88,80 > /dev/null
    expect_meter 1016 88
    expect_meter 1022 80
    e2e_shot settings-meters-loud "$SETTINGS"

    # Separate gains: the right slider moves alone, and the choice outlives the window.
    must click "$SETTINGS" 1122
    sim clear-log > /dev/null
    must key "$SETTINGS" 1021 0x27
    expect_text "$SETTINGS" 1029 -17
    expect_text "$SETTINGS" 1028 -18
    sleep 0.3
    [ "$(settings_writes)" = "09 ee ef 00" ] || e2e_fail "the right gain went out as '$(settings_writes)'"
    must click "$SETTINGS" 1
    expect_gone "$SETTINGS"
    open_settings
    must checked "$SETTINGS" 1122
    [ "$DRV" = 1 ] || e2e_fail "separate gains were not remembered"
    drv text "$SETTINGS" 1029
    [ "$DRV" = -17 ] || e2e_fail "the right gain reads back as '$DRV'"

    # Automatic gain disables the sliders and goes out as mode 3.
    sim clear-log > /dev/null
    must click "$SETTINGS" 1025
    expect_enabled "$SETTINGS" 1020 0
    expect_enabled "$SETTINGS" 1122 0
    sleep 0.3
    [ "$(settings_writes)" = "09 ee ef 03" ] || e2e_fail "automatic gain went out as '$(settings_writes)'"
    # Cancel puts the opening gain back.
    sim clear-log > /dev/null
    must click "$SETTINGS" 2
    expect_gone "$SETTINGS"
    [ "$(settings_writes)" = "09 ee ef 00" ] || e2e_fail "Cancel wrote '$(settings_writes)'"
    manager_stop
}

scenario_settings_cancel() {
    sim_start --encoding 0 --rate 5
    manager_start
    plug
    expect_connected_view
    open_settings
    sim clear-log > /dev/null
    must select-combo "$SETTINGS" 1039 1
    expect_text "$SETTINGS" 1106 "2 часа 15 минут"
    sleep 0.3
    [ "$(settings_writes)" = "13 01" ] || e2e_fail "the encoding went out as '$(settings_writes)'"
    [ "$(sim_value encoding)" = 1 ] || e2e_fail "the recorder holds encoding $(sim_value encoding)"
    sim clear-log > /dev/null
    must click "$SETTINGS" 2
    expect_gone "$SETTINGS"
    [ "$(settings_writes)" = "13 00" ] || e2e_fail "Cancel wrote '$(settings_writes)'"
    [ "$(sim_value encoding)" = 0 ] || e2e_fail "after Cancel the recorder holds $(sim_value encoding)"

    # Nothing changed: Cancel writes nothing.
    open_settings
    sim clear-log > /dev/null
    must click "$SETTINGS" 2
    expect_gone "$SETTINGS"
    [ -z "$(settings_writes)" ] || e2e_fail "an unchanged Cancel wrote '$(settings_writes)'"
    manager_stop
}

scenario_settings_ok_checks() {
    # ИКМ 24 бита at 96 000 Hz in stereo: the ring holds 1 hour 2 minutes at most.
    sim_start --encoding 1 --rate 7 --sources 1,1,2 --ring 3600,0 --acoustic 512,30,0
    forget_gain_diff
    manager_start
    plug
    expect_connected_view
    open_settings
    expect_text "$SETTINGS" 1106 "1 час 2 минуты"
    expect_enabled "$SETTINGS" 1031 0
    must click "$SETTINGS" 1125
    expect_enabled "$SETTINGS" 1031 1
    must settext "$SETTINGS" 1031 1
    must settext "$SETTINGS" 1032 3
    sim clear-log > /dev/null
    must click "$SETTINGS" 1
    expect_box "Неправильная длительность кольца."
    e2e_shot settings-ring-refused "$SETTINGS"
    answer_box 1
    expect_window "$SETTINGS"
    [ -z "$(settings_writes)" ] || e2e_fail "a refused OK wrote '$(settings_writes)'"

    # The off delay is checked first, whatever the ring.
    must click "$SETTINGS" 1123
    must settext "$SETTINGS" 1026 9
    must click "$SETTINGS" 1
    expect_box "Задержка отключения акустопуска должна быть в диапазоне от 10 до 600 секунд."
    answer_box 1
    [ -z "$(settings_writes)" ] || e2e_fail "a refused OK wrote '$(settings_writes)'"
    # A delay in range restarts the countdown from it at once.
    must settext "$SETTINGS" 1026 600
    drv wait-not-text "$SETTINGS" 1038 0 2000 || e2e_fail "the countdown did not start"
    [ "$DRV" -ge 598 ] || e2e_fail "the countdown shows $DRV after a delay of 600"
    e2e_shot settings-acoustic "$SETTINGS"

    # 1 hour 2 minutes goes: acoustic start, ring, then the gain changed a moment
    # before OK (still pending), then the commit.
    must settext "$SETTINGS" 1032 2
    sim clear-log > /dev/null
    must key "$SETTINGS" 1020 0x27 ";" click "$SETTINGS" 1
    expect_gone "$SETTINGS"
    local writes
    writes=$(settings_writes | tr '\n' ',')
    # A tick may have come between the key and the click and written the gain first.
    [ "$writes" = "0c 00 02 58 02 01,15 88 0e 00 00 01,09 01 01 00,03," ] ||
        [ "$writes" = "09 01 01 00,0c 00 02 58 02 01,15 88 0e 00 00 01,03," ] ||
        e2e_fail "OK wrote: $writes"
    [ "$(sim_value commits)" = 1 ] || e2e_fail "commits: $(sim_value commits)"
    manager_stop
}

# gate_case VERSION AUTODETECT_SHOWN WATERMARKS_SHOWN
gate_case() {
    sim set version "$1" > /dev/null
    unplug
    expect_disconnected_view
    plug
    expect_text "$E2E_MAIN" $FIRMWARE "$1"
    open_settings
    expect_visible "$SETTINGS" 1126 "$2"
    expect_visible "$SETTINGS" 1127 "$3"
    e2e_shot "settings-firmware-$1" "$SETTINGS"
    sim clear-log > /dev/null
    must click "$SETTINGS" 1
    expect_gone "$SETTINGS"
    local writes
    writes=$(settings_writes | tr '\n' ',')
    [ "$writes" = "03," ] || e2e_fail "OK on $1 wrote: $writes"
}

scenario_settings_firmware_gates() {
    sim_start --autodetect 1 --watermarks 1
    manager_start
    plug
    expect_connected_view
    gate_case 1.2.7 0 0
    gate_case 1.3.1 1 0
    gate_case 1.4.2 1 1
    # 1.4 shows and writes both.
    open_settings
    must click "$SETTINGS" 1127
    must click "$SETTINGS" 1126
    sim clear-log > /dev/null
    must click "$SETTINGS" 1
    expect_gone "$SETTINGS"
    local writes
    writes=$(settings_writes | tr '\n' ',')
    [ "$writes" = "24 00,26 00,03," ] || e2e_fail "OK on 1.4.2 wrote: $writes"
    manager_stop
}

scenario_settings_recorder_vanishes() {
    sim_start
    manager_start
    plug
    expect_connected_view
    open_settings
    unplug
    expect_gone "$SETTINGS" 4000
    expect_no_box
    expect_disconnected_view
    drv windows
    [ "$DRV" = "$E2E_MAIN" ] || e2e_fail "windows left open: $DRV"
    manager_stop
}

# expect_quiet_failure BUTTON CAPTION: the recorder fails while the window reads
# it at opening; the window goes (or never shows) without any message.
expect_quiet_failure() {
    must write-line "$(sim_control_windows_path)" "set fault vanish 2" ";" click "$E2E_MAIN" "$1"
    sim_drain
    local tries=15
    while [ $tries -gt 0 ]; do
        drv windows
        if grep -qx "$E2E_BOX_CAPTION" <<< "$DRV"; then e2e_fail "a message box came up: $DRV"; fi
        sleep 0.2
        tries=$((tries - 1))
    done
    expect_gone "$2" 3000
    "$E2E_ROOT/tools/recorder-plug.sh" unplug "$E2E_STATE" > /dev/null
    must devicechange
    expect_disconnected_view
}

scenario_settings_open_fails() {
    sim_start
    manager_start
    plug
    expect_connected_view
    expect_quiet_failure 1006 "$SETTINGS"
    # Timers likewise.
    sim set fault none > /dev/null
    plug
    expect_connected_view
    expect_quiet_failure 1010 "Таймеры"
    manager_stop
}
