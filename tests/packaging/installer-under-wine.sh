#!/bin/bash
# The Windows installer in a fresh Wine prefix: a silent install puts the files,
# the Start menu entry and the Programs and Features entry in place; the
# installed manager starts (screenshot); installing or uninstalling while it runs
# is refused and changes nothing; the silent uninstaller removes what was
# installed and leaves the user's settings alone.
#
#   tests/packaging/installer-under-wine.sh WIN_TREE DIST_DIR VERSION
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
win=$(cd "$1" && pwd)
dist=$(cd "$2" && pwd)
version=$3
setup="$dist/RovikManager-Setup-$version.exe"
driver="$win/tests/guidriver.exe"
shots=${ROVIK_SCREENSHOTS:-$(dirname "$win")/screenshots}
[ -f "$setup" ] || { echo "FAILED: $setup is missing (make dist)" >&2; exit 1; }
[ -f "$driver" ] || { echo "FAILED: $driver is missing (make win)" >&2; exit 1; }

work="$win/packaging-test"
rm -rf "$work"
mkdir -p "$work" "$shots"
manager_pid=""
cleanup() {
    [ -z "$manager_pid" ] || kill "$manager_pid" 2>/dev/null || true
    "$root/tools/wineenv.sh" stop "$work/wine" >/dev/null 2>&1 || true
}
trap cleanup EXIT
"$root/tools/wineenv.sh" start "$work/wine" >/dev/null
# shellcheck disable=SC1091
source "$work/wine/env"

fail() { echo "FAILED: $*" >&2; exit 1; }
drive_c="$WINEPREFIX/drive_c"
program="$drive_c/Program Files/Vorlent Labs/Rovik-15 Manager"
installed=(RovikManager.exe lame_enc.dll lame_enc-COPYING.txt lame_enc-README.txt uninstall.exe)
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Менеджер диктофона Ровик-15.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Rovik-15 Manager'
settings_key='HKCU\Software\Vorlent Labs\Rovik-15 Manager\Main'

# reg_query KEY: the values of KEY (which has no sub-keys) as .reg lines ("Name"="text", "Name"=dword:...)
# in $REG; status 1 without the key. An export is UTF-16 whatever the console's code page.
reg_query() {
    rm -f "$work/reg.out"
    wine reg export "$1" "$work/reg.out" /y >/dev/null 2>&1 || return 1
    REG=$(iconv -f UTF-16 -t UTF-8 "$work/reg.out" | tr -d '\r' | grep '^"' | sed 's/\\\\/\\/g')
}

drv() { wine "$driver" --out "$work/driver.out" "$@" >/dev/null 2>&1; }
# shot NAME WINDOW: a screenshot of the window with a margin.
shot() {
    drv rect "$2" 2000 || fail "no window '$2' to take a picture of"
    local x y w h
    read -r x y w h < <(tr -d '\r' <"$work/driver.out")
    import -window root -crop "$((w + 16))x$((h + 16))+$((x < 8 ? 0 : x - 8))+$((y < 8 ? 0 : y - 8))" \
        +repage "$shots/$1.png" 2>/dev/null
    echo "screenshot $shots/$1.png"
}
setup_window="Установка — Менеджер диктофона Ровик-15"

# ---- the installer's first page, then cancelled ----
wine "$setup" >"$work/setup.log" 2>&1 &
setup_pid=$!
drv wait-window "$setup_window" 15000 || fail "the installer's window did not appear"
shot installer-welcome "$setup_window"
drv close "$setup_window" 2000 || fail "could not close the installer"
drv wait-window @box 5000 || fail "no question on cancelling"
drv text @box 65535
[ "$(tr -d '\r' <"$work/driver.out")" = "Прервать установку?" ] || fail "cancel question: $(cat "$work/driver.out")"
drv click @box 6 # Да
wait "$setup_pid" || true
[ -e "$program" ] && fail "a cancelled installer left $program"

# ---- install ----
status=0
wine "$setup" /S >>"$work/setup.log" 2>&1 || status=$?
[ $status = 0 ] || fail "the silent install ended with status $status"
for file in "${installed[@]}"; do
    [ -f "$program/$file" ] || fail "not installed: $file"
done
cmp -s "$program/RovikManager.exe" "$win/src/RovikManager.exe" || fail "the installed exe is not the built one"
cmp -s "$program/lame_enc.dll" "$win/lame/lame_enc.dll" || fail "the installed lame_enc.dll is not the built one"
grep -q "GNU LIBRARY GENERAL PUBLIC LICENSE" "$program/lame_enc-COPYING.txt" || fail "no LGPL text beside lame_enc.dll"
grep -q "lame $(dpkg-query -W -f='${Version}' libmp3lame0)" "$program/lame_enc-README.txt" ||
    fail "the encoder's note does not name its source"
