# shellcheck shell=bash
# The windows on a screen of another scale. Wine takes the screen's DPI from
# HKCU\Control Panel\Desktop\LogPixels when a program starts.

DISPLAY_KEY='HKCU\Control Panel\Desktop'

# screen_dpi DPI: the DPI the next program started sees; restored when the scenario ends.
screen_dpi() {
    if [ -z "${DISPLAY_SAVED_DPI+set}" ]; then
        DISPLAY_SAVED_DPI=$(wine reg query "$DISPLAY_KEY" /v LogPixels 2>/dev/null |
            awk '$1 == "LogPixels" { print $3 }' | tr -d '\r' || true)
        E2E_CLEANUP_HOOKS="${E2E_CLEANUP_HOOKS:-} screen_dpi_restore"
    fi
    wine reg add "$DISPLAY_KEY" /v LogPixels /t REG_DWORD /d "$1" /f > /dev/null 2>&1 ||
        e2e_fail "cannot set LogPixels"
}

screen_dpi_restore() {
    if [ -n "$DISPLAY_SAVED_DPI" ]; then
        wine reg add "$DISPLAY_KEY" /v LogPixels /t REG_DWORD /d "$((DISPLAY_SAVED_DPI))" /f \
            > /dev/null 2>&1
    else
        wine reg delete "$DISPLAY_KEY" /v LogPixels /f > /dev/null 2>&1
    fi
}

# window_size WINDOW: "WIDTH HEIGHT" of a window in screen pixels.
window_size() {
    must rect "$1" 2000
    local x y w h
    read -r x y w h <<< "$DRV"
    echo "$w $h"
}

scenario_dpi_150() {
    sim_start
    manager_start
    local normal
    normal=$(window_size "$E2E_MAIN")
    manager_stop

    screen_dpi 144
    manager_start
    plug
    expect_text "$E2E_MAIN" $SERIAL 1234 3000
    expect_text "$E2E_MAIN" $FIRMWARE 1.4.2 1000
    expect_connected_view
    # The window and its text grow by half: the dialog's units follow the DPI
    # and nothing is stretched as a bitmap.
    local large w0 h0 w1 h1
    large=$(window_size "$E2E_MAIN")
    read -r w0 h0 <<< "$normal"
    read -r w1 h1 <<< "$large"
    e2e_note "100 %: ${w0}x$h0, 150 %: ${w1}x$h1"
    [ $((w1 * 100)) -ge $((w0 * 140)) ] && [ $((h1 * 100)) -ge $((h0 * 135)) ] ||
        e2e_fail "at 150 % the window is ${w1}x$h1, at 100 % ${w0}x$h0"
    sleep 1.1 # one clock tick and battery refresh more for the picture
    e2e_shot main-connected-150 "$E2E_MAIN"

    must click "$E2E_MAIN" 3
    expect_window "О программе"
    must text "О программе" 666
    [[ $DRV == *"Vorlent Labs"* ]] || e2e_fail "the link says '$DRV'"
    e2e_shot about-150 "О программе"
    must click "О программе" 1
    expect_gone "О программе"
    manager_stop
}
