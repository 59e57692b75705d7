# Firmware update (main window button 7) and the service menu (button 1078 in
# service mode): the simulator's firmware memory and request log are checked
# against the files the manager was given or wrote.

FW_UPDATE="Обновление прошивки"
FW_CHOOSE="Выберите файл прошивки"
FW_SAVE="Выберите Файл прошивки"
FW_MENU="Сервисное меню"
FW_SERIAL="Серийный номер"
FW_DEBUG="Отладочная информация"
FW_DONE="Прошивка успешно записана в устройство."
FW_DEVICE_ERROR="Ошибка при обращении к устройству"

# A fresh folder C:\fw for the scenario's files.
fw_setup() {
    FW_DIR="$WINEPREFIX/drive_c/fw"
    rm -rf "$FW_DIR"
    mkdir -p "$FW_DIR"
}

# fw_image NAME SIZE [FIRST_TWO_BYTES]: random bytes behind the magic 09 AA.
fw_image() {
    head -c "$2" /dev/urandom > "$FW_DIR/$1"
    printf '%b' "${3:-\\x09\\xaa}" | dd of="$FW_DIR/$1" bs=1 count=2 conv=notrunc status=none
}

# fw_choose NAME: button 7 and the image C:\fw\NAME in the open dialog.
fw_choose() {
    must click "$E2E_MAIN" 7
    expect_window "$FW_CHOOSE"
    must settext "$FW_CHOOSE" 1148 "C:\\fw\\$1"
    must click "$FW_CHOOSE" 1
    expect_gone "$FW_CHOOSE"
}

# fw_mark: later fw_requests count only the requests from here on.
fw_mark() { FW_MARK=$(wc -l < "$E2E_WORK/recsim-requests.log"); }

# fw_requests OPCODE: how many requests with the opcode (two hex digits) came since
# fw_mark. Read from the simulator's log file: its "log" command would make the
# simulator write megabytes to the control channel while the manager waits for it.
fw_requests() {
    tail -n +$((${FW_MARK:-0} + 1)) "$E2E_WORK/recsim-requests.log" | awk -v op="$1" '$2 == op' | wc -l
}

# fw_expect_memory NAME: the recorder's firmware memory holds the image, a partial
# last block completed from the same bytes of the block before, and 0xFF beyond it.
fw_expect_memory() {
    local image="$FW_DIR/$1" size rest
    size=$(stat -c %s "$image")
    rest=$((size % 256))
    cp "$image" "$E2E_WORK/expected.bin"
    if [ "$rest" != 0 ]; then
        dd if="$image" bs=1 skip=$((size - 256)) count=$((256 - rest)) status=none \
            >> "$E2E_WORK/expected.bin"
    fi
    sim save-firmware "$E2E_WORK/memory.bin" > /dev/null || e2e_fail "no firmware memory saved"
    local written
    written=$(stat -c %s "$E2E_WORK/expected.bin")
    head -c "$written" "$E2E_WORK/memory.bin" | cmp -s - "$E2E_WORK/expected.bin" ||
        e2e_fail "the recorder's memory differs from $1"
    [ "$(tail -c +$((written + 1)) "$E2E_WORK/memory.bin" | tr -d '\377' | wc -c)" = 0 ] ||
        e2e_fail "the recorder's memory changed beyond $1"
}

