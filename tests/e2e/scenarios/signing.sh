# Signing, signature checks and the key files: the main window's buttons 1012 to
# 1016, the batch signing window (run alone by signfiles_probe.exe, as the file
# manager's sign command runs it), and their files read and written by rovik
# and the openssl command line.

SIGN_SAVE="Укажите файл для сохранения подписи"
SIGN_KEY_SAVE="Укажите файл для сохранения ключа"
SIGN_HASHING="Вычисление хеш-функции"
SIGN_VERIFY="Проверка цифровой подписи"
SIGN_BATCH="Подписывание файлов"

# A fresh folder C:\sign for the scenario's files.
sign_setup() {
    SIGN_DIR="$WINEPREFIX/drive_c/sign"
    rm -rf "$SIGN_DIR"
    mkdir -p "$SIGN_DIR"
    SIGN_ROVIK_HOME="$E2E_WORK/rovik-user"
}

# rovik with a key pair of its own (another user of the same files).
sign_rovik() { XDG_DATA_HOME="$SIGN_ROVIK_HOME" "$E2E_NATIVE/cli/rovik" "$@"; }

# sign_choose TITLE WINDOWS_PATH: fills a file dialog's name and confirms it.
sign_choose() {
    expect_window "$1"
    must settext "$1" 1148 "$2"
    must click "$1" 1
    expect_gone "$1"
}

# sign_focus WINDOW ID: the control with the keyboard focus is ID.
sign_focus() {
    wait_answer 20 "$2" focus "$1" || e2e_fail "the focus is on $DRV, expected $2"
}

# The manager signs a recording from the main window into the proposed file.
sign_in_window() {
    must click "$E2E_MAIN" 1014
    sign_choose "Выберите файл" "$1"
    sign_choose "$SIGN_SAVE" "$1.dsg"
    expect_box "Цифровая подпись записана в файл $1.dsg"
    answer_box 1
}

# The manager writes its public key to a file.
sign_export_public() {
    must click "$E2E_MAIN" 1012
    expect_window "$SIGN_KEY_SAVE"
    must text "$SIGN_KEY_SAVE" 1148
    [ "$DRV" = PublicKey.key ] || e2e_fail "the proposed public key file is '$DRV'"
    sign_choose "$SIGN_KEY_SAVE" "$1"
    expect_box "Ключ записан в файл $1"
    answer_box 1
}

# sign_openssl_verify FILE KEY: openssl accepts FILE.dsg as FILE's signature under KEY.
sign_openssl_verify() {
    xxd -p -c1 "$1.dsg" | tac | xxd -r -p > "$E2E_WORK/signature.bin"
    openssl rsa -pubin -inform MSBLOB -in "$2" -out "$E2E_WORK/public.pem" 2> "$E2E_WORK/openssl.err" &&
        openssl dgst -sha1 -verify "$E2E_WORK/public.pem" -signature "$E2E_WORK/signature.bin" "$1" \
            > /dev/null 2>> "$E2E_WORK/openssl.err" ||
        e2e_fail "openssl refuses the signature of $1: $(cat "$E2E_WORK/openssl.err")"
}

# sign_no_leftovers: no temporary of a signature or key file anywhere in C:\sign.
sign_no_leftovers() {
    local left
    left=$(find "$SIGN_DIR" -name '*.part' -o -name '~rvk*.tmp')
    [ -z "$left" ] || e2e_fail "temporaries left: $left"
}

