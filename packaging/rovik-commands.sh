#!/bin/bash
# Reads rovik's commands and their options from rovik's own help, so that the man
# page and the shell completion follow the program instead of a copy of it.
#
#   packaging/rovik-commands.sh ROVIK
#
# Prints one line per command: its name, a tab, and its options separated by
# spaces, an option that takes a value followed by "=" ("device info<TAB>--port= --pin= --json").
set -euo pipefail
rovik=$1

help=$("$rovik" --help)
# A command line of the overview: "  rovik NAME... USAGE", NAME in lower case words.
names=$(sed -n 's/^  rovik \([a-z][a-z0-9-]*\( [a-z][a-z0-9-]*\)*\)\( .*\)\?$/\1/p' <<<"$help")
[ -n "$names" ] || { echo "rovik-commands: no commands in '$rovik --help'" >&2; exit 1; }

while IFS= read -r name; do
    # The overview's line and the command's own help, whichever lists more;
    # the options every command has (-q, -v, -h) are described once, not per command.
    # shellcheck disable=SC2086
    text=$(grep -E "^  rovik $name( |\$)" <<<"$help"; "$rovik" $name --help || true)
    # An option is a token starting with - or -- after a space, bracket, bar or
    # parenthesis; one followed by an upper-case word or a choice ("now|...")
    # takes a value.
    options=$( (grep -oE "(^|[][ |(])--?[a-zA-Z][a-zA-Z0-9-]*( [A-Z][A-Z0-9._-]*| [a-z]+\|)?" <<<"$text" || true) |
        sed -E 's/^[][ |(]//; s/ ([A-Z]|[a-z]+\|).*$/=/' | awk '!seen[$0]++' |
        awk '{ base = $0; sub(/=$/, "", base); if (!(base in kind) || $0 ~ /=$/) kind[base] = $0; order[NR] = base }
             END { for (i = 1; i <= NR; i++) if (!(order[i] in done)) { done[order[i]]; printf "%s ", kind[order[i]] } }')
    options=$(tr ' ' '\n' <<<"$options" | grep -vxE -- '(-h|--help|-q|--quiet|-v|--verbose)?' | paste -sd ' ' || true)
    printf '%s\t%s\n' "$name" "$options"
done <<<"$names"
