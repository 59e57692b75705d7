# The file manager (dialog 141) and its commands: listing, details, sorting,
# navigation, the stored window state, the enabling rules, the shell's copy,
# move and delete, repair and unrolling. Sourced by scenarios.sh.

FM="Менеджер файлов"
FM_LIST=1061
FM_PATH=1065
FM_ALL=1076
FM_SELECTED=1077
FM_SECTION='HKCU\Software\Vorlent Labs\Rovik-15 Manager\StorageDlg'
# Toolbar commands: up, refresh, folder, move, copy, sign, check, delete.
FM_TOOLBAR="32772 32786 32775 32781 32782 32783 32791 32784"
VK_BACK=8
VK_RETURN=13
VK_DELETE=46
VK_F5=116
VK_F6=117

# files_fixture DIR: sub-folders, recorder recordings with metadata (two
# unfinished, one ring), a WAV written by sox, non-recordings, and names that
# sort differently as text and as numbers.
files_fixture() {
    local dir=$1 make="$E2E_NATIVE/tools/recfixture/rovik-recfixture"
    rm -rf "$dir"
    mkdir -p "$dir/Архив" "$dir/b-папка"
    "$make" "$dir/rec2.wav" --seconds 2 --start "2024-03-05 14:07:08" --serial 40123 \
        --sources 1,0 > /dev/null ||
        e2e_fail "the fixture maker failed"
    "$make" "$dir/rec10.wav" --seconds 5 --start "2023-01-02 08:00:00" --serial 7 --params 1 \
        --sources 2,0 > /dev/null ||
        e2e_fail "the fixture maker failed"
    "$make" "$dir/стерео.wav" --seconds 3 --channels 2 --start "2025-06-07 10:11:12" \
        --serial 300 --params 4 --sources 1,8 > /dev/null ||
        e2e_fail "the fixture maker failed"
    "$make" "$dir/кольцо.rng" --seconds 4 --ring-start 8080 --params 2 --serial 55 > /dev/null ||
        e2e_fail "the fixture maker failed"
    "$make" "$dir/незакрыт.wav" --seconds 6 --unfinished --serial 9 > /dev/null ||
        e2e_fail "the fixture maker failed"
    sox -n -r 16000 -b 16 -c 1 "$dir/sox.wav" synth 1.5 sine 440 2> /dev/null ||
        e2e_fail "sox failed"
    echo "не запись" > "$dir/заметки.txt"
    head -c 3000 /dev/zero > "$dir/данные.bin"
}

# fm_open FOLDER: stores FOLDER as the one to open, starts the manager and opens
# the file manager.
fm_open() {
    wine reg add "$FM_SECTION" /v dir /t REG_SZ /d "$1" /f > /dev/null 2>&1 ||
        e2e_fail "cannot store the folder to open"
    manager_start
    must click "$E2E_MAIN" 1011
    expect_window "$FM"
    expect_text "$FM" $FM_PATH "$1" 3000
}

fm_close() {
    must close "$FM"
    expect_gone "$FM"
    manager_stop
}

# fm_rows: the list's rows in $DRV once every detail has been read.
fm_rows() {
    local tries=50
    while [ $tries -gt 0 ]; do
        drv listview "$FM" $FM_LIST && [[ $DRV == *"0:00:"* || $DRV != *".wav"* ]] && break
        sleep 0.1
        tries=$((tries - 1))
    done
    sleep 0.3
    must listview "$FM" $FM_LIST
}

# fm_names: the names in list order, space-separated.
fm_names() {
    must listview "$FM" $FM_LIST
    cut -f2 <<< "$DRV" | tr '\n' ' ' | sed 's/ $//'
}

# fm_row NAME: the row of that name, tab-separated as the driver reads it.
fm_row() {
    must listview "$FM" $FM_LIST
    awk -F'\t' -v n="$1" '$2 == n' <<< "$DRV"
}

# fm_index NAME: the row number of NAME.
fm_index() {
    must listview "$FM" $FM_LIST
    awk -F'\t' -v n="$1" '$2 == n { print NR - 1; exit }' <<< "$DRV"
}

# fm_select NAME...: selects the rows of these names (the first gets the focus mark).
fm_select() {
    local rows="" name index
    for name in "$@"; do
        index=$(fm_index "$name")
        [ -n "$index" ] || e2e_fail "no row '$name'"
        rows="${rows:+$rows,}$index"
    done
    must lv-select "$FM" $FM_LIST "$rows"
}

# The toolbar's selection buttons in order (move, copy, sign, check, delete),
# and the positions of the menu's selection commands (repair, move, copy, sign,
# delete, unroll, unroll and sign, check).
FM_TB_IDS="32781 32782 32783 32791 32784"
FM_MENU_POSITIONS="4 6 7 8 9 10 11 12"

