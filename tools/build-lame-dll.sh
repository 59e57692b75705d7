#!/bin/bash
# Cross-builds lame_enc.dll (LAME's BladeEnc-compatible DLL) for 64-bit Windows
# from Debian's lame source package, the same version as the installed native
# libmp3lame, so that both builds of the program write the same MP3 bytes.
#
#   tools/build-lame-dll.sh OUTDIR
#
# Leaves OUTDIR/lame_enc.dll; does nothing when it is there already. The source
# comes through apt (signed index, checked hashes) with a private deb-src list,
# so the machine's own apt state is not touched.
set -euo pipefail

out=$(mkdir -p "$1" && cd "$1" && pwd)
dll="$out/lame_enc.dll"
[ -f "$dll" ] && exit 0

cross=x86_64-w64-mingw32
work="$out/work"
rm -rf "$work"
mkdir -p "$work/parts" "$work/lists/partial" "$work/cache/archives/partial"
cd "$work"

# A deb-src twin of every deb entry of the machine's sources.
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*\bdeb\b.*$/Types: deb-src/' "$f" >"parts/$(basename "$f")"
done
if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list >parts/sources.list.src
    [ -s parts/sources.list.src ] && mv parts/sources.list.src parts/from-list.list || rm -f parts/sources.list.src
fi
apt=(apt-get -q -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/parts"
     -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache")

version=$(dpkg-query -W -f='${Version}' libmp3lame0 2>/dev/null || true)
echo "build-lame-dll: fetching lame ${version:-(any version)} source"
"${apt[@]}" update >apt-update.log 2>&1 || { cat apt-update.log >&2; exit 1; }
"${apt[@]}" source --download-only "lame${version:+=$version}" >apt-source.log 2>&1 ||
    { cat apt-source.log >&2; exit 1; }
dpkg-source -x lame_*.dsc src >dpkg-source.log 2>&1 || { cat dpkg-source.log >&2; exit 1; }

cd src
# -O2 explicitly: configure does not recognise the cross compiler and would
# otherwise build without optimisation. No xmmintrin: mingw defines _M_X64,
# which would switch LAME to its SSE quantisation and make the output differ
# from the native library's in rare frames.
echo "build-lame-dll: building libmp3lame for $cross"
ac_cv_header_xmmintrin_h=no ./configure --host=$cross --disable-shared --enable-static \
    --disable-frontend --disable-decoder CFLAGS=-O2 >configure.log 2>&1 ||
    { tail -30 configure.log >&2; exit 1; }
make -C libmp3lame -j2 >make.log 2>&1 || { tail -30 make.log >&2; exit 1; }

# BladeMP3EncDLL.c includes <Windef.h>, a name only case-insensitive file systems find.
mkdir -p shim
echo '#include <windef.h>' >shim/Windef.h
$cross-gcc -O2 -Wno-attributes -Iinclude -Ilibmp3lame -Ishim -c Dll/BladeMP3EncDLL.c -o BladeMP3EncDLL.o
$cross-gcc -shared -s -static-libgcc -o lame_enc.dll BladeMP3EncDLL.o Dll/BladeMP3EncDLL.def \
    libmp3lame/.libs/libmp3lame.a

cp lame_enc.dll "$dll.tmp"
mv "$dll.tmp" "$dll"
cd "$out"
rm -rf "$work"
echo "build-lame-dll: $dll"