scenario_sign_file() {
    sign_setup
    head -c 300000 /dev/urandom > "$SIGN_DIR/запись 1.wav"
    : > "$SIGN_DIR/пусто.wav"
    manager_start

    # The signature file is proposed next to the recording.
    must click "$E2E_MAIN" 1014
    sign_choose "Выберите файл" 'C:\sign\запись 1.wav'
    expect_window "$SIGN_SAVE"
    must text "$SIGN_SAVE" 1148
    [[ $DRV == *"запись 1.wav.dsg" ]] || e2e_fail "the proposed signature file is '$DRV'"
    must click "$SIGN_SAVE" 1
    expect_gone "$SIGN_SAVE"
    expect_box 'Цифровая подпись записана в файл C:\sign\запись 1.wav.dsg'
    e2e_shot sign-file-done "$E2E_BOX"
    answer_box 1

    # The signature verifies with rovik and with the openssl command line.
    sign_export_public 'C:\sign\manager.key'
    sign_rovik verify "$SIGN_DIR/запись 1.wav" --key "$SIGN_DIR/manager.key" > "$E2E_WORK/verify.out" ||
        e2e_fail "rovik verify: $(cat "$E2E_WORK/verify.out")"
    [ "$(cat "$E2E_WORK/verify.out")" = "Файл подлинный." ] || e2e_fail "rovik says $(cat "$E2E_WORK/verify.out")"
    sign_openssl_verify "$SIGN_DIR/запись 1.wav" "$SIGN_DIR/manager.key"

    # The recording itself is no place for its signature: the retry box, and the
    # recording stays as it was.
    cp "$SIGN_DIR/запись 1.wav" "$E2E_WORK/recording.copy"
    must click "$E2E_MAIN" 1014
    sign_choose "Выберите файл" 'C:\sign\запись 1.wav'
    expect_window "$SIGN_SAVE"
    must settext "$SIGN_SAVE" 1148 'C:\sign\запись 1.wav'
    must click "$SIGN_SAVE" 1
    expect_window "$E2E_BOX"
    must text "$E2E_BOX" $E2E_BOX_TEXT
    [[ $DRV == "Файл уже существует."* ]] || e2e_fail "the confirmation says '$DRV'"
    must click "$E2E_BOX" 6 # the file dialog asks before replacing an existing file
    drv wait-text "$E2E_BOX" $E2E_BOX_TEXT $'C:\\sign\\запись 1.wav\nНельзя записать результат поверх исходного файла.\nПроверьте правильность пути и имени файла' 5000 ||
        e2e_fail "the box says '$DRV'"
    answer_box 1
    expect_window "$SIGN_SAVE"
    must close "$SIGN_SAVE"
    expect_gone "$SIGN_SAVE"
    cmp -s "$SIGN_DIR/запись 1.wav" "$E2E_WORK/recording.copy" || e2e_fail "the recording was overwritten"

    # A file of 0 bytes is refused with its path and gets no signature.
    must click "$E2E_MAIN" 1014
    sign_choose "Выберите файл" 'C:\sign\пусто.wav'
    sign_choose "$SIGN_SAVE" 'C:\sign\пусто.wav.dsg'
    expect_box $'C:\\sign\\пусто.wav\nНеправильный размер файла.'
    answer_box 1
    [ ! -e "$SIGN_DIR/пусто.wav.dsg" ] || e2e_fail "an empty file got a signature"
    sign_no_leftovers
    manager_stop
}