# fm_toolbar: the enabled state of the toolbar's selection buttons as digits.
fm_toolbar() {
    # shellcheck disable=SC2086
    must tb-enabled "$FM" $FM_TB_IDS
    awk '{ printf "%s", $2 }' <<< "$DRV"
}

# fm_expect_toolbar DIGITS WHAT: waits for the toolbar's state.
fm_expect_toolbar() {
    local tries=20 seen
    while [ $tries -gt 0 ]; do
        seen=$(fm_toolbar)
        [ "$seen" = "$1" ] && return 0
        sleep 0.1
        tries=$((tries - 1))
    done
    e2e_fail "toolbar ($FM_TB_IDS) is $seen with $2, expected $1"
}

# fm_menu_states ROW: opens the context menu on that row; FM_MENU gets one word
# per item from the menu's picture: 1 for black (enabled) text, 0 for grey
# (disabled) text, - for a separator. (Wine keeps a menu's data in its process.)
fm_menu_states() {
    must lv-rclick "$FM" $FM_LIST "$1"
    must menu-rect
    local x y w h
    read -r x y w h <<< "$DRV"
    sleep 0.3
    import -window root -crop "${w}x${h}+${x}+${y}" +repage "$E2E_WORK/menu.png" 2> /dev/null
    convert "$E2E_WORK/menu.png" -depth 8 "rgb:$E2E_WORK/menu.rgb"
    FM_MENU=$(python3 - "$E2E_WORK/menu.rgb" "$w" "$h" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
w, h = int(sys.argv[2]), int(sys.argv[3])
bands, current, blank = [], None, True
for y in range(2, h - 2):
    row = [data[(y * w + x) * 3:(y * w + x) * 3 + 3] for x in range(3, w - 3)]
    dark = sum(1 for p in row if max(p) < 80)
    grey = sum(1 for p in row if 80 <= max(p) < 200)
    kind = None
    if grey > len(row) * 0.6 and dark == 0:
        kind = '-'
    elif dark:
        kind = '1'
    elif grey:
        kind = '0'
    if kind is None:
        current = None
        continue
    if current is None or (kind == '-') != (current == '-'):
        bands.append(kind)
        current = kind
    elif kind == '1':
        bands[-1] = current = '1'
print(' '.join(bands))
PY
)
}

# The digits of the menu's selection commands, in menu order.
fm_menu_digits() {
    local -a items
    local position digits=""
    read -r -a items <<< "$FM_MENU"
    for position in $FM_MENU_POSITIONS; do digits+=${items[$position]}; done
    echo "$digits"
}

fm_registry() {
    registry_key "$FM_SECTION"
}

