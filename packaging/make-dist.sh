#!/bin/bash
# Builds the release packages from the built trees:
#   OUT/RovikManager-Setup-VERSION.exe  the Windows installer (makensis)
#   OUT/RovikManager-VERSION.zip        the same files to run without installing
#   OUT/rovik_VERSION_amd64.deb         rovik for Debian (dpkg-deb), checked by lintian
#
#   packaging/make-dist.sh RELEASE_TREE WIN_TREE OUT
#
# RELEASE_TREE is a native build without sanitizers (rovik), WIN_TREE the Windows
# build (RovikManager.exe, lame/lame_enc.dll). The version is the one both
# trees compiled in (CMake's project version and ROVIK_VERSION_BUILD).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
release=$(cd "$1" && pwd)
win=$(cd "$2" && pwd)
out=$(mkdir -p "$3" && cd "$3" && pwd)

version_of() { sed -n 's/^#define ROVIK_VERSION_TEXT "\(.*\)"$/\1/p' "$1/generated/base/Version.h"; }
version=$(version_of "$release")
[ -n "$version" ] || { echo "make-dist: no version in $release" >&2; exit 1; }
[ "$(version_of "$win")" = "$version" ] ||
    { echo "make-dist: $win is version $(version_of "$win"), $release $version" >&2; exit 1; }
rovik=$release/cli/rovik
[ "$("$rovik" --version)" = "rovik $version" ] || { echo "make-dist: $rovik is not $version" >&2; exit 1; }

work=$(mktemp -d "$out/.work.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Each package is made under a temporary name and renamed into place when whole.
place() { mv -f "$1" "$out/$2"; echo "make-dist: $out/$2"; }

# ---- Windows: installer and portable zip ----
stage=$work/RovikManager-$version
mkdir -p "$stage"
cp "$win/src/RovikManager.exe" "$win/lame/lame_enc.dll" "$stage/"
cp /usr/share/common-licenses/LGPL-2 "$stage/lame_enc-COPYING.txt"
lame_version=$(dpkg-query -W -f='${Version}' libmp3lame0)
sed -e "s/@LAME_VERSION@/$lame_version/g" -e "s/@LAME_UPSTREAM@/${lame_version%-*}.orig.tar.gz/g" \
    "$here/lame_enc-README.txt.in" >"$stage/lame_enc-README.txt"
# Windows text files: CRLF line ends.
sed -i 's/$/\r/' "$stage/lame_enc-COPYING.txt" "$stage/lame_enc-README.txt"

setup=RovikManager-Setup-$version.exe
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" -DICON="$root/res/Manager.ico" \
    -DOUTFILE="$work/$setup" "$here/RovikManager.nsi"
place "$work/$setup" "$setup"

zip=RovikManager-$version.zip
(cd "$work" && cmake -E tar cf "$work/$zip" --format=zip "RovikManager-$version")
place "$work/$zip" "$zip"

# ---- Debian: rovik ----
deb=$work/deb
install -d "$deb/DEBIAN" "$deb/usr/bin" "$deb/usr/share/man/man1" "$deb/usr/share/doc/rovik" \
    "$deb/usr/share/bash-completion/completions" "$deb/usr/lib/udev/rules.d"
install -m 755 -s "$rovik" "$deb/usr/bin/rovik"
"$here/check-manpage.sh" "$rovik" "$here/rovik.1" || { echo "make-dist: rovik.1 is behind rovik --help" >&2; exit 1; }
sed "s/@VERSION@/$version/" "$here/rovik.1" | gzip -9n >"$deb/usr/share/man/man1/rovik.1.gz"
"$here/make-completion.sh" "$rovik" >"$deb/usr/share/bash-completion/completions/rovik"
install -m 644 "$here/70-rovik-15.rules" "$deb/usr/lib/udev/rules.d/"
# rovik's English (its texts are written in Russian) and its help's Russian.
for mo in "$release"/locale/*/LC_MESSAGES/rovik*.mo; do
    language=$(basename "$(dirname "$(dirname "$mo")")")
    install -D -m 644 "$mo" "$deb/usr/share/locale/$language/LC_MESSAGES/$(basename "$mo")"
done
install -m 644 "$here/debian/copyright" "$deb/usr/share/doc/rovik/"
sed "s/@VERSION@/$version/; s/@DATE@/$(date -R -d @"$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)")/" \
    "$here/debian/changelog" | gzip -9n >"$deb/usr/share/doc/rovik/changelog.gz"
chmod 644 "$deb/usr/share/man/man1/rovik.1.gz" "$deb/usr/share/doc/rovik/changelog.gz" \
    "$deb/usr/share/bash-completion/completions/rovik"

# The dependencies from the libraries rovik links (dpkg-shlibdeps reads a debian/control).
mkdir -p "$work/shlibs/debian"
printf 'Source: rovik\n\nPackage: rovik\nArchitecture: amd64\n' >"$work/shlibs/debian/control"
depends=$(cd "$work/shlibs" && dpkg-shlibdeps -O "$deb/usr/bin/rovik" | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "make-dist: no dependencies found for rovik" >&2; exit 1; }
size=$(du -sk --exclude=DEBIAN "$deb" | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@DEPENDS@/$depends/" -e "s/@SIZE@/$size/" \
    "$here/debian/control" >"$deb/DEBIAN/control"
(cd "$deb" && find usr -type f -exec md5sum {} + | sort -k2 >DEBIAN/md5sums)
chmod 644 "$deb/DEBIAN/control" "$deb/DEBIAN/md5sums"

package=rovik_${version}_amd64.deb
dpkg-deb --root-owner-group -Zxz --build "$deb" "$work/$package" >/dev/null
# Errors fail the build; warnings are shown.
lintian --fail-on error "$work/$package" >&2
place "$work/$package" "$package"
