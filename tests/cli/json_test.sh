#!/bin/bash
# Every --json of rovik against the one JSON Lines schema (json_schema.py), and
# the values scripts rely on: file names in file records, dates with the zone.
#
#   json_test.sh ROVIK RECFIXTURE WMEMBED RECSIM
set -uo pipefail
rovik=$(realpath "$1")
fixture=$(realpath "$2")
embed=$(realpath "$3")
simulator=$(realpath "$4")
schema="$(dirname "$(realpath "$0")")/json_schema.py"
work=$(mktemp -d /tmp/rovik-json-XXXXXX)
# shellcheck source=simulators.sh
source "$(dirname "$0")/simulators.sh"
cleanup() {
    stop_processes
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
export XDG_DATA_HOME=$work/data HOME=$work TZ=Europe/Moscow
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# conforms STATUS TYPES COMMAND...: the command's status and its stdout against
# the schema; the output stays in out.jsonl for the value checks.
conforms() {
    local want=$1 types=$2
    shift 2
    timeout 20 "$rovik" "$@" >out.jsonl 2>err.txt
    local got=$?
    [ "$got" = "$want" ] || fail "rovik $* gave status $got, not $want: $(cat err.txt)"
    python3 "$schema" $types <out.jsonl || fail "rovik $* does not keep to the schema"
}
# value PYTHON_EXPRESSION: true of the list of records in out.jsonl, `r`.
value() {
    python3 -c 'import json,sys; r=[json.loads(l) for l in open("out.jsonl")]; assert eval(sys.argv[1]), r' "$1" ||
        fail "$1"
}

"$fixture" rec.wav --channels 2 --params 5 --sources 1,8 --serial 4711 --start "2023-07-31 23:59:58" >/dev/null
"$fixture" ring.rng --ring-start 8080 --seconds 2 --pattern counter >/dev/null
printf 'no recording' >"name \"with\" quotes.txt"

conforms 0 recording info --json rec.wav ring.rng "name \"with\" quotes.txt"
value 'len(r) == 3 and [x["file"] for x in r] == ["rec.wav", "ring.rng", "name \"with\" quotes.txt"]'
# The recorder keeps local time; in July Moscow is 3 hours ahead of UTC.
value 'r[0]["start"] == "2023-07-31T23:59:58+03:00" and r[0]["serial"] == 4711'
value 'r[1]["ringStart"] == 8080 and r[2]["format"] is None and "start" not in r[2]'
# A file that cannot be read is no record: its message goes to stderr.
conforms 3 recording info --json rec.wav missing.wav
value 'len(r) == 1'

# check: the rows, then the verdict, each naming the file.
"$embed" mark.wav --audio silence --bytes 20480 --flip 5631 --time 3446607900 >/dev/null
conforms 1 "check-row check" check --json mark.wav
value '[x.get("kind", x["type"]) for x in r] == ["fragment", "gap", "fragment", "check"]'
value 'all(x["file"] == "mark.wav" for x in r) and r[-1]["verdict"] == "damaged"'
value 'r[0]["time"] == "2009-03-21T07:05:00+03:00" and r[0]["number"] == 15001'
"$embed" whole.wav --audio silence --bytes 20480 --time 3446607900 >/dev/null
conforms 0 "check-row check" check --json whole.wav
value 'r[-1]["verdict"] == "intact"'
# Several files, some that cannot be read (missing, a folder): the others keep
# their records, and each unreadable one gets its verdict record with a one-line reason.
conforms 3 "check-row check" check --json whole.wav missing.wav . mark.wav
value '[(x["file"], x["verdict"]) for x in r if x["type"] == "check"] == [("whole.wav", "intact"), ("missing.wav", "unreadable"), (".", "unreadable"), ("mark.wav", "damaged")]'
value 'all(x["reason"] and "\n" not in x["reason"] for x in r if x.get("verdict") == "unreadable")'

# verify: one record per file, with the reason of a file that could not be checked.
"$rovik" key export-public pub.key >/dev/null 2>&1 || fail "export-public"
cp rec.wav signed.wav
"$rovik" sign signed.wav >/dev/null 2>&1 || fail "sign"
conforms 3 verify verify --json --key pub.key signed.wav rec.wav
value '[(x["file"], x["verdict"]) for x in r] == [("signed.wav", "authentic"), ("rec.wav", "unsigned")]'
value '"reason" in r[1] and "reason" not in r[0]'

# The recorder's commands against the simulator.
start port --serial 4711 --version 1.3.9 --battery 77 --clock 3900000000 \
    --timer "1:5,3900000000,3600,86400"
conforms 0 device device info --json --port port
value 'r[0]["serialNumber"] == 4711 and r[0]["clock"].startswith("2023-08-02T")'
conforms 0 clock device clock --json --port port
conforms 0 clock device clock --json --port port --set "2030-02-03 04:05:06"
value 'r[0]["clock"] == "2030-02-03T04:05:06+03:00"'
conforms 0 settings device settings --json --port port
conforms 0 timer device timers --json --port port
value '[x["number"] for x in r] == [1, 2, 3, 4, 5] and r[1]["enabled"] and r[0]["nextSwitchOn"] is None'
conforms 0 debug device debug --json --port port
value '"NAND ok" in r[0]["text"]'

[ "$failures" = 0 ] && echo "all passed"
exit $((failures > 0))
