#!/bin/bash
# Writes rovik's bash completion from rovik's own help (packaging/rovik-commands.sh),
# so that it offers exactly the commands and options the program has.
#
#   packaging/make-completion.sh ROVIK > rovik.bash-completion
set -euo pipefail
commands=$("$(dirname "$0")/rovik-commands.sh" "$1")

echo "# bash completion for rovik; generated from 'rovik --help'."
echo "_rovik() {"
echo "    local cur=\${COMP_WORDS[COMP_CWORD]} prev=\${COMP_WORDS[COMP_CWORD-1]}"
echo "    local -a names=("
while IFS=$'\t' read -r name _; do printf '        %q\n' "$name"; done <<<"$commands"
echo "    )"
echo "    local -A options=("
while IFS=$'\t' read -r name options; do printf '        [%q]=%q\n' "$name" "$options"; done <<<"$commands"
cat <<'BODY'
    )
    # The command typed so far: the longest name the words before the cursor start with.
    local typed=" " command="" name
    [ "$COMP_CWORD" -gt 1 ] && typed=" ${COMP_WORDS[*]:1:COMP_CWORD-1} "
    for name in "${names[@]}"; do
        [[ "$typed" == " $name "* && ${#name} -gt ${#command} ]] && command=$name
    done
    if [ -z "$command" ]; then
        # The next word of every name that begins with the words typed.
        local -A next=()
        for name in "${names[@]}"; do
            if [[ " $name " == "$typed"* ]]; then
                local rest=${name:${#typed}-1}
                next[${rest%% *}]=1
            fi
        done
        [ "$typed" = " " ] && next[--help]=1 && next[--version]=1
        mapfile -t COMPREPLY < <(compgen -W "${!next[*]}" -- "$cur")
        return
    fi
    local option
    for option in ${options[$command]}; do
        # After an option that takes a value: the value is a file name or free text.
        [[ "$option" == *= && "$prev" == "${option%=}" ]] && return
    done
    if [[ "$cur" == -* ]]; then
        local -a flags=(--help --quiet --verbose)
        for option in ${options[$command]}; do flags+=("${option%=}"); done
        mapfile -t COMPREPLY < <(compgen -W "${flags[*]}" -- "$cur")
    fi
    # Anything else: bash's own completion of file names (-o default).
}
complete -o default -F _rovik rovik
BODY
