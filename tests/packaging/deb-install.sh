#!/bin/bash
# rovik's Debian package: its contents and dependencies, then installed with dpkg
# on this machine: rovik runs and tells its version, `man rovik` renders every
# command and the exit statuses, bash completion loads by itself and offers the
# commands; then removed again, leaving no file behind. Needs root.
#
#   tests/packaging/deb-install.sh DIST_DIR VERSION
set -euo pipefail
dist=$(cd "$1" && pwd)
version=$2
deb="$dist/rovik_${version}_amd64.deb"
fail() { echo "FAILED: $*" >&2; exit 1; }
[ -f "$deb" ] || fail "$deb is missing (make dist)"

contents=$(dpkg-deb --contents "$deb" | awk '{ print $1, $6 }')
for expected in "-rwxr-xr-x ./usr/bin/rovik" "-rw-r--r-- ./usr/share/man/man1/rovik.1.gz" \
    "-rw-r--r-- ./usr/share/bash-completion/completions/rovik" \
    "-rw-r--r-- ./usr/lib/udev/rules.d/70-rovik-15.rules" "-rw-r--r-- ./usr/share/doc/rovik/copyright" \
    "-rw-r--r-- ./usr/share/locale/en/LC_MESSAGES/rovik.mo"; do
    grep -qxF -- "$expected" <<<"$contents" || fail "the package lacks '$expected'"
done
[ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
depends=$(dpkg-deb --field "$deb" Depends)
for library in libssl3 libmp3lame0 libc6; do
    [[ "$depends" == *"$library "* ]] || fail "Depends lacks $library: $depends"
done

[ "$(id -u)" = 0 ] || { echo "deb-install: not root, dpkg -i skipped"; exit 0; }
if dpkg-query -W -f='${db:Status-Status}' rovik 2>/dev/null | grep -q installed; then
    fail "a rovik package is installed on this machine already; remove it first"
fi
files=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print substr($6, 2) }')
trap 'dpkg -r rovik >/dev/null 2>&1 || true' EXIT
dpkg -i "$deb" >/dev/null || fail "dpkg -i failed"

[ "$(rovik --version)" = "rovik $version" ] || fail "rovik --version says '$(rovik --version)'"
# The installed catalog: English outside a Russian locale, without TEXTDOMAINDIR.
english=$(env -u TEXTDOMAINDIR LC_ALL=C rovik info /nonexistent.wav 2>&1 || true)
[[ "$english" == *"Cannot open the file"* ]] || fail "rovik does not find its English: $english"
page=$(MANWIDTH=100 man rovik 2>/dev/null | col -b) || fail "man rovik does not render"
for expected in "rovik device clock" "rovik key import-private" "EXIT STATUS" "130" \
    ".local/share/rovik" "mode 700" "/dev/rovik-15"; do
    [[ "$page" == *"$expected"* ]] || fail "man rovik lacks '$expected'"
done
offered=$(bash -c 'source /usr/share/bash-completion/bash_completion
                   _completion_loader rovik
                   COMP_WORDS=(rovik ""); COMP_CWORD=1; $(complete -p rovik | sed -E "s/.*-F ([^ ]+).*/\1/")
                   echo "${COMPREPLY[*]}"')
for command in check device info key mp3 repair sign unroll verify; do
    [[ " $offered " == *" $command "* ]] || fail "completion does not offer '$command' (offers: $offered)"
done

dpkg -r rovik >/dev/null || fail "dpkg -r failed"
trap - EXIT
for file in $files; do
    [ ! -e "$file" ] || fail "dpkg -r left $file"
done
echo "deb-install: contents, dependencies, install, rovik, man, completion and removal as expected"