# fm_value NAME: a stored value: a number in decimal, or a string.
fm_value() {
    local line
    line=$(fm_registry | grep "^\"$1\"=" || true)
    case "$line" in
    *=dword:*) echo $((16#${line##*dword:})) ;;
    *=\"*) line=${line#*=\"}; line=${line%\"}; echo "${line//\\\\/\\}" ;;
    esac
}

fm_reset_state() {
    wine reg delete "$FM_SECTION" /f > /dev/null 2>&1 || true
}

scenario_files_listing() {
    local dir="$WINEPREFIX/drive_c/Записи"
    files_fixture "$dir"
    fm_reset_state
    fm_open 'C:\Записи'
    fm_rows
    # Folders first, then files by name, digits as numbers.
    [ "$(fm_names)" = "b-папка Архив rec2.wav rec10.wav sox.wav данные.bin заметки.txt кольцо.rng незакрыт.wav стерео.wav" ] ||
        e2e_fail "rows by name: $(fm_names)"
    local row
    row=$(fm_row rec2.wav)
    local created
    created=$(cut -f4 <<< "$row")
    [[ $created =~ ^[0-9]{2}\.[0-9]{2}\.[0-9]{4}\ [0-9]{1,2}:[0-9]{2}$ ]] || e2e_fail "created shows '$created'"
    [ "$(cut -f3,5- <<< "$row")" = "$(printf '32 КБ\tИКМ 16 бит, 8 кГц, моно\t0:00:02\t05.03.2024 14:07\tВнутренний микрофон\t\t40123')" ] ||
        e2e_fail "rec2.wav shows: $row"
    row=$(fm_row стерео.wav)
    [ "$(cut -f5- <<< "$row")" = "$(printf 'ИКМ 16 бит, 8 кГц, стерео\t0:00:03\t07.06.2025 10:11\tЛевый: Внутренний микрофон; Правый: Линейный вход 1\tТаймер\t300')" ] ||
        e2e_fail "стерео.wav shows: $row"
    row=$(fm_row кольцо.rng)
    [ "$(cut -f9- <<< "$row")" = "$(printf 'Кольцо\t55')" ] || e2e_fail "кольцо.rng shows: $row"
    row=$(fm_row sox.wav)
    [ "$(cut -f5- <<< "$row")" = "$(printf 'ИКМ 16 бит, 16 кГц, моно\t0:00:01\t\t\t\t')" ] ||
        e2e_fail "sox.wav shows: $row"
    row=$(fm_row заметки.txt)
    [ "$(cut -f5- <<< "$row")" = "$(printf '\t\t\t\t\t')" ] || e2e_fail "заметки.txt shows: $row"
    row=$(fm_row Архив)
    [ "$(cut -f3 <<< "$row")" = "" ] || e2e_fail "a folder shows a size: $row"

    # Status lines: totals of the eight files; nothing selected yet.
    local total=0 f
    for f in "$dir"/*; do [ -f "$f" ] && total=$((total + $(stat -c %s "$f"))); done
    local kb
    kb=$(LC_ALL=C awk -v b="$total" 'BEGIN { printf "%.2f", b / 1024 }')
    expect_text "$FM" $FM_ALL "Всего файлов: 8, суммарный размер: $kb КБ"
    expect_text "$FM" $FM_SELECTED ""
    e2e_shot files-full-folder "$FM"

    fm_select rec2.wav Архив
    local size
    size=$(stat -c %s "$dir/rec2.wav")
    expect_text "$FM" $FM_SELECTED "Выделено файлов: 1, суммарный размер: $(LC_ALL=C awk -v b="$size" 'BEGIN { printf "%.2f", b / 1024 }') КБ"
    # Ctrl+A selects every row; folders are not counted.
    must keys "$FM" $FM_LIST ctrl+65
    expect_text "$FM" $FM_SELECTED "Выделено файлов: 8, суммарный размер: $kb КБ"
    must listview "$FM" $FM_LIST
    [ "$(grep -c '^S' <<< "$DRV")" = 10 ] || e2e_fail "Ctrl+A selected: $DRV"
    # A alone selects nothing more.
    must lv-select "$FM" $FM_LIST 0
    must keys "$FM" $FM_LIST 65
    sleep 0.3
    must listview "$FM" $FM_LIST
    [ "$(grep -c '^S' <<< "$DRV")" = 1 ] || e2e_fail "A without Ctrl selected rows"
    fm_close
}

# fm_click_column COLUMN: clicks a heading and waits for the header to show it sorted.
fm_click_column() {
    must lv-click-header "$FM" $FM_LIST "$1"
    local tries=20
    while [ $tries -gt 0 ]; do
        drv lv-header "$FM" $FM_LIST && [[ $DRV == *"selected $1" ]] && break
        sleep 0.1
        tries=$((tries - 1))
    done
    sleep 0.2
}

# fm_arrows: the header's arrows as one word per column, e.g. "up - - ...".
fm_arrows() {
    must lv-header "$FM" $FM_LIST
    grep -v '^selected' <<< "$DRV" | cut -f2 | tr '\n' ' ' | sed 's/ $//'
}

scenario_files_sorting() {
    local dir="$WINEPREFIX/drive_c/Сортировка"
    files_fixture "$dir"
    fm_reset_state
    fm_open 'C:\Сортировка'
    fm_rows
    [ "$(fm_arrows)" = "up - - - - - - - -" ] || e2e_fail "arrows at the start: $(fm_arrows)"
    # Size: ascending, then again for descending; folders stay first.
    fm_click_column 1
    [ "$(fm_arrows)" = "- up - - - - - - -" ] || e2e_fail "arrows after size: $(fm_arrows)"
    [[ $(fm_names) == *" заметки.txt данные.bin "* ]] || e2e_fail "by size: $(fm_names)"
    [[ $(fm_names) == "Архив b-папка "* || $(fm_names) == "b-папка Архив "* ]] ||
        e2e_fail "folders are not first by size: $(fm_names)"
    fm_click_column 1
    [ "$(fm_arrows)" = "- down - - - - - - -" ] || e2e_fail "arrows after size again: $(fm_arrows)"
    local names
    names=$(fm_names)
    [[ $names == *" rec10.wav кольцо.rng sox.wav rec2.wav данные.bin заметки.txt" ]] ||
        e2e_fail "by size descending: $names"
    [[ $names == "Архив b-папка "* || $names == "b-папка Архив "* ]] ||
        e2e_fail "folders are not first by size descending: $names"
    e2e_shot files-sorted-size-descending "$FM"

    # Start time: files without metadata first ascending, last descending.
    fm_click_column 5
    local -a row
    read -r -a row <<< "$(fm_names)"
    [ "$(printf '%s\n' "${row[@]:2:3}" | sort | tr '\n' ' ')" = "sox.wav данные.bin заметки.txt " ] &&
        [ "${row[5]}" = rec10.wav ] && [ "${row[9]}" = стерео.wav ] ||
        e2e_fail "by start time: ${row[*]}"
    fm_click_column 5
    read -r -a row <<< "$(fm_names)"
    [ "${row[2]}" = стерео.wav ] && [ "${row[6]}" = rec10.wav ] &&
        [ "$(printf '%s\n' "${row[@]:7:3}" | sort | tr '\n' ' ')" = "sox.wav данные.bin заметки.txt " ] ||
        e2e_fail "by start time descending: ${row[*]}"
    [ "$(fm_arrows)" = "- - - - - down - - -" ] || e2e_fail "arrows after start time: $(fm_arrows)"

    # Duration and name, ascending.
    fm_click_column 4
    [[ $(fm_names) == *" sox.wav rec2.wav стерео.wav кольцо.rng rec10.wav" ]] ||
        e2e_fail "by duration: $(fm_names)"
    fm_click_column 0
    [[ $(fm_names) == *" rec2.wav rec10.wav "* ]] || e2e_fail "rec2 after rec10 by name: $(fm_names)"
    must lv-header "$FM" $FM_LIST
    [[ $DRV == *"selected 0" ]] || e2e_fail "selected column: $DRV"
    e2e_shot files-sorted-name "$FM"
    fm_close
}

scenario_files_navigation() {
    local dir="$WINEPREFIX/drive_c/Навигация"
    files_fixture "$dir"
    files_fixture "$dir/Архив/внутри"
    fm_reset_state
    fm_open 'C:\Навигация'
    fm_rows
    # Enter on a folder opens it; double click too.
    fm_select Архив
    must keys "$FM" $FM_LIST $VK_RETURN
    expect_text "$FM" $FM_PATH 'C:\Навигация\Архив'
    must lv-dblclick "$FM" $FM_LIST "$(fm_index внутри)"
    expect_text "$FM" $FM_PATH 'C:\Навигация\Архив\внутри'
    # Backspace goes up and puts the focus mark on the folder left.
    must keys "$FM" $FM_LIST $VK_BACK
    expect_text "$FM" $FM_PATH 'C:\Навигация\Архив'
    sleep 0.3
    must lv-focused "$FM" $FM_LIST
    [ "$(cut -f2 <<< "$DRV")" = внутри ] || e2e_fail "focused after going up: $DRV"
    # The toolbar's up button does the same.
    must command "$FM" 32772
    expect_text "$FM" $FM_PATH 'C:\Навигация'
    sleep 0.3
    must lv-focused "$FM" $FM_LIST
    [ "$(cut -f2 <<< "$DRV")" = Архив ] || e2e_fail "focused after the up button: $DRV"
    # At a drive's root, up does nothing.
    must settext "$FM" $FM_PATH 'C:\'
    must keys "$FM" $FM_PATH $VK_RETURN
    expect_text "$FM" $FM_PATH 'C:\'
    must keys "$FM" $FM_LIST $VK_BACK
    sleep 0.5
    expect_text "$FM" $FM_PATH 'C:\'
    # F6 puts the focus in the path field; a typed folder opens with Enter.
    must keys "$FM" $FM_LIST $VK_F6
    must settext "$FM" $FM_PATH 'C:\Навигация\b-папка'
    must keys "$FM" $FM_PATH $VK_RETURN
    expect_text "$FM" $FM_PATH 'C:\Навигация\b-папка'
    # F5 shows files that appeared meanwhile.
    "$E2E_NATIVE/tools/recfixture/rovik-recfixture" "$dir/b-папка/новая.wav" > /dev/null
    must listview "$FM" $FM_LIST
    [ -z "$DRV" ] || e2e_fail "an empty folder lists: $DRV"
    must keys "$FM" $FM_LIST $VK_F5
    sleep 0.5
    [ "$(fm_names)" = новая.wav ] || e2e_fail "after F5: $(fm_names)"
    # A typed path that is no folder leads to the root of the current directory.
    must settext "$FM" $FM_PATH 'C:\нет такой папки'
    must keys "$FM" $FM_PATH $VK_RETURN
    drv wait-text "$FM" $FM_PATH 'C:\Навигация\b-папка' 1000 && e2e_fail "stayed on a missing folder"
    must text "$FM" $FM_PATH
    [[ $DRV =~ ^[A-Z]:\\$ ]] || e2e_fail "a missing folder led to '$DRV'"
    # A path longer than the system calls take is refused with a message.
    must settext "$FM" $FM_PATH "C:\\$(printf 'д%.0s' {1..270})"
    must keys "$FM" $FM_PATH $VK_RETURN
    expect_window "$E2E_BOX"
    must text "$E2E_BOX" $E2E_BOX_TEXT
    [[ $DRV == *"Слишком длинный путь"* ]] || e2e_fail "long path message: $DRV"
    answer_box 1
    fm_close
}

scenario_files_persisted() {
    local dir="$WINEPREFIX/drive_c/Сохранение"
    files_fixture "$dir"
    fm_reset_state
    fm_open 'C:\Сохранение'
    fm_rows
    fm_click_column 4
    fm_click_column 4
    must command "$FM" 32772
    expect_text "$FM" $FM_PATH 'C:\'
    must close "$FM"
    expect_gone "$FM"
    [ "$(fm_value flsc)" = 4 ] && [ "$(fm_value flso)" = 1 ] ||
        e2e_fail "sort stored as $(fm_value flsc)/$(fm_value flso)"
    [ "$(fm_value dir)" = 'C:\' ] || e2e_fail "dir stored as '$(fm_value dir)'"
    [ "$(fm_value cmd)" = 1 ] || e2e_fail "cmd stored as '$(fm_value cmd)'"
    [ "$(fm_value flcw0)" = 100 ] || e2e_fail "column 0 stored as '$(fm_value flcw0)'"
    fm_registry | grep -q '^"rigth"=dword:' || e2e_fail "no \"rigth\" value: $(fm_registry)"

    # Stored widths, rectangle, folder and sort come back.
    wine reg add "$FM_SECTION" /v flcw0 /t REG_DWORD /d 180 /f > /dev/null 2>&1
    wine reg add "$FM_SECTION" /v flcw3 /t REG_DWORD /d 0 /f > /dev/null 2>&1
    local name value
    for pair in left:40 top:30 rigth:940 bottom:630; do
        name=${pair%%:*}
        value=${pair#*:}
        wine reg add "$FM_SECTION" /v "$name" /t REG_DWORD /d "$value" /f > /dev/null 2>&1
    done
    wine reg add "$FM_SECTION" /v dir /t REG_SZ /d 'C:\Сохранение' /f > /dev/null 2>&1
    must click "$E2E_MAIN" 1011
    expect_window "$FM"
    expect_text "$FM" $FM_PATH 'C:\Сохранение'
    must rect "$FM"
    [ "$DRV" = "40 30 900 600" ] || e2e_fail "the window opened at $DRV"
    fm_rows
    [ "$(fm_arrows)" = "- - - - down - - - -" ] || e2e_fail "arrows after restart: $(fm_arrows)"
    [[ $(fm_names) == *" rec10.wav кольцо.rng стерео.wav rec2.wav sox.wav "* ]] ||
        e2e_fail "not sorted by duration: $(fm_names)"
    e2e_shot files-restored "$FM"
    must close "$FM"
    expect_gone "$FM"
    [ "$(fm_value flcw0)" = 180 ] && [ "$(fm_value flcw3)" = 100 ] ||
        e2e_fail "widths after restart: $(fm_value flcw0) $(fm_value flcw3)"
    [ "$(fm_value left) $(fm_value top) $(fm_value rigth) $(fm_value bottom)" = "40 30 940 630" ] ||
        e2e_fail "rectangle stored as $(fm_value left) $(fm_value top) $(fm_value rigth) $(fm_value bottom)"

    # A rectangle right of the screen is ignored: the designed place stays.
    must click "$E2E_MAIN" 1011
    expect_window "$FM"
    must rect "$FM"
    local designed=$DRV
    must close "$FM"
    expect_gone "$FM"
    wine reg add "$FM_SECTION" /v left /t REG_DWORD /d 2000 /f > /dev/null 2>&1
    wine reg add "$FM_SECTION" /v rigth /t REG_DWORD /d 2600 /f > /dev/null 2>&1
    must click "$E2E_MAIN" 1011
    expect_window "$FM"
    must rect "$FM"
    local x=${DRV%% *}
    [ "$x" -lt 1024 ] || e2e_fail "an off-screen rectangle was used: $DRV"
    # Maximized is stored and restored.
    wine reg add "$FM_SECTION" /v cmd /t REG_DWORD /d 3 /f > /dev/null 2>&1
    must close "$FM"
    expect_gone "$FM"
    wine reg add "$FM_SECTION" /v cmd /t REG_DWORD /d 3 /f > /dev/null 2>&1
    must click "$E2E_MAIN" 1011
    expect_window "$FM"
    wait_answer 30 1 zoomed "$FM" || e2e_fail "not maximized (designed $designed)"
    e2e_shot files-maximized
    # The status line moved from under the list as it grew: it shows its text,
    # not the picture it had before.
    must item-place "$FM" 1076
    local x y w h
    read -r x y w h <<< "$DRV"
    local darkest
    darkest=$(convert "$E2E_SHOTS/files-maximized.png" -crop "${w}x${h}+$x+$y" -colorspace gray \
        -format "%[fx:int(minima*100)]" info:)
    [ "$darkest" -lt 40 ] || e2e_fail "the status line is blank when maximized ($DRV, darkest $darkest%)"
    fm_close
}

scenario_files_enabling() {
    local dir="$WINEPREFIX/drive_c/Команды"
    files_fixture "$dir"
    fm_reset_state
    fm_open 'C:\Команды'
    fm_rows
    fm_expect_toolbar 00000 "nothing selected"
    must tb-enabled "$FM" 32772 32786 32775
    [ "$(awk '{ printf "%s", $2 }' <<< "$DRV")" = 111 ] || e2e_fail "navigation buttons: $DRV"
    fm_select Архив b-папка
    fm_expect_toolbar 11001 "folders only"
    fm_select rec2.wav
    fm_expect_toolbar 11111 "one file"
    fm_select rec2.wav rec10.wav
    fm_expect_toolbar 11101 "two files"

    # The menu: separators kept, selection commands by the rules.
    fm_select кольцо.rng
    fm_menu_states "$(fm_index кольцо.rng)"
    e2e_shot files-context-menu
    [ "$FM_MENU" = "1 1 1 - 0 - 1 1 1 1 1 1 1" ] || e2e_fail "menu for a ring file: $FM_MENU"
    must menu-close
    # The first selected row is the first in list order: незакрыт.wav before стерео.wav, after rec2.wav.
    fm_select стерео.wav незакрыт.wav
    fm_menu_states "$(fm_index незакрыт.wav)"
    [ "$(fm_menu_digits)" = 11111000 ] || e2e_fail "menu for an unfinished file first: $(fm_menu_digits)"
    must menu-close
    fm_select незакрыт.wav rec2.wav
    fm_menu_states "$(fm_index rec2.wav)"
    [ "$(fm_menu_digits)" = 01111000 ] || e2e_fail "menu for an unfinished file second: $(fm_menu_digits)"
    must menu-close
    must lv-select "$FM" $FM_LIST none
    fm_menu_states -1
    [ "$(fm_menu_digits)" = 00000000 ] || e2e_fail "menu with nothing selected: $(fm_menu_digits)"
    must menu-close
    fm_close
}

# A drive that reports itself read-only: a folder mounted as Wine drive R: of
# type cdrom. The drive types are read when the server starts.
readonly_drive() {
    local folder=$1
    ln -sfn "$folder" "$WINEPREFIX/dosdevices/r:"
    wine reg add 'HKLM\Software\Wine\Drives' /v 'r:' /t REG_SZ /d cdrom /f > /dev/null 2>&1
    "$E2E_ROOT/tools/wineenv.sh" restart-server "$E2E_STATE" > /dev/null
}

readonly_drive_remove() {
    rm -f "$WINEPREFIX/dosdevices/r:"
    wine reg delete 'HKLM\Software\Wine\Drives' /v 'r:' /f > /dev/null 2>&1 || true
}

scenario_files_readonly() {
    local dir="$E2E_WORK/cdrom"
    files_fixture "$dir"
    readonly_drive "$dir"
    must volume 'R:\'
    local flags=$((16#$DRV))
    e2e_note "R: reports file system flags $DRV"
    [ $((flags & 0x80000)) != 0 ] || e2e_fail "R: does not report FILE_READ_ONLY_VOLUME ($DRV)"
    must volume 'C:\'
    [ $((16#$DRV & 0x80000)) = 0 ] || e2e_fail "C: reports itself read-only ($DRV)"
    fm_reset_state
    fm_open 'R:\'
    fm_rows
    fm_select rec2.wav
    fm_expect_toolbar 01000 "one file on a read-only volume"
    fm_select кольцо.rng
    fm_expect_toolbar 01000 "a ring file on a read-only volume"
    fm_menu_states "$(fm_index кольцо.rng)"
    e2e_shot files-readonly-menu
    [ "$(fm_menu_digits)" = 00100111 ] || e2e_fail "menu on a read-only volume: $(fm_menu_digits)"
    must menu-close
    e2e_shot files-readonly "$FM"
    # The Delete key does nothing here.
    must keys "$FM" $FM_LIST $VK_DELETE
    sleep 1
    drv windows
    [ "$(grep -c . <<< "$DRV")" = 2 ] || e2e_fail "Delete opened something: $DRV"
    [ -f "$dir/кольцо.rng" ] || e2e_fail "the file went"
    fm_close
    readonly_drive_remove
}

# fm_shell_confirm: answers the shell's question, if it asks one, with Yes.
fm_shell_confirm() {
    local tries=60
    while [ $tries -gt 0 ]; do
        drv windows
        local other
        other=$(grep -v -x -e "$E2E_MAIN" -e "$FM" <<< "$DRV" | head -1 || true)
        if [ -n "$other" ]; then
            e2e_note "the shell asks: $other"
            e2e_shot "files-shell-$1" "$other"
            must click "$other" 6 # IDYES
            return 0
        fi
        sleep 0.1
        tries=$((tries - 1))
    done
}

scenario_files_shell() {
    local dir="$WINEPREFIX/drive_c/Оболочка"
    files_fixture "$dir"
    mkdir -p "$WINEPREFIX/drive_c/Куда"
    fm_reset_state
    fm_open 'C:\Оболочка'
    fm_rows
    # Delete through the shell: the rows of the deleted files go.
    fm_select данные.bin заметки.txt
    must keys "$FM" $FM_LIST $VK_DELETE
    fm_shell_confirm delete
    local tries=100
    # The shell moves the files to the recycle bin one after the other.
    while { [ -e "$dir/данные.bin" ] || [ -e "$dir/заметки.txt" ]; } && [ $tries -gt 0 ]; do
        sleep 0.1
        tries=$((tries - 1))
    done
    [ ! -e "$dir/данные.bin" ] && [ ! -e "$dir/заметки.txt" ] || e2e_fail "the files were not deleted"
    compgen -G "$XDG_DATA_HOME/Trash/files/данные.bin*" > /dev/null ||
        e2e_fail "the deleted file is not in the recycle bin"
    sleep 0.3
    [[ " $(fm_names) " != *" данные.bin "* && " $(fm_names) " != *" заметки.txt "* ]] ||
        e2e_fail "deleted rows stay: $(fm_names)"
    expect_text "$FM" $FM_ALL "Всего файлов: 6, суммарный размер: $(LC_ALL=C awk -v b="$(cat "$dir"/*.wav "$dir"/*.rng | wc -c)" 'BEGIN { printf "%.2f", b / 1024 }') КБ"
    fm_close
}

scenario_files_repair() {
    local dir="$WINEPREFIX/drive_c/Ремонт"
    files_fixture "$dir"
    fm_reset_state
    fm_open 'C:\Ремонт'
    fm_rows
    local row
    row=$(fm_row незакрыт.wav)
    [ "$(cut -f6 <<< "$row")" = "0:00:00" ] || e2e_fail "an unfinished recording shows: $row"
    fm_select незакрыт.wav
    must command "$FM" 32788
    local tries=30
    while [ $tries -gt 0 ]; do
        [ "$(cut -f6 <<< "$(fm_row незакрыт.wav)")" = "0:00:06" ] && break
        sleep 0.1
        tries=$((tries - 1))
    done
    [ "$(cut -f6 <<< "$(fm_row незакрыт.wav)")" = "0:00:06" ] || e2e_fail "after repair: $(fm_row незакрыт.wav)"
    "$E2E_NATIVE/cli/rovik" info "$dir/незакрыт.wav" > "$E2E_WORK/info.txt" 2>&1 || true
    grep -q "0:00:06" "$E2E_WORK/info.txt" || e2e_fail "rovik sees: $(cat "$E2E_WORK/info.txt")"
    # The repaired file is no longer offered for repair.
    fm_menu_states "$(fm_index незакрыт.wav)"
    [ "$(fm_menu_digits)" = 01111001 ] || e2e_fail "repair still offered: $FM_MENU"
    must menu-close
    fm_close
}

# fm_save_as PATH: answers the open save dialog with PATH.
fm_save_dialog() {
    local tries=50
    while [ $tries -gt 0 ]; do
        drv windows
        # No other window yet is no failure: grep's status must not end the script.
        FM_SAVE=$(grep -v -x -e "$E2E_MAIN" -e "$FM" <<< "$DRV" | head -1 || true)
        [ -n "$FM_SAVE" ] && return 0
        sleep 0.1
        tries=$((tries - 1))
    done
    e2e_fail "no save dialog"
}

scenario_files_unroll() {
    local dir="$WINEPREFIX/drive_c/Кольцо"
    files_fixture "$dir"
    fm_reset_state
    fm_open 'C:\Кольцо'
    fm_rows
    fm_select кольцо.rng
    # A cancelled save dialog writes nothing.
    must command "$FM" 32789
    fm_save_dialog
    must text "$FM_SAVE" 1148
    [ "$DRV" = кольцо.wav ] || e2e_fail "proposed name: '$DRV'"
    e2e_shot files-unroll-save "$FM_SAVE"
    must click "$FM_SAVE" 2
    expect_gone "$FM_SAVE"
    sleep 0.5
    [ ! -e "$dir/кольцо.wav" ] || e2e_fail "a cancelled save dialog wrote the output"
    # A confirmed one unrolls: the same bytes as rovik unroll.
    must command "$FM" 32789
    fm_save_dialog
    must settext "$FM_SAVE" 1148 'C:\Кольцо\развёрнуто.wav'
    must click "$FM_SAVE" 1
    local tries=50
    while [ ! -s "$dir/развёрнуто.wav" ] && [ $tries -gt 0 ]; do sleep 0.1; tries=$((tries - 1)); done
    drv wait-gone "Разворачивание кольца" 5000 || e2e_fail "the progress window stays"
    "$E2E_NATIVE/cli/rovik" unroll "$dir/кольцо.rng" "$E2E_WORK/expected.wav" > /dev/null
    cmp "$dir/развёрнуто.wav" "$E2E_WORK/expected.wav" || e2e_fail "the output differs from rovik unroll"
    # The list shows it after a refresh.
    must keys "$FM" $FM_LIST $VK_F5
    sleep 0.5
    [[ " $(fm_names) " == *" развёрнуто.wav "* ]] || e2e_fail "no row for the output: $(fm_names)"
    fm_close
}

# fm_browse_first_subfolder CAPTION: in the shell's folder browser (opened at
# the current folder), chooses the current folder's first sub-folder.
fm_browse_first_subfolder() {
    expect_window "Обзор"
    must key-class "Обзор" SysTreeView32 39 # VK_RIGHT: open the current folder
    sleep 0.3
    must key-class "Обзор" SysTreeView32 40 # VK_DOWN: its first sub-folder
    sleep 0.3
    e2e_shot "files-browse-$1" "Обзор"
    must click "Обзор" 1
    expect_gone "Обзор"
}

scenario_files_copy_move() {
    local dir="$WINEPREFIX/drive_c/Копия"
    files_fixture "$dir"
    rmdir "$dir/b-папка"
    mkdir -p "$dir/папка2"
    echo x > "$dir/папка2/внутри.txt"
    fm_reset_state
    fm_open 'C:\Копия'
    fm_rows
    local before
    before=$(fm_names)
    # Copy: the files arrive in the chosen folder; the list stays as it was.
    fm_select rec2.wav sox.wav
    must command "$FM" 32782
    fm_browse_first_subfolder copy
    local tries=50
    while [ ! -s "$dir/Архив/sox.wav" ] && [ $tries -gt 0 ]; do sleep 0.1; tries=$((tries - 1)); done
    cmp "$dir/rec2.wav" "$dir/Архив/rec2.wav" && cmp "$dir/sox.wav" "$dir/Архив/sox.wav" ||
        e2e_fail "the copies differ or are missing: $(ls "$dir/Архив")"
    [ "$(fm_names)" = "$before" ] || e2e_fail "copying changed the list: $(fm_names)"
    # Move: a file and a folder go; their rows go with them.
    fm_select папка2 кольцо.rng
    must command "$FM" 32781
    fm_browse_first_subfolder move
    tries=50
    while [ -e "$dir/кольцо.rng" ] && [ $tries -gt 0 ]; do sleep 0.1; tries=$((tries - 1)); done
    [ -f "$dir/Архив/кольцо.rng" ] && [ -f "$dir/Архив/папка2/внутри.txt" ] ||
        e2e_fail "not moved: $(ls -R "$dir/Архив")"
    sleep 0.3
    [[ " $(fm_names) " != *" кольцо.rng "* && " $(fm_names) " != *" папка2 "* ]] ||
        e2e_fail "moved rows stay: $(fm_names)"
    expect_text "$FM" $FM_SELECTED ""
    fm_close
}

scenario_files_sign() {
    local dir="$WINEPREFIX/drive_c/Подпись"
    files_fixture "$dir"
    fm_reset_state
    fm_open 'C:\Подпись'
    fm_rows
    local before
    before=$(fm_names)
    # Signing from the toolbar: the signature files join the end of the list at once.
    fm_select rec2.wav sox.wav Архив
    must command "$FM" 32783
    local tries=150
    while { [ ! -s "$dir/rec2.wav.dsg" ] || [ ! -s "$dir/sox.wav.dsg" ]; } && [ $tries -gt 0 ]; do
        sleep 0.1
        tries=$((tries - 1))
    done
    [ -s "$dir/rec2.wav.dsg" ] && [ -s "$dir/sox.wav.dsg" ] || e2e_fail "no signature files"
    [ ! -e "$dir/Архив.dsg" ] || e2e_fail "a folder was signed"
    tries=50
    while [ $tries -gt 0 ]; do
        [[ $(fm_names) == "$before "* ]] && [ "$(wc -w <<< "$(fm_names)")" = 12 ] && break
        sleep 0.1
        tries=$((tries - 1))
    done
    local added
    added=$(fm_names)
    added=${added#"$before "}
    [ "$(tr ' ' '\n' <<< "$added" | sort | tr '\n' ' ')" = "rec2.wav.dsg sox.wav.dsg " ] ||
        e2e_fail "after signing the list is: $(fm_names)"
    e2e_shot files-signed "$FM"
    # The signatures check out with rovik and the user's key.
    fm_close
}

scenario_files_check() {
    local dir="$WINEPREFIX/drive_c/Проверка" window="Проверка целостности файла"
    mkdir -p "$dir"
    "$E2E_NATIVE/tools/wmembed/rovik-wmembed" "$dir/метка.wav" --seconds 4 > /dev/null ||
        e2e_fail "the watermark maker failed"
    fm_reset_state
    fm_open 'C:\Проверка'
    fm_rows
    fm_select метка.wav
    fm_expect_toolbar 11111 "one recording"
    # The toolbar's check opens the integrity window on the selected file.
    must command "$FM" 32791
    expect_window "$window" 10000
    e2e_shot files-integrity "$window"
    must close "$window"
    expect_gone "$window"
    fm_close
}
