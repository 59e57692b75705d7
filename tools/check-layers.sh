#!/bin/bash
# Fails when a source includes a header of a layer above its own. The layers,
# lowest first: base; the recorder link and the subsystems; the dialog layer;
# the manager. rovik, the tools and the benchmarks stand beside the dialog
# layer and use only the core. Usage: check-layers.sh SOURCE_DIR
set -euo pipefail
top=${1:?usage: check-layers.sh SOURCE_DIR}

core="base device recordings crypto watermark mp3"
# What each folder may include (the first part of an include path).
allowed_for() {
    case $1 in
        src/base) echo "base" ;;
        src/device|src/recordings|src/crypto|src/watermark|src/mp3) echo "$core" ;;
        src/ui) echo "$core ui" ;;
        src/manager) echo "$core ui manager" ;;
        cli|tools|bench|tests/fuzz) echo "$core" ;;
        *) echo "" ;;
    esac
}

status=0
for folder in src/base src/device src/recordings src/crypto src/watermark src/mp3 src/ui \
              src/manager cli tools bench tests/fuzz; do
    [ -d "$top/$folder" ] || continue
    allowed=" $(allowed_for "$folder") "
    while IFS= read -r hit; do
        file=${hit%%:*}
        layer=$(sed -E 's/.*#include "([A-Za-z0-9_]+)\/.*/\1/' <<<"$hit")
        case $allowed in
            *" $layer "*) ;;
            *)
                echo "${file#"$top"/}: includes a header of $layer/, above its own layer" >&2
                status=1
                ;;
        esac
    done < <(grep -rHE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[A-Za-z0-9_]+/' \
                 --include='*.h' --include='*.cpp' --include='*.c' "$top/$folder" || true)
done
exit $status
