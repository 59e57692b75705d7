#!/bin/bash
# The man page and the bash completion against rovik's own help: the real page
# passes the check, each kind of drift is caught, and the generated completion
# offers what rovik has.
#
#   tests/packaging/manpage-and-completion.sh ROVIK
set -euo pipefail
rovik=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

page=$root/packaging/rovik.1
"$root/packaging/check-manpage.sh" "$rovik" "$page" || fail "the man page does not match rovik --help"

# Each drift of the page from the program must be reported.
drifts=(
    "a command left out|/^\\\\fBrovik mp3\\\\fR/d"
    "an option left out|/^\\\\fBrovik sign\\\\fR/s/ \\[\\\\fB\\\\-\\\\-force\\\\fR\\]//"
    "a value option left out|/^\\\\fBrovik verify\\\\fR/s/\\\\fB\\\\-\\\\-sig\\\\fR//"
    "a command rovik does not have|/^\\.SS Recordings/a .TP\\n\\\\fBrovik frobnicate\\\\fR \\\\fIFILE\\\\fR"
    "an exit status left out|/^\\.B 130\$/d"
    "an exit status rovik does not have|/^\\.B 3\$/a .TP\\n.B 4\\nSomething else."
)
for drift in "${drifts[@]}"; do
    what=${drift%%|*}
    sed "${drift#*|}" "$page" >"$work/drifted.1"
    cmp -s "$page" "$work/drifted.1" && fail "$what: the edit did not change the page"
    "$root/packaging/check-manpage.sh" "$rovik" "$work/drifted.1" 2>/dev/null &&
        fail "$what: not reported"
done

# A rovik whose help gained a command and an option: the page no longer passes.
cat >"$work/newer-rovik" <<SCRIPT
#!/bin/bash
if [ "\$*" = "--help" ]; then
    "$rovik" --help | sed 's/^  rovik check FILE\.\.\. \[--json\]/  rovik check FILE... [--json] [--strict]/'
    printf '  rovik export FILE\n      something new\n'
else
    "$rovik" "\$@"
fi
SCRIPT
chmod +x "$work/newer-rovik"
errors=$("$root/packaging/check-manpage.sh" "$work/newer-rovik" "$page" 2>&1) &&
    fail "a newer rovik's help passed against the old page"
for expected in "rovik export is missing" "rovik check: --strict is missing"; do
    [[ "$errors" == *"$expected"* ]] || fail "not reported: $expected (got: $errors)"
done

# The completion: what it offers for a partly typed command line.
"$root/packaging/make-completion.sh" "$rovik" >"$work/rovik.bash"
# Each case: the command line up to the cursor (a trailing space: an empty
# word under it) => what is offered, sorted.
complete_line() {
    bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _rovik
             printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd " "' _ "$work/rovik.bash" "$@"
}
# Every first word of a command in rovik --help, once each.
top=$("$rovik" --help | sed -n 's/^  rovik \([a-z][a-z0-9-]*\).*/\1/p' | LC_ALL=C sort -u | paste -sd " ")
[[ " $top " == *" device "*" sign "* ]] || fail "rovik --help lists no commands: '$top'"
cases=(
    "rovik => --help --version $top"
    "rovik de=> device"
    "rovik device => clock debug info settings timers"
    "rovik key ex=> export-private export-public"
    "rovik mp3 rec.wav --=> --bitrate --force --help --output --quiet --verbose"
    "rovik device info --p=> --pin --pin-file --port"
    "rovik verify f.wav --key => "
    "rovik unroll --=> --force --help --quiet --sign --to --verbose"
    "rovik repair --=> --help --quiet --verbose"
)
for c in "${cases[@]}"; do
    line=${c%%=>*}
    expected=${c#*=> }
    read -r -a words <<<"$line"
    [[ "$line" == *" " ]] && words+=("")
    got=$(complete_line "${words[@]}")
    [ "$got" = "$expected" ] || fail "completion of '$line': expected '$expected', got '$got'"
done
exit $failed
