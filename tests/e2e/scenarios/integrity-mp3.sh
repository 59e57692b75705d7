# shellcheck shell=bash
# The integrity check window (193) and the MP3 conversion dialog (152) with its
# progress window (153), opened from the main window. Sourced by scenarios.sh.

INTEGRITY="Проверка целостности файла"
ENCODE="Перекодировка звукового файла"
CHOOSE_FILE="Выберите файл"
CHOOSE_SOUND="Выберите звуковой файл"
NO_WATERMARKS="Водяные знаки не найдены"

# Integrity window controls.
INT_LIST=1053
INT_PERCENT=1194
INT_BAR=1196
INT_TIMELINE=1197
INT_PATH=1198
INT_LENGTH=1199

# Conversion dialog controls.
ENC_SIZE=1089
ENC_DURATION=1090
ENC_CODING=1091
ENC_NAME=1092
ENC_SOURCE=1094
ENC_ESTIMATE=1095
ENC_FOLDER=1096
ENC_SLIDER=1099
ENC_BITRATE=1101
ENC_USE_SOURCE=1102
ENC_PROGRESS_BAR=1161

wmembed() { "$E2E_NATIVE/tools/wmembed/rovik-wmembed" "$@" > /dev/null || e2e_fail "wmembed $*"; }
recfixture() { "$E2E_NATIVE/tools/recfixture/rovik-recfixture" "$@" > /dev/null || e2e_fail "recfixture $*"; }

# A folder under C:\ for this scenario's files: its Unix path in $FILES, its
# Windows path in $WFILES.
files_folder() {
    FILES="$WINEPREFIX/drive_c/$1"
    WFILES="C:\\$1"
    rm -rf "$FILES"
    mkdir -p "$FILES"
}

# choose_in_dialog TITLE PATH: answers an open-file dialog.
choose_in_dialog() {
    expect_window "$1"
    must settext "$1" 1148 "$2"
    must click "$1" 1
    expect_gone "$1"
}

# open_integrity PATH: the main window's "Проверить целостность" for PATH.
open_integrity() {
    must click "$E2E_MAIN" 1017
    choose_in_dialog "$CHOOSE_FILE" "$1"
}

# integrity_rows: the report's rows as "begin<TAB>end<TAB>length<TAB>text" in $ROWS.
integrity_rows() {
    must listview "$INTEGRITY" $INT_LIST
    ROWS=$(cut -f2- <<< "$DRV")
}

# expect_integrity_done: the scan has ended and "Закрыть" has replaced "Отмена".
expect_integrity_done() {
    expect_visible "$INTEGRITY" 1 1 20000
    expect_visible "$INTEGRITY" 2 0
}

# The rows rovik check gives for a file, as the window shows them: the same
# times; a fragment's text from its identifier on (the date before it follows
# the locale, which differs between the two).
check_rows() {
    LC_ALL=C "$E2E_NATIVE/cli/rovik" check "$1" > "$E2E_WORK/check.txt" ||
        [ $? = 1 ] || e2e_fail "rovik check $1"
    sed 's/  /\t/; s/  /\t/; s/  /\t/' "$E2E_WORK/check.txt" | fragment_tails
}

# Cuts a fragment row's text to its identifier and number (', "ROVIK-15", 15001').
fragment_tails() { sed -E 's/\t[^\t]*(, "[^"]*", [0-9]+)$/\t…\1/'; }

