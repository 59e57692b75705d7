#!/bin/bash
# rovik's help and usage errors, for every command: the three ways of asking
# for a command's help give one text with its options, an example and its exit
# statuses; groups alone list their subcommands; a mistyped name or option
# gets a suggestion; a missing argument is a usage error with the synopsis.
#
#   cli_help.sh ROVIK
set -uo pipefail
rovik=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export XDG_DATA_HOME=$work/data HOME=$work
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect STATUS STREAM LINE ARGS...: the status, and LINE as a whole line of
# stdout (out) or stderr (err); nothing read from the terminal, no hang.
expect() {
    local want=$1 stream=$2 line=$3
    shift 3
    timeout 10 "$rovik" "$@" >out.txt 2>err.txt </dev/null
    local got=$?
    [ "$got" = "$want" ] || fail "rovik $* gave status $got, not $want: $(cat out.txt err.txt)"
    [ -z "$line" ] || grep -qxF -- "$line" "$stream.txt" ||
        fail "rovik $*: no line '$line' on std$stream: $(cat "$stream.txt")"
}

# The overview, asked for and not.
expect 0 out "Usage: rovik COMMAND [ARGUMENTS]" --help
expect 0 out "Usage: rovik COMMAND [ARGUMENTS]" -h
expect 0 out "Usage: rovik COMMAND [ARGUMENTS]" help
expect 2 err "Usage: rovik COMMAND [ARGUMENTS]"
[ -s out.txt ] && fail "rovik alone wrote to stdout"

# Every command of the overview: help CMD, CMD --help and CMD -h are one text
# with a synopsis, the options, an example and the exit statuses.
names=$("$rovik" --help | sed -n 's/^  rovik \([a-z][a-z0-9-]*\( [a-z][a-z0-9-]*\)*\)\( .*\)\?$/\1/p')
[ "$(wc -l <<<"$names")" -ge 15 ] || fail "too few commands in the overview: $names"
while IFS= read -r name; do
    # shellcheck disable=SC2086
    expect 0 out "" help $name
    cp out.txt help.txt
    grep -q "^Usage: rovik $name " help.txt || fail "help $name: no synopsis: $(cat help.txt)"
    for heading in "Options:" "Example:" "Exit status:"; do
        grep -qxF "$heading" help.txt || fail "help $name: no '$heading'"
    done
    grep -qE "^  -q, --quiet " help.txt || fail "help $name: no -q"
    grep -qE "^  rovik $name( |\$)" help.txt || fail "help $name: the example is not of $name"
    grep -qE '^  0 ' help.txt && grep -qE '^  2 ' help.txt || fail "help $name: statuses 0 and 2"
    for asked in --help -h; do
        # shellcheck disable=SC2086
        expect 0 out "" $name $asked
        cmp -s out.txt help.txt || fail "rovik $name $asked differs from rovik help $name"
    done
done <<<"$names"

# Usage errors: each with its status and a line of the message. Fields are
# separated by "|": status, stream, line, the arguments (split at spaces).
while IFS='|' read -r status stream line arguments; do
    [ -n "$status" ] || continue
    # shellcheck disable=SC2086
    expect "$status" "$stream" "$line" $arguments
done <<'TABLE'
2|err|rovik check: FILE is required|check
2|err|Usage: rovik check FILE... [--json]|check
2|err|rovik info: FILE is required|info
2|err|rovik repair: FILE is required|repair
2|err|rovik sign: FILE is required|sign
2|err|rovik mp3: FILE is required|mp3
2|err|rovik unroll: RING is required|unroll
2|err|rovik unroll: RING and OUT, or RING... --to DIR|unroll ring.rng
2|err|rovik verify: --key is required|verify a.wav
2|err|rovik verify: FILE is required|verify --key a.key
2|err|rovik verify: --sig goes with exactly one FILE|verify --key k a b --sig s
2|err|rovik report: FILE is required|report
2|err|rovik key fingerprint: KEY.key is required|key fingerprint
2|err|rovik key fingerprint: unexpected argument 'b.key'|key fingerprint a.key b.key
2|err|rovik key export-public: OUT.key is required|key export-public
2|err|rovik key export-private: OUT.key is required|key export-private
2|err|rovik key import-private: IN.key is required|key import-private
2|err|rovik mp3: -o goes with exactly one FILE (each of several FILEs gets its own name with .mp3 next to it)|mp3 a.wav b.wav -o x.mp3
2|err|rovik device info: a PIN is 1 to 8 digits|device info --pin 12a4 --port /nonexistent
2|err|rovik device info: --pin-file and --pin (or ROVIK_PIN) exclude each other|device info --pin 1 --pin-file f --port /nonexistent
2|err|rovik device clock: --set takes now or "YYYY-MM-DD HH:MM:SS"|device clock --set tomorrow --port /nonexistent
2|err|Subcommands:|device
2|err|rovik device: which subcommand?|device
2|err|Subcommands:|key
0|out|Subcommands:|device --help
0|out|Subcommands:|key -h
0|out|Subcommands:|help device
0|out|Usage: rovik device info [--port PATH] [--pin PIN] [--pin-file F] [--json]|help device info
2|err|rovik: unknown command 'chek'|chek a.wav
2|err|Did you mean 'check'?|chek a.wav
2|err|Did you mean 'device'?|devce info
2|err|Did you mean 'info'?|device inf
2|err|Did you mean 'fingerprint'?|key fingerprnt a.key
2|err|Did you mean 'export-public' or 'export-private'?|key export
2|err|Did you mean 'unroll'?|help unrol
2|err|rovik: unknown command 'frobnicate'|frobnicate
2|err|rovik: unknown option '--frob'|--frob
2|err|rovik check: unknown option '--jsn'|check --jsn a.wav
2|err|Did you mean '--json'?|check --jsn a.wav
2|err|Did you mean '--bitrate'?|mp3 --bitrat 64 a.wav
2|err|rovik sign: unknown option '-x'|sign -x a.wav
2|err|rovik check: --quiet excludes --verbose|check -q -v a.wav
2|err||check -
2|err||mp3 -
2|err||info rec.wav -
TABLE

# Nothing a usage error may leave behind.
[ -z "$(ls -A | grep -vxE 'out.txt|err.txt|help.txt')" ] || fail "files left: $(ls -A)"

[ "$failures" = 0 ] && echo "all help and usage cases passed"
exit $((failures > 0))
