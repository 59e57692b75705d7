#!/bin/bash
# Holds the man page to rovik's own help: every command with every option on its
# line under COMMANDS, no command rovik no longer has, and the exit statuses.
#
#   packaging/check-manpage.sh ROVIK MANPAGE
set -euo pipefail
here=$(dirname "$0")
rovik=$1
page=$2

fail=0
problem() { echo "check-manpage: $*" >&2; fail=1; }

# The page as text: font changes and escaped hyphens undone, requests kept.
text=$(sed -E 's/\\f[BIRP]//g; s/\\-/-/g; s/\\\(lq|\\\(rq/"/g' "$page")
commands=$("$here/rovik-commands.sh" "$rovik")

while IFS=$'\t' read -r name options; do
    line=$(grep -E "^rovik $name( |\$)" <<<"$text" | head -1 || true)
    if [ -z "$line" ]; then
        problem "rovik $name is missing"
        continue
    fi
    for option in $options; do
        option=${option%=}
        grep -qE "(^|[][ |])$option( |\]|\$)" <<<"${line#rovik $name}" ||
            problem "rovik $name: $option is missing from '$line'"
    done
done <<<"$commands"

# Every command line of the COMMANDS section names a command that rovik has.
section=$(awk '/^\.SH /{ on = ($2 == "COMMANDS") } on' <<<"$text")
while IFS= read -r line; do
    found=0
    while IFS=$'\t' read -r name _; do
        [[ "$line" == "rovik $name" || "$line" == "rovik $name "* ]] && found=1
    done <<<"$commands"
    [ $found = 1 ] || problem "'$line' is not a command of rovik"
done < <(grep -E '^rovik [a-z]' <<<"$section" || true)

# The exit statuses of rovik --help, each a ".B N" under EXIT STATUS, and no other.
help_statuses=$("$rovik" --help | awk '/^Exit status/{ on = 1; next } on && /^  [0-9]+ /{ print $1 }' | sort -n)
page_statuses=$(awk '/^\.SH /{ on = ($2 == "EXIT") } on && /^\.B [0-9]+$/{ print $2 }' <<<"$text" | sort -n)
[ -n "$help_statuses" ] || problem "no exit statuses in '$rovik --help'"
[ "$help_statuses" = "$page_statuses" ] ||
    problem "exit statuses: rovik says $(echo $help_statuses), the page $(echo $page_statuses)"

exit $fail
