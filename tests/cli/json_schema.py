#!/usr/bin/env python3
"""Checks rovik's --json output against its one JSON Lines schema.

    json_schema.py TYPE... < OUTPUT

Every line must be one JSON object whose "type" is among TYPE..., with exactly
the fields its type declares (required ones present, no others), each of the
declared kind. Dates are ISO 8601 with a time zone. The schema below is the one
README and rovik(1) describe; a field added to a command without being added
here fails the test. Exit status 0 when every line passes, 1 otherwise.
"""
import json
import re
import sys

DATE = re.compile(r"^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(Z|[+-]\d{2}:\d{2})$")


def date(value):
    return isinstance(value, str) and DATE.match(value) is not None


def integer(value):
    return isinstance(value, int) and not isinstance(value, bool)


def text(value):
    return isinstance(value, str)


def boolean(value):
    return isinstance(value, bool)


def nullable(kind):
    return lambda value: value is None or kind(value)


def one_of(*words):
    return lambda value: value in words


def array(kind):
    return lambda value: isinstance(value, list) and all(kind(item) for item in value)


def obj(required, optional=None):
    """An object with these fields (name -> kind); optional ones may be missing."""
    optional = optional or {}

    def check(value, where="", problems=None):
        problems = [] if problems is None else problems
        if not isinstance(value, dict):
            problems.append(f"{where or 'record'} is not an object: {value!r}")
            return problems
        for name in required:
            if name not in value:
                problems.append(f"{where}{name} missing")
        for name, field in value.items():
            kind = required.get(name, optional.get(name))
            if kind is None:
                problems.append(f"{where}{name} is not in the schema")
            elif getattr(kind, "is_obj", False):
                kind(field, f"{where}{name}.", problems)
            elif not kind(field):
                problems.append(f"{where}{name} = {field!r} is of the wrong kind")
        return problems

    check.is_obj = True
    return check


def nullable_obj(required):
    inner = obj(required)

    def check(value, where="", problems=None):
        problems = [] if problems is None else problems
        return problems if value is None else inner(value, where, problems)

    check.is_obj = True
    return check


SOURCE = obj({"bits": integer, "text": text})

SCHEMA = {
    "recording": obj(
        {
            "type": text, "file": text, "size": integer, "created": date,
            "format": nullable_obj({
                "tag": integer, "encoding": nullable(text), "channels": integer,
                "rate": integer, "bits": integer, "blockAlign": integer, "text": text,
            }),
            "duration": nullable(integer), "flags": array(text), "columns": array(text),
        },
        {
            "start": nullable(date), "serial": integer, "parameters": array(text),
            "parameterBits": integer, "sources": obj({"left": SOURCE, "right": SOURCE}),
            "ringStart": integer,
        },
    ),
    "check-row": obj(
        {
            "type": text, "file": text, "kind": one_of("fragment", "gap", "seam", "cut"),
            "begin": integer, "end": integer, "text": text,
        },
        {"time": date, "id": text, "number": integer},
    ),
    "check": obj(
        {"type": text, "file": text, "verdict": one_of("intact", "damaged", "unreadable")},
        {"reason": text},
    ),
    "verify": obj(
        {
            "type": text, "file": text,
            "verdict": one_of("authentic", "changed", "unsigned", "unreadable"),
        },
        {"reason": text},
    ),
    "device": obj({
        "type": text, "serialNumber": integer, "firmwareVersion": text,
        "hardwareVariant": integer,
        "battery": obj({"level": integer, "percent": integer, "charging": boolean, "text": text}),
        "clock": date, "clockValue": integer,
    }),
    "clock": obj({"type": text, "clock": date, "clockValue": integer}),
    "settings": obj({
        "type": text,
        "gain": obj({"left": integer, "right": integer, "manual": boolean,
                     "scaleMin": integer, "scaleMax": integer}),
        "sources": obj({"left": integer, "right": integer, "mono": boolean}),
        "acousticStart": obj({"threshold": integer, "thresholdDb": integer,
                              "offDelay": integer, "enabled": boolean}),
        "ring": obj({"duration": integer, "enabled": boolean, "maxDuration": nullable(integer)}),
        "encoding": obj({"index": integer, "name": text}),
        "sampleRate": obj({"index": integer, "hertz": nullable(integer)}),
        "autoDetect": nullable(boolean), "watermarks": nullable(boolean),
    }),
    "timer": obj({
        "type": text, "number": integer, "enabled": boolean, "priority": boolean,
        "repeat": boolean, "start": date, "startValue": integer, "duration": integer,
        "period": integer, "nextSwitchOn": nullable(date),
    }),
    "debug": obj({"type": text, "text": text}),
}


def main():
    allowed = sys.argv[1:]
    unknown = [t for t in allowed if t not in SCHEMA]
    if unknown:
        print(f"json_schema.py: no such type {unknown}", file=sys.stderr)
        return 2
    problems = []
    lines = sys.stdin.read().split("\n")
    if lines[-1] != "":
        problems.append("the output does not end with a line feed")
    lines = lines[:-1]
    if not lines:
        problems.append("no records")
    for number, line in enumerate(lines, 1):
        try:
            record = json.loads(line)
        except ValueError as error:
            problems.append(f"line {number} is not one JSON value: {error}: {line!r}")
            continue
        kind = record.get("type") if isinstance(record, dict) else None
        if kind not in allowed:
            problems.append(f"line {number}: type {kind!r}, expected one of {allowed}")
            continue
        problems += [f"line {number} ({kind}): {p}" for p in SCHEMA[kind](record)]
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