scenario_integrity_report() {
    files_folder integrity
    # 16-bit mono at 8 000 Hz (W = 512, 16 000 bytes a second), 20 s: a ring
    # recording whose seam is near 8 s, a cut (the frame numbers jump) at 9.6 s
    # and a flipped sample at 14 s.
    wmembed "$FILES/spoiled.wav" --seconds 20 --ring-start 128044 --splice 300:40 \
        --flip 224100 --time 3446607900
    sox -n -r 8000 -c 1 -b 16 "$FILES/sox.wav" synth 12 sine 440 vol 0.5
    manager_start

    open_integrity "$WFILES\\spoiled.wav"
    expect_window "$INTEGRITY"
    expect_integrity_done
    expect_text "$INTEGRITY" $INT_PERCENT "100%"
    must progress "$INTEGRITY" $INT_BAR
    [[ $DRV == "100 "* ]] || e2e_fail "the bar stands at '$DRV'"
    expect_text "$INTEGRITY" $INT_PATH "$WFILES\\spoiled.wav"
    integrity_rows
    local expected
    expected=$(check_rows "$FILES/spoiled.wav")
    [ "$(fragment_tails <<< "$ROWS")" = "$expected" ] ||
        e2e_fail "the window's rows differ from rovik check:
$ROWS
--- rovik check:
$expected"
    grep -q "Начало цикла записи\|Продолжение цикла записи" <<< "$ROWS" ||
        e2e_fail "no ring seam row: $ROWS"
    e2e_note "rows:
$ROWS"

    # A click on the strip selects the row of the stretch under it: the middle
    # of the strip is 10 s into the 20 s recording.
    must client-size "$INTEGRITY" $INT_TIMELINE
    local width=${DRV%% *}
    must click-at "$INTEGRITY" $INT_TIMELINE $((width / 2)) 12
    local row=0 selected="" begin end
    sleep 0.3
    must listview "$INTEGRITY" $INT_LIST
    while IFS=$'\t' read -r state begin end _; do
        [ "$state" = S ] && selected="$begin-$end"
        row=$((row + 1))
    done <<< "$DRV"
    [[ $selected < "00:00:10.001" && ${selected#*-} > "00:00:10.000" ]] ||
        e2e_fail "the click at 10 s selected '$selected'"
    e2e_shot integrity-finished "$INTEGRITY"
    must click "$INTEGRITY" 1
    expect_gone "$INTEGRITY"

    # A recording without watermarks: one row over its whole length.
    open_integrity "$WFILES\\sox.wav"
    expect_window "$INTEGRITY"
    expect_integrity_done
    expect_text "$INTEGRITY" $INT_LENGTH "00:00:12.000"
    integrity_rows
    [ "$ROWS" = $'00:00:00.000\t00:00:12.000\t00:00:12.000\t'"$NO_WATERMARKS" ] ||
        e2e_fail "an unmarked file shows: $ROWS"
    e2e_shot integrity-unmarked "$INTEGRITY"
    must close "$INTEGRITY"
    expect_gone "$INTEGRITY"
    manager_stop
}

scenario_integrity_refused() {
    files_folder refused
    printf 'not a wave file at all, just some text\n' > "$FILES/text.wav"
    # A RIFF WAVE file whose first chunk is a LIST chunk, "fmt " after it.
    sox -n -r 8000 -c 1 -b 16 "$FILES/plain.wav" synth 2 sine 440
    python3 - "$FILES/plain.wav" "$FILES/list-first.wav" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
chunks = data[12:]
extra = b'LIST' + struct.pack('<I', 4) + b'INFO'
body = b'WAVE' + extra + chunks
open(sys.argv[2], 'wb').write(b'RIFF' + struct.pack('<I', len(body)) + body)
PY
    manager_start
    for name in text.wav list-first.wav; do
        open_integrity "$WFILES\\$name"
        expect_box "$NO_WATERMARKS"
        drv windows
        [[ $DRV != *"$INTEGRITY"* ]] || e2e_fail "$name: the window opened behind the box"
        answer_box 1
        drv windows
        [ "$DRV" = "$E2E_MAIN" ] || e2e_fail "$name: windows open: $DRV"
    done
    manager_stop
}

scenario_integrity_close_midscan() {
    files_folder midscan
    # 2 GB of silence (about the most a chunk's size may say), long enough that
    # the scan is far from its end when the window is closed; sparse, so that it
    # costs no disk.
    python3 - "$FILES/long.wav" <<'PY'
import struct, sys
size = 2_000_000_000
header = (b'RIFF' + struct.pack('<I', 36 + size) + b'WAVE' + b'fmt ' +
          struct.pack('<IHHIIHH', 16, 1, 1, 16000, 32000, 2, 16) + b'data' + struct.pack('<I', size))
with open(sys.argv[1], 'wb') as f:
    f.write(header)
    f.truncate(len(header) + size)
PY
    manager_start
    open_integrity "$WFILES\\long.wav"
    expect_window "$INTEGRITY"
    drv wait-not-text "$INTEGRITY" $INT_PERCENT "0%" 10000 || e2e_fail "the scan does not advance"
    must text "$INTEGRITY" $INT_PERCENT
    local percent=${DRV%\%}
    [ "$percent" -lt 100 ] || e2e_fail "the scan ended before the window could be closed"
    expect_visible "$INTEGRITY" 2 1
    e2e_shot integrity-scanning "$INTEGRITY"
    must click "$INTEGRITY" 2
    # Closing waits only for the scan's current window, not for the rest of the file.
    expect_gone "$INTEGRITY"
    drv windows
    [ "$DRV" = "$E2E_MAIN" ] || e2e_fail "after closing mid-scan: $DRV"
    manager_stop
    rm -rf "$FILES"
}

# The manager with the encoder library on its search path, as an installation
# has it beside the exe.
manager_start_with_encoder() {
    local lame="$E2E_WIN/lame"
    export WINEPATH="Z:${lame//\//\\}"
    manager_start
}

# open_encode PATH: the main window's "Преобразовать в MP3" for PATH.
open_encode() {
    must click "$E2E_MAIN" 1020
    choose_in_dialog "$CHOOSE_SOUND" "$1"
    expect_window "$ENCODE"
}

ENCODE_KEY='HKCU\Software\Vorlent Labs\Rovik-15 Manager\EncodeAudio'

# encode_settings: the values of section "EncodeAudio" as NAME=VALUE lines
# (dword:0000000N for numbers), read from a registry export file.
encode_settings() {
    registry_key "$ENCODE_KEY" |
        sed -n 's/^"\([A-Za-z]*\)"=\(.*\)$/\1=\2/p' | sed 's/\\\\/\\/g; s/="\(.*\)"$/=\1/' | sort
}

# expect_slider "POSITION MIN MAX"
expect_slider() {
    must slider "$ENCODE" $ENC_SLIDER
    [ "$DRV" = "$1" ] || e2e_fail "the slider stands at '$DRV', expected '$1'"
}

# convert_expecting OUTPUT_WINDOWS_PATH: "Начать", the completion box names the output.
convert_expecting() {
    must click "$ENCODE" 1
    expect_box "Файл $SOURCE"$'\n'"перекодирован в $1"
    answer_box 1
}

scenario_mp3_dialog() {
    files_folder mp3
    recfixture "$FILES/minute.wav" --rate 8000 --seconds 60
    recfixture "$FILES/stereo.wav" --rate 44100 --channels 2 --seconds 5
    wine reg delete "$ENCODE_KEY" /f > /dev/null 2>&1 || true
    manager_start_with_encoder

    # Defaults on a 60 s recording: position 5, 48 kbit/s, 360 000 bytes.
    open_encode "$WFILES\\minute.wav"
    expect_text "$ENCODE" $ENC_SOURCE "$WFILES\\minute.wav"
    expect_text "$ENCODE" $ENC_DURATION "0:01:00.0"
    expect_text "$ENCODE" $ENC_CODING "ИКМ 16 бит, 8 кГц, моно, 128 кбит/сек"
    expect_text "$ENCODE" $ENC_NAME "minute.mp3"
    expect_text "$ENCODE" $ENC_BITRATE "48 кбит/сек"
    expect_text "$ENCODE" $ENC_ESTIMATE "352 КБ"
    expect_enabled "$ENCODE" $ENC_FOLDER 0
    # At 8 000 Hz the encoder writes at most 64 kbit/s: the slider ends there.
    expect_slider "5 0 7"
    must key "$ENCODE" $ENC_SLIDER 0x23 # End: the top of the range
    expect_slider "7 0 7"
    expect_text "$ENCODE" $ENC_BITRATE "64 кбит/сек"
    expect_text "$ENCODE" $ENC_ESTIMATE "469 КБ"
    e2e_shot mp3-8khz "$ENCODE"
    # Closing stores the slider position, the check box and the folder field.
    must settext "$ENCODE" $ENC_FOLDER 'C:\Выход'
    must close "$ENCODE"
    expect_gone "$ENCODE"
    local stored
    stored=$(encode_settings | tr '\n' ' ')
    [ "$stored" = 'Bitrate=dword:00000007 DSTLocation=C:\Выход UseSRC=dword:00000001 ' ] ||
        e2e_fail "stored settings: $stored"

    # Older settings with position 16 still load: moved to the top of the range.
    wine reg add "$ENCODE_KEY" /v Bitrate /t REG_DWORD /d 16 /f > /dev/null 2>&1
    open_encode "$WFILES\\minute.wav"
    expect_slider "7 0 7"
    expect_text "$ENCODE" $ENC_BITRATE "64 кбит/сек"
    must close "$ENCODE"
    expect_gone "$ENCODE"

    # At 44 100 Hz the whole table: position 16 is 320 kbit/s.
    wine reg add "$ENCODE_KEY" /v Bitrate /t REG_DWORD /d 16 /f > /dev/null 2>&1
    open_encode "$WFILES\\stereo.wav"
    expect_slider "16 0 16"
    expect_text "$ENCODE" $ENC_BITRATE "320 кбит/сек"
    expect_text "$ENCODE" $ENC_CODING "ИКМ 16 бит, 44 кГц, стерео, 1411 кбит/сек"
    e2e_shot mp3-44khz "$ENCODE"
    must close "$ENCODE"
    expect_gone "$ENCODE"
    manager_stop
}

scenario_mp3_convert() {
    files_folder convert
    mkdir -p "$FILES/elsewhere"
    recfixture "$FILES/source.wav" --rate 8000 --seconds 3
    SOURCE="$WFILES\\source.wav"
    wine reg delete "$ENCODE_KEY" /f > /dev/null 2>&1 || true
    manager_start_with_encoder
    open_encode "$SOURCE"

    # A name without extension gets ".mp3" and goes next to the source.
    must settext "$ENCODE" $ENC_NAME "первый"
    convert_expecting "$WFILES\\первый.mp3"
    [ -s "$FILES/первый.mp3" ] || e2e_fail "no MP3 next to the source"
    # The MP3 decodes to the source's length: the codec's delay (576 encoder and
    # 529 decoder samples), all 24 000 samples, then less than two 576-sample
    # frames of padding.
    mpg123 -q -w "$E2E_WORK/decoded.wav" "$FILES/первый.mp3" 2> /dev/null ||
        e2e_fail "mpg123 cannot decode the output"
    local samples
    samples=$(soxi -s "$E2E_WORK/decoded.wav")
    [ "$samples" -ge $((1105 + 24000)) ] && [ "$samples" -lt $((1105 + 24000 + 2 * 576)) ] ||
        e2e_fail "the MP3 decodes to $samples samples for a source of 24000"

    # Converting into the same name again asks first; only Yes overwrites.
    local before
    before=$(md5sum < "$FILES/первый.mp3")
    must settext "$ENCODE" $ENC_NAME "первый.mp3"
    must set-slider "$ENCODE" $ENC_SLIDER 7
    must click "$ENCODE" 1
    expect_box "$WFILES\\первый.mp3"$'\n'"Файл уже существует. Перезаписать?"
    e2e_shot mp3-overwrite "$E2E_BOX"
    answer_box 7 # No
    drv wait-window "$E2E_BOX" 1000 && e2e_fail "a box after No: $(drv text "$E2E_BOX" 65535; echo "$DRV")"
    [ "$(md5sum < "$FILES/первый.mp3")" = "$before" ] || e2e_fail "No changed the file"
    must click "$ENCODE" 1
    expect_window "$E2E_BOX"
    # Yes: the question gives way to the completion box.
    must click "$E2E_BOX" 6
    drv wait-text "$E2E_BOX" $E2E_BOX_TEXT "Файл $SOURCE"$'\n'"перекодирован в $WFILES\\первый.mp3" ||
        e2e_fail "after Yes the box says '$DRV'"
    answer_box 1
    [ "$(md5sum < "$FILES/первый.mp3")" != "$before" ] || e2e_fail "Yes left the old file"

    # A name with a folder ignores the folder settings.
    must click "$ENCODE" $ENC_USE_SOURCE
    expect_enabled "$ENCODE" $ENC_FOLDER 1
    must settext "$ENCODE" $ENC_FOLDER 'C:\nowhere'
    must settext "$ENCODE" $ENC_NAME "$WFILES\\elsewhere\\второй"
    convert_expecting "$WFILES\\elsewhere\\второй.mp3"
    [ -s "$FILES/elsewhere/второй.mp3" ] || e2e_fail "no MP3 in the named folder"

    # Without the check box a bare name goes into the folder field's folder.
    must settext "$ENCODE" $ENC_FOLDER "$WFILES\\elsewhere"
    must settext "$ENCODE" $ENC_NAME "третий.mp3"
    convert_expecting "$WFILES\\elsewhere\\третий.mp3"

    # No folder to take, and a name that begins with a dot: refused, nothing written.
    must settext "$ENCODE" $ENC_FOLDER "  "
    must click "$ENCODE" 1
    expect_box "Укажите путь для расположения перекодированных файлов"
    answer_box 1
    must settext "$ENCODE" $ENC_NAME ".mp3"
    must click "$ENCODE" $ENC_USE_SOURCE
    must click "$ENCODE" 1
    expect_box "Укажите имя для перекодированного файла"
    answer_box 1
    [ ! -e "$FILES/.mp3" ] || e2e_fail "a file named .mp3 was written"
    must close "$ENCODE"
    expect_gone "$ENCODE"
    manager_stop
}

scenario_mp3_cancel() {
    files_folder cancel
    recfixture "$FILES/long.wav" --rate 44100 --channels 2 --seconds 600
    SOURCE="$WFILES\\long.wav"
    wine reg delete "$ENCODE_KEY" /f > /dev/null 2>&1 || true
    manager_start_with_encoder
    open_encode "$SOURCE"
    must click "$ENCODE" 1
    # The progress window (same caption, above the dialog) with its bar.
    expect_visible "$ENCODE" $ENC_PROGRESS_BAR 1 10000
    sleep 1
    e2e_shot mp3-progress "$ENCODE"
    must click "$ENCODE" 2
    expect_visible "$ENCODE" $ENC_SLIDER 1 10000
    drv wait-window "$E2E_BOX" 1500 && e2e_fail "a box after cancelling: $(drv text "$E2E_BOX" 65535; echo "$DRV")"
    # The dialog stays open for another conversion.
    expect_enabled "$ENCODE" 1 1
    must close "$ENCODE"
    expect_gone "$ENCODE"
    manager_stop
}
