#!/bin/bash
# SHA-1 of a large cached file in the fixed reads of signing and verification
# (HashBlockSize), against sha1sum on the same file in the same run: natively
# (bench_sha1, and `rovik sign` as a user runs it) and, when a Windows tree is
# there, through CryptoAPI under Wine (crypto_tool of the Windows tree's tests).
# Ratio = sha1sum's time / ours: above 1 is faster. The goals: natively at least
# 1.0, under Wine at least 1/1.3 (0.77).
#
#   sha1.sh BENCH_BUILD_DIR      (scratch in $BENCH_TMP; Windows tree: $ROVIK_WIN_DIR,
#                                 default build/win; size: $SHA1_BENCH_MIB, default 1024)
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
tmp=${BENCH_TMP:-$build/bench-data}
win=${ROVIK_WIN_DIR:-$root/build/win}
mib=${SHA1_BENCH_MIB:-1024}
runs=3
mkdir -p "$tmp"

data=$tmp/sha1-input.bin
if [ ! -f "$data" ] || [ "$(stat -c %s "$data")" -ne $((mib * 1024 * 1024)) ]; then
    head -c $((mib * 1024 * 1024)) /dev/urandom >"$data"
fi
cat "$data" >/dev/null # into the page cache

# Best wall time in seconds of a command over $runs runs.
best_of() {
    local best="" start end t
    for _ in $(seq $runs); do
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        t=$(awk -v ns=$((end - start)) 'BEGIN { printf "%.6f", ns / 1e9 }')
        best=$(awk -v a="$best" -v b="$t" 'BEGIN { print (a == "" || b < a) ? b : a }')
    done
    echo "$best"
}
# Best of the seconds a program reports itself (first word of its output file).
best_reported() {
    local best="" t
    for _ in $(seq $runs); do
        "$@"
        t=$(cut -d' ' -f1 "$tmp/sha1-reported.txt")
        best=$(awk -v a="$best" -v b="$t" 'BEGIN { print (a == "" || b < a) ? b : a }')
    done
    echo "$best"
}
line() { # label seconds reference-seconds
    awk -v label="$1" -v s="$2" -v ref="$3" -v mib="$mib" \
        'BEGIN { printf "%-28s %8.3f s %8.0f MB/s   ratio %.2fx\n", label, s, mib * 1.048576 / s, ref / s }'
}

reference=$(best_of sha1sum "$data")
line "sha1sum" "$reference" "$reference"

bench_native() { "$build/bench/bench_sha1" "$data" >"$tmp/sha1-reported.txt"; }
line "rovik, 64 KiB blocks" "$(best_reported bench_native)" "$reference"

# The whole of `rovik sign`: start, key container, hashing, signature file.
sign_home=$tmp/rovik-sign-home
mkdir -p "$sign_home"
bench_sign() { XDG_DATA_HOME=$sign_home "$build/cli/rovik" sign --force "$data" 2>/dev/null; }
bench_sign >/dev/null # the key pair is made on the first use
line "rovik sign" "$(best_of bench_sign)" "$reference"

tool=$win/tests/crypto_tool.exe
if [ -f "$tool" ] && command -v wine >/dev/null; then
    state=$tmp/wine-sha1
    "$root/tools/wineenv.sh" start "$state" >"$tmp/wineenv.log" 2>&1
    trap '"$root/tools/wineenv.sh" stop "$state" >>"$tmp/wineenv.log" 2>&1' EXIT
    winpath="Z:${data//\//\\}"
    bench_wine() {
        # shellcheck disable=SC1091
        (source "$state/env" && wine "$tool" - hash "$winpath" </dev/null >"$tmp/sha1-reported.txt" 2>"$tmp/sha1-wine.err")
    }
    bench_wine # first start of the program in the prefix
    line "CryptoAPI under Wine, 64 KiB" "$(best_reported bench_wine)" "$reference"
else
    echo "CryptoAPI under Wine: skipped (no $tool; build the Windows tree's tests first)"
fi