[ -f "$shortcut" ] || fail "no Start menu entry"

reg_query "$uninstall_key" || fail "no Programs and Features entry"
for expected in "\"DisplayVersion\"=\"$version\"" '"Publisher"="Vorlent Labs"' \
    '"DisplayIcon"="C:\Program Files\Vorlent Labs\Rovik-15 Manager\RovikManager.exe,0"' \
    '"UninstallString"="\"C:\Program Files\Vorlent Labs\Rovik-15 Manager\uninstall.exe\""' \
    '"DisplayName"="Менеджер диктофона Ровик-15"'; do
    grep -qxF "$expected" <<<"$REG" || fail "uninstall entry lacks '$expected':"$'\n'"$REG"
done
# Size in KiB: at least the exe and the DLL.
size=$(sed -n 's/^"EstimatedSize"=dword://p' <<<"$REG")
minimum=$((($(stat -c %s "$program/RovikManager.exe") + $(stat -c %s "$program/lame_enc.dll")) / 1024))
[ -n "$size" ] && [ $((16#$size)) -ge $minimum ] || fail "EstimatedSize '$size' below $minimum KiB"

# ---- the installed manager runs; setup and uninstall refuse meanwhile ----
wine "$program/RovikManager.exe" >"$work/manager.log" 2>&1 &
manager_pid=$!
drv wait-window "Менеджер" 15000 || fail "the installed manager's main window did not appear"
shot installed-main "Менеджер"

touch "$work/before-refusals"
status=0
wine "$setup" /S >>"$work/setup.log" 2>&1 || status=$?
[ $status = 3 ] || fail "installing over a running manager ended with status $status, not 3"
# Not silent: the refusal is a message box that says why.
wine "$setup" >>"$work/setup.log" 2>&1 &
setup_pid=$!
drv wait-window @box 15000 || fail "no message on installing over a running manager"
drv text @box 65535
running_text="Менеджер диктофона Ровик-15 запущен. Закройте его и повторите."
[ "$(tr -d '\r' <"$work/driver.out")" = "$running_text" ] || fail "refusal says: $(cat "$work/driver.out")"
shot installer-refuses-running @box
drv click @box 1 # OK
status=0
wait "$setup_pid" || status=$?
[ $status = 3 ] || fail "the refused installer ended with status $status, not 3"
# The uninstaller hands over to a temporary copy of itself and ends at once (its
# status says nothing); the copy is given time to do what it would do.
wine "$program/uninstall.exe" /S >>"$work/setup.log" 2>&1 || true
sleep 3
reg_query "$uninstall_key" || fail "a refused uninstall removed the Programs and Features entry"
[ -f "$shortcut" ] || fail "a refused uninstall removed the Start menu entry"
for file in "${installed[@]}"; do
    [ -f "$program/$file" ] || fail "a refused run removed $file"
    [ "$program/$file" -ot "$work/before-refusals" ] || fail "a refused run rewrote $file"
done

drv close "Менеджер" 2000 || true
for _ in $(seq 50); do kill -0 "$manager_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$manager_pid" 2>/dev/null && fail "the manager did not end"
manager_pid=""

# ---- uninstall: the program goes, the user's settings stay ----
wine reg add "$settings_key" /v WindowLeft /t REG_DWORD /d 7 /f >/dev/null 2>&1 || fail "could not write a setting"
wine "$program/uninstall.exe" /S >>"$work/setup.log" 2>&1 || fail "the silent uninstall failed"
# The uninstaller runs on from a temporary copy of itself: wait for it to finish.
for _ in $(seq 100); do [ -e "$program" ] || break; sleep 0.2; done
[ -e "$program" ] && fail "left behind: $(ls "$program")"
[ -e "$drive_c/Program Files/Vorlent Labs" ] && fail "the empty Vorlent Labs folder is left"
[ -e "$shortcut" ] && fail "the Start menu entry is left"
reg_query "$uninstall_key" && fail "the Programs and Features entry is left"
reg_query "$settings_key" || fail "the user's settings were removed"
grep -qx '"WindowLeft"=dword:00000007' <<<"$REG" || fail "the user's setting changed: $REG"
echo "installer: install, refusals while running, uninstall all as expected"
