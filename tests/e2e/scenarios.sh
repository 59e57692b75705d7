#!/bin/bash
# The manager's GUI end-to-end scenarios under Wine against the recorder simulator.
#
#   scenarios.sh WIN_TREE NATIVE_TREE SCENARIO
#
# Runs in the Wine environment named by ROVIK_WINE_STATE (ctest's fixture), or
# in a private one. Screenshots go to WIN_TREE/screenshots.
set -euo pipefail
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" "$3"

# Each window group keeps its scenarios in a file of its own under scenarios/.
for group in "$(dirname "$0")"/scenarios/*.sh; do
    [ -e "$group" ] || continue
    # shellcheck source=/dev/null
    source "$group"
done

scenario_disconnected() {
    manager_start
    expect_disconnected_view
    expect_visible "$E2E_MAIN" $SERVICE 0
    e2e_shot main-disconnected "$E2E_MAIN"
    manager_stop
}

scenario_connect() {
    sim_start
    manager_start
    expect_disconnected_view
    plug
    # Serial number, firmware, battery and clock within a second of the notification.
    expect_text "$E2E_MAIN" $SERIAL 1234 1000
    expect_text "$E2E_MAIN" $FIRMWARE 1.4.2 1000
    expect_progress "$E2E_MAIN" $BATTERY "78 60FF60 78%" 10
    drv wait-not-text "$E2E_MAIN" $DATE "" 1000 || e2e_fail "no date"
    [ "$DRV" = "$(date +%d.%m.%Y)" ] || e2e_fail "date shows '$DRV'"
    drv wait-not-text "$E2E_MAIN" $TIME "" 1000 || e2e_fail "no time"
    [[ $DRV =~ ^[0-9]{1,2}:[0-9]{2}:[0-9]{2}$ ]] || e2e_fail "time shows '$DRV'"
    expect_connected_view
    expect_visible "$E2E_MAIN" $SERVICE 0
    sleep 1.1 # one clock tick and battery refresh more for the picture
    e2e_shot main-connected "$E2E_MAIN"

    unplug
    expect_disconnected_view
    # The battery bar keeps its last value while disabled.
    plug
    expect_connected_view 1234 1000
    manager_stop
}

scenario_battery() {
    sim_start
    manager_start
    plug
    expect_connected_view
    local level expected
    for pair in "38:14 FF6060 14%" "39:15 FFC460 15%" "76:29 FFC460 29%" "77:30 60FF60 30%" \
        "255:100 60FF60 100%" "0:0 FF6060 0%"; do
        level=${pair%%:*}
        expected=${pair#*:}
        sim set battery "$level" > /dev/null
        expect_progress "$E2E_MAIN" $BATTERY "$expected" 25
        [ "$level" = 38 ] && e2e_shot battery-low "$E2E_MAIN"
    done
    sim set battery 200 > /dev/null
    sim set charging 1 > /dev/null
    # The yellow bar steps by 20 once a second and starts again after 100.
    local seen="" last="" tries=60
    while [ $tries -gt 0 ]; do
        drv progress "$E2E_MAIN" $BATTERY || true
        if [[ $DRV == *" FFFF00 Заряжается" ]]; then
            local position=${DRV%% *}
            [ "$position" != "$last" ] && seen="$seen $position" && last=$position
        fi
        [ "$(wc -w <<< "$seen")" -ge 7 ] && break
        sleep 0.15
        tries=$((tries - 1))
    done
    e2e_note "charging steps:$seen"
    local previous=""
    for position in $seen; do
        case "$position" in 20 | 40 | 60 | 80 | 100) ;; *) e2e_fail "charging step $position" ;; esac
        if [ -n "$previous" ]; then
            local next=$((previous == 100 ? 20 : previous + 20))
            [ "$position" = "$next" ] || e2e_fail "charging went $previous -> $position"
        fi
        previous=$position
    done
    [ "$(wc -w <<< "$seen")" -ge 6 ] || e2e_fail "too few charging steps:$seen"
    e2e_shot battery-charging "$E2E_MAIN"

    # A new connection goes on with the animation where it stopped.
    local before="" tries=40
    while [ $tries -gt 0 ]; do
        drv progress "$E2E_MAIN" $BATTERY || true
        before=${DRV%% *}
        case "$before" in 20 | 40 | 60) break ;; esac
        sleep 0.1
        tries=$((tries - 1))
    done
    unplug
    expect_disconnected_view
    plug
    expect_connected_view
    tries=30
    while [ $tries -gt 0 ]; do
        drv progress "$E2E_MAIN" $BATTERY && [[ $DRV == *" FFFF00 Заряжается" ]] && break
        sleep 0.1
        tries=$((tries - 1))
    done
    local after=${DRV%% *}
    [ "$after" = $((before + 20)) ] || [ "$after" = $((before + 40)) ] ||
        e2e_fail "the animation stood at $before and went on at $after after reconnecting"
    manager_stop
}

scenario_pin() {
    sim_start --pin 1234
    manager_start
    plug
    expect_window "ПИН-код" 3000
    expect_text "ПИН-код" 1002 1234
    expect_text "$E2E_MAIN" $SERIAL ""
    e2e_shot pin-dialog "ПИН-код"
    must settext "ПИН-код" 1001 9999
    must click "ПИН-код" 1
    expect_box "Неправильный ПИН-код."
    e2e_shot pin-wrong "ПИН-код"
    answer_box 1
    expect_text "ПИН-код" 1001 ""
    expect_text "$E2E_MAIN" $SERIAL ""
    must settext "ПИН-код" 1001 1234
    must click "ПИН-код" 1
    expect_gone "ПИН-код"
    expect_connected_view

    # Closing the PIN dialog without a correct PIN leaves the port closed.
    unplug
    expect_disconnected_view
    plug
    expect_window "ПИН-код" 3000
    must close "ПИН-код"
    expect_gone "ПИН-код"
    sleep 0.3
    sim clear-log > /dev/null
    sleep 1.5
    [ -z "$(sim log)" ] || e2e_fail "the manager still talks to a locked recorder: $(sim log | head -3)"
    expect_disconnected_view
    manager_stop
}

scenario_change_pin() {
    local dialog="Изменение ПИН-кода"
    sim_start
    manager_start
    plug
    expect_connected_view
    must click "$E2E_MAIN" 1007
    expect_window "$dialog"
    e2e_shot change-pin "$dialog"

    must settext "$dialog" 1106 1111
    must settext "$dialog" 1107 2222
    must click "$dialog" 1
    expect_box "Новый ПИН-код и подтверждение ПИН-кода не совпадают."
    answer_box 1
    for id in 1105 1106 1107; do expect_text "$dialog" $id ""; done

    must settext "$dialog" 1105 5555
    must settext "$dialog" 1106 4321
    must settext "$dialog" 1107 4321
    must click "$dialog" 1
    expect_box "Неправильный текущий ПИН-код."
    e2e_shot change-pin-wrong "$dialog"
    answer_box 1
    for id in 1105 1106 1107; do expect_text "$dialog" $id ""; done
    [ "$(sim_value pin-wire)" = 4294967295 ] || e2e_fail "the PIN changed after a refusal"

    must settext "$dialog" 1106 4321
    must settext "$dialog" 1107 4321
    must click "$dialog" 1
    expect_gone "$dialog"
    [ "$(sim_value pin-wire)" = $((0x4321FFFF)) ] || e2e_fail "pin-wire is $(sim_value pin-wire)"

    # The next connection asks for the new PIN.
    unplug
    expect_disconnected_view
    plug
    expect_window "ПИН-код" 3000
    must settext "ПИН-код" 1001 4321
    must click "ПИН-код" 1
    expect_gone "ПИН-код"
    expect_connected_view
    manager_stop
}

scenario_clock() {
    local dialog="Установка времени"
    local set_time=$(($(date -u -d '2030-05-05 10:00:00' +%s) + 2208988800))
    sim_start --clock "$set_time"
    manager_start
    plug
    expect_connected_view
    expect_text "$E2E_MAIN" $DATE "05.05.2030"
    drv text "$E2E_MAIN" $TIME
    [[ $DRV == 10:00:* ]] || e2e_fail "time shows '$DRV'"

    # Cancel leaves the recorder's clock alone.
    must click "$E2E_MAIN" 1009
    expect_window "$dialog"
    must picker "$dialog" 1005
    [[ $DRV == "2030-05-05 10:00:"* ]] || e2e_fail "date picker shows '$DRV'"
    must picker "$dialog" 1008
    [[ $DRV == *" 10:00:"* ]] || e2e_fail "time picker shows '$DRV'"
    e2e_shot clock-dialog "$dialog"
    sim clear-log > /dev/null
    must click "$dialog" 2
    expect_gone "$dialog"
    if sim log | grep -q ' 07 '; then e2e_fail "Cancel wrote the clock"; fi
    if sim log | grep -q '^[0-9]* 07'; then e2e_fail "Cancel wrote the clock"; fi

    # OK writes the time shown: the recorder's clock runs on from it.
    must click "$E2E_MAIN" 1009
    expect_window "$dialog"
    must click "$dialog" 1
    expect_gone "$dialog"
    local clock
    clock=$(sim_value clock)
    [ $((clock - set_time)) -ge 0 ] && [ $((clock - set_time)) -le 30 ] ||
        e2e_fail "the clock after OK is $clock, set at $set_time"

    # "Синхронизировать с ПК" takes the PC's time; OK writes it.
    must click "$E2E_MAIN" 1009
    expect_window "$dialog"
    must click "$dialog" 1154
    local today
    today=$(date +%Y-%m-%d)
    local tries=20
    while [ $tries -gt 0 ]; do
        drv picker "$dialog" 1005 && [[ $DRV == "$today "* ]] && break
        sleep 0.1
        tries=$((tries - 1))
    done
    [[ $DRV == "$today "* ]] || e2e_fail "after synchronising the date picker shows '$DRV'"
    e2e_shot clock-synchronised "$dialog"
    must click "$dialog" 1
    expect_gone "$dialog"
    clock=$(sim_value clock)
    local now
    now=$(local_recorder_now)
    [ $((clock - now)) -ge -3 ] && [ $((clock - now)) -le 3 ] ||
        e2e_fail "the clock after synchronising is $clock, the PC's is $now"
    expect_text "$E2E_MAIN" $DATE "$(date +%d.%m.%Y)" 2000
    manager_stop
}

scenario_unplug_closes_popups() {
    local dialog="Установка времени"
    sim_start
    manager_start
    plug
    expect_connected_view
    must click "$E2E_MAIN" 1009
    expect_window "$dialog"
    # The recorder goes; before the main window notices, OK fails and says so over the dialog.
    # The main window's next battery read closes the box within about a second, so the box
    # is looked for in the same driver run as the click: a second run may start too late.
    must write-line "$(sim_control_windows_path)" vanish ";" click "$dialog" 1 \
        ";" wait-window "$E2E_BOX" 3000 ";" text "$E2E_BOX" $E2E_BOX_TEXT
    sim_drain
    DRV=${DRV#found$'\n'}
    [[ $DRV == "Ошибка при обращении к устройству"* ]] || e2e_fail "the box says '$DRV'"
    e2e_shot clock-with-error "$dialog"
    "$E2E_ROOT/tools/recorder-plug.sh" unplug "$E2E_STATE" > /dev/null
    must devicechange
    expect_gone "$E2E_BOX" 4000
    expect_gone "$dialog" 4000
    expect_disconnected_view
    drv windows
    [ "$DRV" = "$E2E_MAIN" ] || e2e_fail "windows left open: $DRV"
    manager_stop
}

scenario_second_copy() {
    manager_start
    must minimize "$E2E_MAIN"
    wine "$E2E_EXE" > "$E2E_WORK/second.log" 2>&1 &
    local second=$!
    E2E_EXTRA_PIDS=$second
    expect_exit "$second" 100 "the second copy did not end"
    wait_answer 30 0 iconic "$E2E_MAIN" || e2e_fail "the first copy stayed minimised"
    drv windows
    [ "$DRV" = "$E2E_MAIN" ] || e2e_fail "windows: $DRV"

    # With a dialog open in the first copy, that dialog comes to the front.
    must click "$E2E_MAIN" 3
    expect_window "О программе"
    wine "$E2E_EXE" > "$E2E_WORK/third.log" 2>&1 &
    second=$!
    E2E_EXTRA_PIDS=$second
    expect_exit "$second" 100 "the third copy did not end"
    tries=30
    while [ $tries -gt 0 ]; do
        drv foreground && [ "$DRV" = "О программе" ] && break
        sleep 0.1
        tries=$((tries - 1))
    done
    [ "$DRV" = "О программе" ] || e2e_fail "the foreground window is '$DRV'"
    must close "О программе"
    expect_gone "О программе"
    manager_stop
}

scenario_service_word() {
    sim_start
    manager_start srViS
    expect_visible "$E2E_MAIN" $SERVICE 1
    expect_enabled "$E2E_MAIN" $SERVICE 0
    plug
    expect_connected_view
    expect_enabled "$E2E_MAIN" $SERVICE 1
    e2e_shot main-service "$E2E_MAIN"
    manager_stop
    manager_start SRVIS more
    expect_visible "$E2E_MAIN" $SERVICE 0
    manager_stop
}

scenario_suspend() {
    sim_start
    manager_start
    plug
    expect_connected_view
    must power "$E2E_MAIN" 4 # PBT_APMSUSPEND
    expect_disconnected_view
    sleep 0.3
    sim clear-log > /dev/null
    sleep 1.5
    [ -z "$(sim log)" ] || e2e_fail "the port is still in use after suspend: $(sim log | head -3)"
    must power "$E2E_MAIN" 7 # PBT_APMRESUMESUSPEND
    expect_connected_view 1234 2000

    # A recorder with a PIN asks for it again after the PC resumes.
    sim set pin 1234 > /dev/null
    must power "$E2E_MAIN" 4
    expect_disconnected_view
    must power "$E2E_MAIN" 7
    expect_window "ПИН-код" 3000
    must settext "ПИН-код" 1001 1234
    must click "ПИН-код" 1
    expect_gone "ПИН-код"
    expect_connected_view
    manager_stop
}

scenario_second_copy_without_window() {
    # Another copy holds the instance mutex but has no window to answer.
    wine "$E2E_DRIVER" --out "$E2E_WORK/holder.out" hold-mutex \
        'Global\9D2E41C7-3B8A-4F06-B5E2-71C0A4D83F19' 15000 > /dev/null 2>&1 &
    E2E_EXTRA_PIDS=$!
    sleep 1
    wine "$E2E_EXE" > "$E2E_WORK/manager.log" 2>&1 &
    E2E_MANAGER_PID=$!
    expect_box "Другой экземпляр программы уже работает."
    e2e_shot already-running "$E2E_BOX"
    drv windows
    [ "$DRV" = "$E2E_BOX_CAPTION" ] || e2e_fail "windows open: $DRV"
    answer_box 1
    expect_exit "$E2E_MANAGER_PID" 50 "the copy did not end after the notice"
    E2E_MANAGER_PID=""
}

scenario_about() {
    manager_start
    must click "$E2E_MAIN" 3
    expect_window "О программе"
    local version
    version=$(sed -n 's/^#define ROVIK_VERSION_TEXT "\(.*\)"/\1/p' "$E2E_WIN/generated/base/Version.h")
    local a=${version%%.*} rest=${version#*.}
    local b=${rest%%.*} c=${rest#*.}
    expect_text "О программе" 1162 "Версия $a.$b, сборка $c"
    must text "О программе" 666
    [[ $DRV == *"Vorlent Labs"* ]] || e2e_fail "the link says '$DRV'"
    e2e_shot about "О программе"
    must click "О программе" 1
    expect_gone "О программе"
    manager_stop
}

scenario_vanish_after_gate() {
    # The recorder answers identification and the PIN check, then is gone before
    # the clock is read: the view stays disconnected, without any message.
    sim_start --fault "vanish 3"
    manager_start
    plug
    sleep 1.5
    expect_disconnected_view
    drv windows
    [ "$DRV" = "$E2E_MAIN" ] || e2e_fail "windows open: $DRV"
    sim set fault none > /dev/null
    plug
    expect_connected_view 1234 2000
    manager_stop
}

# The value "FilesDir" of section "Main" in the registry, read from an export file.
files_dir() {
    registry_key 'HKCU\Software\Vorlent Labs\Rovik-15 Manager\Main' |
        sed -n 's/^"FilesDir"="\(.*\)"$/\1/p' | sed 's/\\\\/\\/g'
}

scenario_files_dir() {
    local choose="Выберите файл" folder="$WINEPREFIX/drive_c/Записи 2024"
    mkdir -p "$folder"
    touch "$folder/утро.wav" "$folder/кольцо.rng" "$folder/заметки.txt"
    wine reg delete 'HKCU\Software\Vorlent Labs\Rovik-15 Manager\Main' /f > /dev/null 2>&1 || true
    manager_start
    # The chosen recording's folder is remembered.
    must click "$E2E_MAIN" 1014
    expect_window "$choose"
    must settext "$choose" 1148 'C:\Записи 2024\утро.wav'
    must click "$choose" 1
    expect_gone "$choose"
    # Signing goes on to ask where the signature goes: not wanted here.
    must close "Укажите файл для сохранения подписи"
    expect_gone "Укажите файл для сохранения подписи"
    [ "$(files_dir)" = 'C:\Записи 2024' ] || e2e_fail "FilesDir is '$(files_dir)'"
    # The next choice starts there and lists recordings only.
    must click "$E2E_MAIN" 1017
    expect_window "$choose"
    must listview-any "$choose"
    local names
    names=$(cut -f2 <<< "$DRV" | sort | tr '\n' ' ')
    [ "$names" = "кольцо.rng утро.wav " ] || e2e_fail "the dialog lists: $names"
    e2e_shot choose-recording "$choose"
    # Cancel stores nothing.
    mkdir -p "$WINEPREFIX/drive_c/other"
    must settext "$choose" 1148 'C:\other'
    must click "$choose" 2
    expect_gone "$choose"
    [ "$(files_dir)" = 'C:\Записи 2024' ] || e2e_fail "a cancelled choice changed FilesDir"
    # The MP3 button asks for a sound file.
    must click "$E2E_MAIN" 1020
    expect_window "Выберите звуковой файл"
    must close "Выберите звуковой файл"
    expect_gone "Выберите звуковой файл"
    manager_stop
}

"scenario_${E2E_NAME//-/_}"
e2e_note "passed"