scenario_sign_cancel_and_retry() {
    sign_setup
    truncate -s 1500M "$SIGN_DIR/большой.wav"
    mkdir "$SIGN_DIR/папка"
    manager_start

    # Cancel while the large file is hashed: no signature, no message.
    must click "$E2E_MAIN" 1014
    sign_choose "Выберите файл" 'C:\sign\большой.wav'
    sign_choose "$SIGN_SAVE" 'C:\sign\большой.wav.dsg'
    expect_window "$SIGN_HASHING"
    e2e_shot hash-progress "$SIGN_HASHING"
    must click "$SIGN_HASHING" 2
    expect_gone "$SIGN_HASHING"
    sleep 0.5
    drv windows
    [ "$DRV" = "$E2E_MAIN" ] || e2e_fail "windows open after the cancel: $DRV"
    [ ! -e "$SIGN_DIR/большой.wav.dsg" ] || e2e_fail "a cancelled hash left a signature"

    # The chosen folder goes away while the file is hashed: the retry box, and OK
    # lets the user choose again.
    must click "$E2E_MAIN" 1014
    sign_choose "Выберите файл" 'C:\sign\большой.wav'
    sign_choose "$SIGN_SAVE" 'C:\sign\папка\подпись.dsg'
    expect_window "$SIGN_HASHING"
    rm -rf "$SIGN_DIR/папка"
    expect_window "$E2E_BOX" 30000
    must text "$E2E_BOX" $E2E_BOX_TEXT
    [[ $DRV == 'Ошибка открытия файла "C:\sign\папка\подпись.dsg"'* ]] ||
        e2e_fail "the retry box says '$DRV'"
    [[ $DRV == *$'\nПроверьте правильность пути и имени файла' ]] ||
        e2e_fail "the retry box says '$DRV'"
    e2e_shot sign-retry "$E2E_BOX"
    answer_box 1
    sign_choose "$SIGN_SAVE" 'C:\sign\подпись.dsg'
    expect_box 'Цифровая подпись записана в файл C:\sign\подпись.dsg'
    answer_box 1
    local size
    size=$(stat -c %s "$SIGN_DIR/подпись.dsg")
    [ "$size" -ge 128 ] && [ "$size" -le 4096 ] || e2e_fail "the signature has $size bytes"
    [ ! -e "$SIGN_DIR/большой.wav.dsg" ] || e2e_fail "a signature went to the first name"
    sign_no_leftovers
    manager_stop
}

# A recording that grows while it is hashed for a signature (still being copied
# or written): no signature, and the box says why.
scenario_sign_changing_file() {
    sign_setup
    truncate -s 1500M "$SIGN_DIR/пишется.wav"
    manager_start

    must click "$E2E_MAIN" 1014
    sign_choose "Выберите файл" 'C:\sign\пишется.wav'
    sign_choose "$SIGN_SAVE" 'C:\sign\пишется.wav.dsg'
    expect_window "$SIGN_HASHING"
    truncate -s +4096 "$SIGN_DIR/пишется.wav"
    expect_window "$E2E_BOX" 60000
    expect_box $'C:\\sign\\пишется.wav\nФайл изменился во время вычисления подписи. Подпись не создана; подпишите файл, когда запись в него закончится.'
    e2e_shot sign-file-changed "$E2E_BOX"
    answer_box 1
    drv windows
    [ "$DRV" = "$E2E_MAIN" ] || e2e_fail "windows open after the refusal: $DRV"
    [ ! -e "$SIGN_DIR/пишется.wav.dsg" ] || e2e_fail "a file that changed got a signature"
    sign_no_leftovers
    manager_stop
}

# The value of section "VerifySign" in the registry.
sign_verify_setting() {
    registry_key 'HKCU\Software\Vorlent Labs\Rovik-15 Manager\VerifySign' |
        sed -n "s/^\"$1\"=\"\\(.*\\)\"\$/\\1/p" | sed 's/\\\\/\\/g'
}

