#!/bin/bash
# Settings written by one run of the program are there for the next, after the
# Wine server (which holds the registry) has stopped and started again.
#   profile-persist.sh STATE_DIR PROBE_EXE
set -euo pipefail
state=$1
probe=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck disable=SC1091
source "$state/env"
wine "$probe" write > /dev/null 2>&1 || { echo "writing the settings failed"; exit 1; }
"$root/tools/wineenv.sh" restart-server "$state" > /dev/null
# The values are in the prefix's registry file once the server has stopped.
grep -q 'ProbeSection' "$WINEPREFIX/user.reg" || { echo "user.reg lacks the section"; exit 1; }
wine "$probe" check > /dev/null 2>&1 || { echo "the settings did not read back"; exit 1; }
echo "settings read back after a server restart"
