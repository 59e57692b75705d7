#!/bin/bash
# The layer check passes the real tree and stops at a wrong-way include.
set -euo pipefail
top=${1:?usage: layer-check.sh SOURCE_DIR}
check=$top/tools/check-layers.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$check" "$top"

fails() { # FOLDER INCLUDE
    rm -rf "$scratch/tree"
    mkdir -p "$scratch/tree/$1"
    printf '#include "%s"\n' "$2" > "$scratch/tree/$1/Upward.cpp"
    if "$check" "$scratch/tree" 2> "$scratch/err"; then
        echo "not refused: $1 including $2" >&2
        exit 1
    fi
    grep -q "$1/Upward.cpp" "$scratch/err"
}
fails src/recordings ui/Dialog.h
fails src/base device/RecorderLink.h
fails src/ui manager/ManagerDlg.h
fails cli ui/Messages.h
fails tools manager/ManagerApp.h

# What a layer may use passes.
mkdir -p "$scratch/ok/src/manager" "$scratch/ok/src/watermark"
printf '#include "ui/Dialog.h"\n#include "base/Errors.h"\n' > "$scratch/ok/src/manager/A.cpp"
printf '#include "recordings/WaveFileInfo.h"\n' > "$scratch/ok/src/watermark/B.cpp"
"$check" "$scratch/ok"
echo "layer check: ok"
