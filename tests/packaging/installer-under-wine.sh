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

# reg_query KEY: the key's values as "name type data" lines in $REG; status 1 without the key.
reg_query() {
    wine reg query "$1" >"$work/reg.out" 2>/dev/null || return 1
    REG=$(iconv -f UTF-8 -t UTF-8 -c "$work/reg.out" | tr -d '\r' | sed -E 's/^ +//; s/ {4}/ /g')
}

# ---- install ----
status=0
wine "$setup" /S >"$work/setup.log" 2>&1 || status=$?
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
for expected in "DisplayVersion REG_SZ $version" "Publisher REG_SZ Vorlent Labs" \
    "DisplayIcon REG_SZ C:\\Program Files\\Vorlent Labs\\Rovik-15 Manager\\RovikManager.exe,0" \
    "UninstallString REG_SZ \"C:\\Program Files\\Vorlent Labs\\Rovik-15 Manager\\uninstall.exe\"" \
    "DisplayName REG_SZ Менеджер диктофона Ровик-15"; do
    grep -qxF "$expected" <<<"$REG" || fail "uninstall entry lacks '$expected':"$'\n'"$REG"
done
# Size in KiB: at least the exe and the DLL.
size=$(sed -n 's/^EstimatedSize REG_DWORD //p' <<<"$REG")
minimum=$((($(stat -c %s "$program/RovikManager.exe") + $(stat -c %s "$program/lame_enc.dll")) / 1024))
[ -n "$size" ] && [ $((size)) -ge $minimum ] || fail "EstimatedSize '$size' below $minimum KiB"

# ---- the installed manager runs; setup and uninstall refuse meanwhile ----
wine "$program/RovikManager.exe" >"$work/manager.log" 2>&1 &
manager_pid=$!
wine "$driver" --out "$work/driver.out" wait-window "Менеджер" 15000 >/dev/null 2>&1 ||
    fail "the installed manager's main window did not appear"
wine "$driver" --out "$work/driver.out" rect "Менеджер" 2000 >/dev/null 2>&1 || fail "no window rectangle"
read -r x y w h < <(tr -d '\r' <"$work/driver.out")
import -window root -crop "$((w + 16))x$((h + 16))+$((x < 8 ? 0 : x - 8))+$((y < 8 ? 0 : y - 8))" +repage \
    "$shots/installed-main.png" 2>/dev/null
echo "screenshot $shots/installed-main.png"

touch "$work/before-refusals"
status=0
wine "$setup" /S >>"$work/setup.log" 2>&1 || status=$?
[ $status = 3 ] || fail "installing over a running manager ended with status $status, not 3"
status=0
wine "$program/uninstall.exe" /S >>"$work/setup.log" 2>&1 || status=$?
[ $status = 3 ] || fail "uninstalling a running manager ended with status $status, not 3"
sleep 2 # an uninstaller that went ahead would be running from its temporary copy now
for file in "${installed[@]}"; do
    [ -f "$program/$file" ] || fail "a refused run removed $file"
    [ "$program/$file" -ot "$work/before-refusals" ] || fail "a refused run rewrote $file"
done

wine "$driver" --out "$work/driver.out" close "Менеджер" 2000 >/dev/null 2>&1 || true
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
grep -q "^WindowLeft REG_DWORD 0x7$" <<<"$REG" || fail "the user's setting changed: $REG"
echo "installer: install, refusals while running, uninstall all as expected"