# fw_expect_pauses COUNT: in the request log, a write follows the one before it by
# a second exactly when the one before began a 64 KiB page (COUNT times); the check
# pass starts 100 ms after the last write. The simulator stamps a request when it
# reads it, and a busy machine or Wine's queued writes can make it read the block
# before a pause late, which shortens the gap seen: hence the margins.
fw_expect_pauses() {
    local verdict
    verdict=$(LC_ALL=C awk '
        function hex(h,   i, v) { v = 0; for (i = 1; i <= length(h); i++) v = v * 16 + index("0123456789abcdef", substr(h, i, 1)) - 1; return v }
        $2 == "1f" {
            n = hex($4 $3)
            if (seen) {
                gap = ($1 - previous) / 1000
                if (n % 256 == 1) { if (gap < 800) print "block " n " came after " gap " ms"; paused++ }
                else if (gap >= 500) print "block " n " waited " gap " ms"
            }
            previous = $1; seen = 1; last = $1
        }
        $2 == "20" && !checked { checked = 1; if (($1 - last) / 1000 < 50) print "the check began " ($1 - last) / 1000 " ms after the last write" }
        END { print "paused " paused }' "$E2E_WORK/recsim-requests.log")
    [ "$(tail -1 <<< "$verdict")" = "paused $1" ] && [ "$(wc -l <<< "$verdict")" = 1 ] ||
        e2e_fail "pauses: $verdict"
}

scenario_firmware_update() {
    fw_setup
    fw_image full.bin 524288
    fw_image odd.bin 65537
    sim_start
    manager_start
    plug
    expect_connected_view

    # 2048 blocks: eight one-second pauses, Escape and the close command in between.
    # Replies come 3 ms late, which leaves the writes alone and keeps the check pass
    # on screen for a few seconds.
    sim set fault slow 3 > /dev/null
    fw_choose full.bin
    expect_window "$FW_UPDATE"
    sleep 2
    must progress "$FW_UPDATE" 1161
    e2e_note "progress after 2 s: $DRV"
    e2e_shot firmware-progress "$FW_UPDATE"
    must key "$FW_UPDATE" 1161 0x1B
    must close "$FW_UPDATE"
    sleep 0.5
    drv wait-window "$FW_UPDATE" 100 || e2e_fail "the update window closed on Escape"
    local position="" tries=300
    while [ $tries -gt 0 ]; do
        drv progress "$FW_UPDATE" 1161 || break
        position=${DRV%% *}
        [ "$position" -ge 50 ] && break
        sleep 0.1
        tries=$((tries - 1))
    done
    [ "${position:-0}" -ge 50 ] && [ "$position" -le 99 ] ||
        e2e_fail "the check pass shows $position"
    e2e_shot firmware-checking "$FW_UPDATE"
    expect_window "$E2E_BOX" 20000
    expect_box "$FW_DONE"
    sim set fault none > /dev/null
    e2e_shot firmware-done
    answer_box 1
    expect_gone "$FW_UPDATE" 100
    fw_expect_memory full.bin
    fw_expect_pauses 8
    e2e_note "2048 blocks written in $(LC_ALL=C awk '$2 == "1f" { if (!first) first = $1; last = $1 } END { printf "%.2f", (last - first) / 1e6 }' "$E2E_WORK/recsim-requests.log") s (8 s of pauses)"
    [ "$(fw_requests 1f)" = 2048 ] && [ "$(fw_requests 20)" = 2048 ] ||
        e2e_fail "$(fw_requests 1f) writes and $(fw_requests 20) reads"

    # 257 blocks: the last one holds one byte of the file. The recorder starts from
    # erased memory again, so that what lies beyond the image shows too.
    sim reset > /dev/null
    fw_mark
    fw_choose odd.bin
    expect_window "$E2E_BOX" 20000
    expect_box "$FW_DONE"
    answer_box 1
    fw_expect_memory odd.bin
    [ "$(fw_requests 1f)" = 257 ] || e2e_fail "$(fw_requests 1f) writes of odd.bin"
    expect_connected_view
    manager_stop
}

scenario_firmware_refused() {
    fw_setup
    fw_image short.bin 65280
    fw_image long.bin 524289
    fw_image swapped.bin 65536 '\xaa\x09'
    fw_image tiny.bin 1
    sim_start
    manager_start
    plug
    expect_connected_view
    fw_mark
    local name text
    for case in "short.bin:Неправильный размер файла." "long.bin:Неправильный размер файла." \
        "swapped.bin:Неправильный формат файла."; do
        name=${case%%:*}
        text=${case#*:}
        fw_choose "$name"
        expect_box "C:\\fw\\$name"$'\n'"$text"
        [ "$name" = swapped.bin ] && e2e_shot firmware-wrong-format
        answer_box 1
    done
    fw_choose tiny.bin
    expect_window "$E2E_BOX"
    must text "$E2E_BOX" "$E2E_BOX_TEXT"
    [[ $DRV == *'C:\fw\tiny.bin'* ]] || e2e_fail "a one-byte file gives '$DRV'"
    answer_box 1
    drv windows
    [ "$DRV" = "$E2E_MAIN" ] || e2e_fail "windows left open: $DRV"
    [ "$(fw_requests 1f)" = 0 ] && [ "$(fw_requests 20)" = 0 ] ||
        e2e_fail "a refused file reached the recorder"
    manager_stop
}

scenario_firmware_check_fails() {
    fw_setup
    fw_image image.bin 65536
    sim_start
    manager_start
    plug
    expect_connected_view
    sim set fault corrupt-block 200 > /dev/null
    fw_mark
    fw_choose image.bin
    expect_window "$E2E_BOX" 20000
    expect_box "Ошибка при проверке блока 200: записанные и прочитанные данные не совпадают."
    drv wait-window "$FW_UPDATE" 100 && e2e_fail "the update window stays over the error"
    e2e_shot firmware-check-failed
    answer_box 1
    [ "$(fw_requests 20)" = 201 ] || e2e_fail "$(fw_requests 20) blocks were read back"
    drv windows
    [ "$DRV" = "$E2E_MAIN" ] || e2e_fail "windows left open: $DRV"
    expect_connected_view
    manager_stop
}

scenario_firmware_vanish() {
    fw_setup
    fw_image image.bin 131072
    sim_start
    manager_start
    plug
    expect_connected_view
    sim set fault vanish 60 > /dev/null
    fw_mark
    fw_choose image.bin
    expect_window "$E2E_BOX" 20000
    must text "$E2E_BOX" "$E2E_BOX_TEXT"
    [[ $DRV == "$FW_DEVICE_ERROR"* ]] || e2e_fail "the failed update says '$DRV'"
    drv wait-window "$FW_UPDATE" 100 && e2e_fail "the update window stays over the error"
    expect_disconnected_view 5000
    # The recorder is gone for good: the message stays until the user has read it.
    sleep 2
    must text "$E2E_BOX" "$E2E_BOX_TEXT"
    [[ $DRV == "$FW_DEVICE_ERROR"* ]] || e2e_fail "the message was swept away"
    e2e_shot firmware-vanished
    answer_box 1
    drv windows
    [ "$DRV" = "$E2E_MAIN" ] || e2e_fail "windows left open: $DRV"
    [ "$(fw_requests 20)" = 0 ] || e2e_fail "a check pass followed a failed write"
    manager_stop
}

scenario_service_menu() {
    fw_setup
    sim_start
    manager_start SRVIS
    plug
    expect_connected_view
    must click "$E2E_MAIN" $SERVICE
    expect_window "$FW_MENU"
    e2e_shot service-menu "$FW_MENU"
    fw_mark

    # Serial number: what the recorder cannot hold is refused, nothing is sent.
    must click "$FW_MENU" 4
    expect_window "$FW_SERIAL"
    expect_text "$FW_SERIAL" 1002 1234
    e2e_shot serial-number "$FW_SERIAL"
    for wrong in 0 65536 70000 ""; do
        must settext "$FW_SERIAL" 1002 "$wrong"
        must click "$FW_SERIAL" 1
        expect_box "Неправильный серийный номер"
        [ "$wrong" = 70000 ] && e2e_shot serial-number-wrong
        answer_box 1
        drv wait-window "$FW_SERIAL" 100 || e2e_fail "the dialog closed after '$wrong'"
    done
    [ "$(fw_requests 18)" = 0 ] && [ "$(sim_value serial)" = 1234 ] ||
        e2e_fail "a refused serial number reached the recorder"
    must settext "$FW_SERIAL" 1002 4464
    must click "$FW_SERIAL" 1
    expect_gone "$FW_SERIAL"
    # The main window follows at once, with the menu still open.
    expect_text "$E2E_MAIN" $SERIAL 4464 1000
    drv wait-window "$FW_MENU" 100 || e2e_fail "the menu closed"
    [ "$(sim_value serial)" = 4464 ] || e2e_fail "the recorder's serial is $(sim_value serial)"
    [ "$(tail -n +$((FW_MARK + 1)) "$E2E_WORK/recsim-requests.log" | awk '$2 == "18" { print $3 $4 }')" = 7011 ] ||
        e2e_fail "0x18 was not sent with 4464"
    must click "$FW_MENU" 4
    expect_text "$FW_SERIAL" 1002 4464
    must click "$FW_SERIAL" 2
    expect_gone "$FW_SERIAL"

    # Format: only Yes sends 0x1A.
    for answer in 7 2; do
        must click "$FW_MENU" 6
        expect_box "Точно?"
        [ "$answer" = 7 ] && e2e_shot format-question
        answer_box "$answer"
    done
    [ "$(sim_value formats)" = 0 ] || e2e_fail "No or Cancel formatted the recorder"
    must click "$FW_MENU" 6
    expect_box "Точно?"
    answer_box 6
    drv wait-window "$E2E_BOX" 500 && e2e_fail "a message followed the format"
    [ "$(sim_value formats)" = 1 ] && [ "$(fw_requests 1a)" = 1 ] || e2e_fail "no format sent"

    # Debug text of two chunks, "ab" and "c" with a line feed: abc and a line break.
    sim set debug 'abc\n' > /dev/null
    sim set debug-chunk 2 > /dev/null
    must click "$FW_MENU" 5
    expect_window "$FW_DEBUG"
    must text "$FW_DEBUG" 1077
    [ "$DRV" = abc ] || e2e_fail "the debug text is '$DRV'"
    must lines "$FW_DEBUG" 1077
    [ "$DRV" = 2 ] || e2e_fail "the debug text shows $DRV lines"
    sim set debug 'Rovik-15 debug\nNAND ok\nbattery 200\nclock running' > /dev/null
    sim set debug-chunk 5 > /dev/null
    must click "$FW_DEBUG" 2
    expect_gone "$FW_DEBUG"
    must click "$FW_MENU" 5
    must lines "$FW_DEBUG" 1077
    [ "$DRV" = 4 ] || e2e_fail "the debug text shows $DRV lines"
    e2e_shot debug-info "$FW_DEBUG"
    must click "$FW_DEBUG" 2
    expect_gone "$FW_DEBUG"
    must key "$FW_MENU" 4 0x1B
    expect_gone "$FW_MENU"
    manager_stop
}

scenario_service_readout() {
    fw_setup
    sim_start --firmware-pattern 1 --firmware-blocks 1000
    manager_start SRVIS
    plug
    expect_connected_view
    must click "$E2E_MAIN" $SERVICE
    expect_window "$FW_MENU"

    # Slow replies keep the read-out on screen long enough for a picture of its caption.
    sim set fault slow 4 > /dev/null
    must click "$FW_MENU" 8
    expect_window "$FW_SAVE"
    must text "$FW_SAVE" 1148
    [ "$DRV" = firmware.bin ] || e2e_fail "the proposed name is '$DRV'"
    must settext "$FW_SAVE" 1148 'C:\fw\dump.bin'
    must click "$FW_SAVE" 1
    sleep 2
    e2e_shot service-readout
    expect_window "$E2E_BOX" 30000
    expect_box "Текущая прошивка записана в файл C:\\fw\\dump.bin"
    sim set fault none > /dev/null
    answer_box 1
    expect_text "$FW_MENU" 8 "Прочитать прошивку"
    [ "$(stat -c %s "$FW_DIR/dump.bin")" = 256000 ] ||
        e2e_fail "dump.bin holds $(stat -c %s "$FW_DIR/dump.bin") bytes"
    sim save-firmware "$E2E_WORK/memory.bin" > /dev/null
    head -c 256000 "$E2E_WORK/memory.bin" | cmp -s - "$FW_DIR/dump.bin" ||
        e2e_fail "dump.bin differs from the recorder's firmware"

    # A recorder lost part way: the file keeps what came, and the message says it is
    # incomplete. The main window closes the box and the menu once it notices that the
    # recorder is gone, so the box is read in the same driver run as the click.
    sim set firmware-blocks 2048 > /dev/null
    sim set fault vanish 100 > /dev/null
    must click "$FW_MENU" 8
    expect_window "$FW_SAVE"
    must settext "$FW_SAVE" 1148 'C:\fw\partial.bin' ";" click "$FW_SAVE" 1 \
        ";" wait-window "$E2E_BOX" 10000 ";" text "$E2E_BOX" $E2E_BOX_TEXT
    DRV=${DRV#found$'\n'}
    [[ $DRV == "$FW_DEVICE_ERROR"*"не полностью: файл C:\fw\partial.bin"* ]] ||
        e2e_fail "the failed read-out says '$DRV'"
    e2e_shot service-readout-incomplete
    expect_gone "$E2E_BOX" 5000
    expect_gone "$FW_MENU" 5000
    expect_disconnected_view
    local size
    size=$(stat -c %s "$FW_DIR/partial.bin")
    [ $((size % 256)) = 0 ] && [ "$size" -gt 0 ] && [ "$size" -lt 524288 ] ||
        e2e_fail "partial.bin holds $size bytes"

    # Lost part way into a file that exists: the earlier copy stays whole and the
    # message says so.
    cp "$FW_DIR/dump.bin" "$E2E_WORK/dump.copy"
    sim set fault none > /dev/null
    plug
    expect_connected_view
    must click "$E2E_MAIN" $SERVICE
    expect_window "$FW_MENU"
    sim set fault vanish 100 > /dev/null
    must click "$FW_MENU" 8
    expect_window "$FW_SAVE"
    must settext "$FW_SAVE" 1148 'C:\fw\dump.bin'
    must click "$FW_SAVE" 1
    expect_window "$E2E_BOX"
    must text "$E2E_BOX" $E2E_BOX_TEXT
    [[ $DRV == "Файл уже существует."* ]] || e2e_fail "the save dialog asks '$DRV'"
    must click "$E2E_BOX" 6 ";" wait-gone "$E2E_BOX" 5000 ";" wait-window "$E2E_BOX" 20000 \
        ";" text "$E2E_BOX" $E2E_BOX_TEXT
    DRV=${DRV#found$'\n'}
    [[ $DRV == "$FW_DEVICE_ERROR"*"не полностью; файл C:\fw\dump.bin остался прежним."* ]] ||
        e2e_fail "the failed read-out over dump.bin says '$DRV'"
    e2e_shot service-readout-kept
    expect_gone "$E2E_BOX" 5000
    expect_disconnected_view
    cmp -s "$FW_DIR/dump.bin" "$E2E_WORK/dump.copy" || e2e_fail "the failed read-out changed dump.bin"
    [ -z "$(find "$FW_DIR" -name '*.tmp*' -o -name '.*')" ] ||
        e2e_fail "the failed read-out left $(ls -a "$FW_DIR")"
    manager_stop
}
