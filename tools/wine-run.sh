#!/bin/bash
# ctest's emulator for the Windows tree: runs a Windows program with wine in the
# environment that tools/wineenv.sh prepared in $ROVIK_WINE_STATE.
set -euo pipefail
state=${ROVIK_WINE_STATE:?ROVIK_WINE_STATE names the wineenv.sh state folder}
# shellcheck disable=SC1091
source "$state/env"
exec wine "$@"
