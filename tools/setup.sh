#!/bin/bash
# Installs what the build, the tests and `make run` need on Debian 12, as root.
# Quick when everything is there already: one dpkg query, no network.
set -euo pipefail

packages=(
    build-essential cmake googletest clang
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    mingw-w64-x86-64-dev
    wine fonts-wine xvfb xauth imagemagick locales
    libssl-dev openssl libmp3lame-dev lame sox mpg123 libcli11-dev
    nsis lintian man-db bash-completion
    gettext libc-l10n
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = "installed" ] || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO=sudo
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -q
    $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