# sign_flip_byte FILE OFFSET: inverts one byte of FILE.
sign_flip_byte() {
    local byte
    byte=$(xxd -s "$2" -l 1 -p "$1")
    printf '%02x' $((0x$byte ^ 0xff)) | xxd -r -p | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# sign_expect_verdict TEXT: "Проверить" gives the verdict TEXT.
sign_expect_verdict() {
    must click "$SIGN_VERIFY" 1
    expect_box "$1"
}

scenario_verify_dialog() {
    sign_setup
    head -c 200000 /dev/urandom > "$SIGN_DIR/rovik.wav"
    sign_rovik sign "$SIGN_DIR/rovik.wav" > /dev/null || e2e_fail "rovik sign"
    sign_rovik key export-public "$SIGN_DIR/rovik.key" > /dev/null || e2e_fail "rovik key export-public"
    XDG_DATA_HOME="$E2E_WORK/another-user" "$E2E_NATIVE/cli/rovik" key export-public \
        "$SIGN_DIR/other.key" > /dev/null || e2e_fail "another key pair"
    wine reg delete 'HKCU\Software\Vorlent Labs\Rovik-15 Manager\VerifySign' /f > /dev/null 2>&1 || true
    manager_start
    must click "$E2E_MAIN" 1013
    expect_window "$SIGN_VERIFY"
    for id in 1155 1157 1159; do expect_text "$SIGN_VERIFY" $id ""; done

    # Typing the file name proposes its signature file; spaces around names are ignored.
    must settext "$SIGN_VERIFY" 1157 'C:\другая.dsg'
    must settext "$SIGN_VERIFY" 1155 '  C:\sign\rovik.wav'
    expect_text "$SIGN_VERIFY" 1157 '  C:\sign\rovik.wav.dsg'
    must settext "$SIGN_VERIFY" 1159 'C:\sign\rovik.key  '
    sign_expect_verdict "Файл подлинный."
    e2e_shot verify-authentic
    answer_box 1

    # One changed byte.
    sign_flip_byte "$SIGN_DIR/rovik.wav" 100000
    sign_expect_verdict "Файл был изменен."
    e2e_shot verify-changed
    answer_box 1

    # The public key of another pair.
    head -c 200000 /dev/urandom > "$SIGN_DIR/second.wav"
    sign_rovik sign "$SIGN_DIR/second.wav" > /dev/null || e2e_fail "rovik sign"
    must settext "$SIGN_VERIFY" 1155 'C:\sign\second.wav'
    must settext "$SIGN_VERIFY" 1159 'C:\sign\other.key'
    sign_expect_verdict "Файл был изменен."
    answer_box 1

    # An empty or missing field: the warning, and the focus goes to that field.
    must settext "$SIGN_VERIFY" 1159 ''
    sign_expect_verdict $'\nНеправильное имя файла или файл не существует.'
    answer_box 1
    sign_focus "$SIGN_VERIFY" 1159
    must settext "$SIGN_VERIFY" 1159 'C:\sign\rovik.key'
    must settext "$SIGN_VERIFY" 1155 ' C:\sign\нет.wav '
    sign_expect_verdict $'C:\\sign\\нет.wav\nНеправильное имя файла или файл не существует.'
    answer_box 1
    sign_focus "$SIGN_VERIFY" 1155
    must settext "$SIGN_VERIFY" 1155 'C:\sign\second.wav'
    must settext "$SIGN_VERIFY" 1157 'C:\sign\нет.dsg'
    sign_expect_verdict $'C:\\sign\\нет.dsg\nНеправильное имя файла или файл не существует.'
    answer_box 1
    sign_focus "$SIGN_VERIFY" 1157

    # "..." chooses the file through the open dialog, starting in the field's folder;
    # the signature field follows the chosen file.
    must settext "$SIGN_VERIFY" 1157 'C:\другая.dsg'
    must click "$SIGN_VERIFY" 1156
    expect_window "Открыть"
    must listview-any "Открыть"
    [[ $DRV == *second.wav* ]] || e2e_fail "the open dialog did not start in C:\sign: $DRV"
    sign_choose "Открыть" 'rovik.wav'
    expect_text "$SIGN_VERIFY" 1155 'C:\sign\rovik.wav'
    expect_text "$SIGN_VERIFY" 1157 'C:\sign\rovik.wav.dsg'
    must click "$SIGN_VERIFY" 1160
    sign_choose "Открыть" 'C:\sign\other.key'
    expect_text "$SIGN_VERIFY" 1159 'C:\sign\other.key'

    # The fields come back, as typed, after a restart.
    must settext "$SIGN_VERIFY" 1155 ' C:\sign\second.wav'
    must settext "$SIGN_VERIFY" 1157 'C:\sign\rovik.wav.dsg '
    must settext "$SIGN_VERIFY" 1159 'C:\sign\rovik.key'
    must click "$SIGN_VERIFY" 2
    expect_gone "$SIGN_VERIFY"
    [ "$(sign_verify_setting Key)" = 'C:\sign\rovik.key' ] || e2e_fail "Key is '$(sign_verify_setting Key)'"
    manager_stop
    manager_start
    must click "$E2E_MAIN" 1013
    expect_window "$SIGN_VERIFY"
    expect_text "$SIGN_VERIFY" 1155 ' C:\sign\second.wav'
    expect_text "$SIGN_VERIFY" 1157 'C:\sign\rovik.wav.dsg '
    expect_text "$SIGN_VERIFY" 1159 'C:\sign\rovik.key'
    e2e_shot verify-dialog "$SIGN_VERIFY"
    must close "$SIGN_VERIFY"
    expect_gone "$SIGN_VERIFY"
    manager_stop
}

SIGN_EXPORT="Экспорт закрытого ключа"
SIGN_IMPORT="Импорт закрытого ключа"
SIGN_WRONG_PASSWORD="Ошибка. Возможно, введен неправильный пароль или файл закрытого ключа поврежден."

# sign_import_in_window WINDOWS_PATH PASSWORD: the window imports a private key file.
sign_import_in_window() {
    must click "$E2E_MAIN" 1016
    sign_choose "Выберите файл с закрытым ключом" "$1"
    expect_window "$SIGN_IMPORT"
    must settext "$SIGN_IMPORT" 1075 "$2"
    must click "$SIGN_IMPORT" 1
    expect_gone "$SIGN_IMPORT"
}

scenario_key_files() {
    sign_setup
    printf '%s' 'Секрет 1' > "$E2E_WORK/password"
    printf '%s' 'секрет 1' > "$E2E_WORK/wrong-password"
    manager_start

    # Two passwords that differ in letter case: the warning, both fields emptied.
    must click "$E2E_MAIN" 1015
    expect_window "$SIGN_EXPORT"
    must settext "$SIGN_EXPORT" 1074 'Секрет 1'
    must settext "$SIGN_EXPORT" 1075 'секрет 1'
    e2e_shot export-password "$SIGN_EXPORT"
    must click "$SIGN_EXPORT" 1
    expect_box "Набранные пароли не совпадают. Наберите в обоих полях один и тот же пароль."
    answer_box 1
    expect_text "$SIGN_EXPORT" 1074 ""
    expect_text "$SIGN_EXPORT" 1075 ""
    sign_focus "$SIGN_EXPORT" 1074
    must settext "$SIGN_EXPORT" 1074 'Секрет 1'
    must settext "$SIGN_EXPORT" 1075 'Секрет 1'
    must click "$SIGN_EXPORT" 1
    expect_gone "$SIGN_EXPORT"
    expect_window "$SIGN_KEY_SAVE"
    must text "$SIGN_KEY_SAVE" 1148
    [ "$DRV" = PrivateKey.key ] || e2e_fail "the proposed private key file is '$DRV'"
    sign_choose "$SIGN_KEY_SAVE" 'C:\sign\window-private.key'
    expect_box 'Ключ записан в файл C:\sign\window-private.key'
    answer_box 1
    sign_export_public 'C:\sign\window-public.key'

    # rovik imports the window's private key under its password only, and then
    # signs with the window's pair.
    if sign_rovik key import-private "$SIGN_DIR/window-private.key" --force --password-file "$E2E_WORK/wrong-password" \
        > "$E2E_WORK/import.out" 2>&1; then
        e2e_fail "rovik imported under another password"
    fi
    grep -qF "$SIGN_WRONG_PASSWORD" "$E2E_WORK/import.out" || e2e_fail "rovik says $(cat "$E2E_WORK/import.out")"
    sign_rovik key import-private "$SIGN_DIR/window-private.key" --force --password-file "$E2E_WORK/password" \
        > "$E2E_WORK/import.out" 2>&1 || e2e_fail "rovik import: $(cat "$E2E_WORK/import.out")"
    head -c 5000 /dev/urandom > "$SIGN_DIR/by-rovik.wav"
    sign_rovik sign "$SIGN_DIR/by-rovik.wav" > /dev/null || e2e_fail "rovik sign"
    sign_rovik verify "$SIGN_DIR/by-rovik.wav" --key "$SIGN_DIR/window-public.key" > /dev/null ||
        e2e_fail "rovik's signature after the import does not verify with the window's public key"

    # The reverse: a pair of another rovik user comes into the window.
    printf '%s' 'Другой пароль' > "$E2E_WORK/other-password"
    SIGN_ROVIK_HOME="$E2E_WORK/other-user"
    sign_rovik key export-private "$SIGN_DIR/rovik-private.key" --password-file "$E2E_WORK/other-password" \
        > /dev/null 2>&1 || e2e_fail "rovik key export-private"
    sign_rovik key export-public "$SIGN_DIR/rovik-public.key" > /dev/null || e2e_fail "rovik export-public"
    must click "$E2E_MAIN" 1016
    sign_choose "Выберите файл с закрытым ключом" 'C:\sign\rovik-private.key'
    expect_window "$SIGN_IMPORT"
    must settext "$SIGN_IMPORT" 1075 'другой пароль'
    e2e_shot import-password "$SIGN_IMPORT"
    must click "$SIGN_IMPORT" 1
    expect_gone "$SIGN_IMPORT"
    expect_box "$SIGN_WRONG_PASSWORD"
    answer_box 1
    # The refused import left the window's pair in place.
    sign_export_public 'C:\sign\still.key'
    cmp -s "$SIGN_DIR/still.key" "$SIGN_DIR/window-public.key" || e2e_fail "a refused import changed the pair"
    sign_import_in_window 'C:\sign\rovik-private.key' 'Другой пароль'
    expect_box "Закрытый ключ импортирован"
    answer_box 1
    head -c 5000 /dev/urandom > "$SIGN_DIR/by-window.wav"
    sign_in_window 'C:\sign\by-window.wav'
    sign_rovik verify "$SIGN_DIR/by-window.wav" --key "$SIGN_DIR/rovik-public.key" > /dev/null ||
        e2e_fail "the window's signature after the import does not verify with rovik's public key"
    sign_openssl_verify "$SIGN_DIR/by-window.wav" "$SIGN_DIR/rovik-public.key"

    # A key file of 4097 bytes is refused before the password is asked for.
    head -c 4097 /dev/urandom > "$SIGN_DIR/big.key"
    must click "$E2E_MAIN" 1016
    sign_choose "Выберите файл с закрытым ключом" 'C:\sign\big.key'
    expect_box $'C:\\sign\\big.key\nНеправильный размер файла.'
    answer_box 1
    drv windows
    [ "$DRV" = "$E2E_MAIN" ] || e2e_fail "windows open: $DRV"
    sign_no_leftovers
    manager_stop
}

# ---- the batch signing window, run as the file manager runs it ----

SIGN_PROBE_BOX_CAPTION="signfiles_probe"

# sign_batch WINDOWS_PATH...: starts the batch window over the files.
sign_batch() {
    wine "$E2E_WIN/tests/signfiles_probe.exe" "$@" > "$E2E_WORK/probe.log" 2>&1 &
    SIGN_PROBE_PID=$!
    E2E_EXTRA_PIDS=$SIGN_PROBE_PID
}

sign_batch_ends() { expect_exit "$SIGN_PROBE_PID" 300 "the batch did not end"; }

# sign_batch_box TEXT: the batch's message box says TEXT.
sign_batch_box() {
    expect_window "$E2E_BOX" 10000
    must text "$E2E_BOX" $E2E_BOX_TEXT
    [ "$DRV" = "$1" ] || e2e_fail "message box says '$DRV', expected '$1'"
}

scenario_sign_batch() {
    sign_setup
    head -c 100000 /dev/urandom > "$SIGN_DIR/a.wav"
    : > "$SIGN_DIR/пусто.wav"
    head -c 70000 /dev/urandom > "$SIGN_DIR/б.rng"

    # One empty and two other files: the notice, then two signatures.
    sign_batch 'C:\sign\a.wav' 'C:\sign\пусто.wav' 'C:\sign\б.rng'
    sign_batch_box "Пустые файлы не могут быть подписаны."
    must caption "$E2E_BOX"
    [ "$DRV" = "$SIGN_PROBE_BOX_CAPTION" ] || e2e_fail "box caption '$DRV'"
    answer_box 1
    sign_batch_ends
    [ -s "$SIGN_DIR/a.wav.dsg" ] && [ -s "$SIGN_DIR/б.rng.dsg" ] || e2e_fail "signatures missing"
    [ ! -e "$SIGN_DIR/пусто.wav.dsg" ] || e2e_fail "the empty file got a signature"

    # Files signed already: the question once; No and Cancel sign nothing, Yes replaces.
    head -c 100000 /dev/urandom > "$SIGN_DIR/a.wav"
    head -c 1000 /dev/urandom > "$SIGN_DIR/в.wav"
    cp "$SIGN_DIR/a.wav.dsg" "$E2E_WORK/old.dsg"
    for answer in 7 2; do
        sign_batch 'C:\sign\a.wav' 'C:\sign\б.rng' 'C:\sign\в.wav'
        sign_batch_box $'Один или несколько файлов уже подписаны.\nПодписать заново?'
        answer_box $answer
        sign_batch_ends
        cmp -s "$SIGN_DIR/a.wav.dsg" "$E2E_WORK/old.dsg" || e2e_fail "answer $answer replaced a signature"
        [ ! -e "$SIGN_DIR/в.wav.dsg" ] || e2e_fail "answer $answer signed a file"
    done
    sign_batch 'C:\sign\a.wav' 'C:\sign\б.rng' 'C:\sign\в.wav'
    sign_batch_box $'Один или несколько файлов уже подписаны.\nПодписать заново?'
    answer_box 6
    sign_batch_ends
    ! cmp -s "$SIGN_DIR/a.wav.dsg" "$E2E_WORK/old.dsg" || e2e_fail "Yes kept the old signature"
    [ -s "$SIGN_DIR/в.wav.dsg" ] || e2e_fail "Yes signed nothing new"

    # Cancel in the middle of a large batch: the files finished before keep their
    # signatures; no partial signature file anywhere.
    local files=()
    for n in 1 2 3 4; do
        truncate -s 700M "$SIGN_DIR/large $n.wav"
        files+=("C:\\sign\\large $n.wav")
    done
    sign_batch "${files[@]}"
    expect_window "$SIGN_BATCH" 10000
    drv wait-text "$SIGN_BATCH" 1081 "${files[1]}" 20000 || e2e_fail "the second file never showed: '$DRV'"
    sleep 0.3
    e2e_shot sign-files-midway "$SIGN_BATCH"
    must text "$SIGN_BATCH" 1082
    [[ $DRV =~ ^[0-9]+%$ ]] && [ "${DRV%\%}" -ge 25 ] && [ "${DRV%\%}" -lt 50 ] ||
        e2e_fail "the overall percentage mid-way is '$DRV'"
    must click "$SIGN_BATCH" 2
    sign_batch_ends
    [ -s "$SIGN_DIR/large 1.wav.dsg" ] || e2e_fail "the file finished before the cancel lost its signature"
    for n in 2 3 4; do
        [ ! -e "$SIGN_DIR/large $n.wav.dsg" ] || e2e_fail "large $n.wav was signed after the cancel"
    done
    sign_no_leftovers
}
