#!/usr/bin/env python3
"""Every Russian text that rovik or the core hands to the translator has its
English in po/en.po.

    catalog_test.py SOURCE_DIR

xgettext collects the literals given to Tr, Localized, FormattedException and
TextException in cli/ and in the core (not the Windows-only folders); each one
with a Russian letter must be a msgid of po/en.po with a non-empty msgstr, and
msgfmt --check must accept the catalog (format directives alike on both sides).
A text kept in a constant and translated where it is used is not seen here;
tests/cli/language_test.sh catches those by running the commands in English.
"""
import os
import pathlib
import re
import subprocess
import sys
import tempfile

root = pathlib.Path(sys.argv[1])
sources = sorted(str(p) for p in [*root.glob("cli/*.cpp"), *root.glob("cli/*.h"),
                                  *root.glob("src/**/*.cpp"), *root.glob("src/**/*.h")]
                 if not re.search(r"/(ui|manager|win32)/", str(p)))
with tempfile.TemporaryDirectory() as work:
    # A file, not stdout: xgettext writes stdout in the locale's charset.
    subprocess.run(
        ["xgettext", "--language=C++", "--from-code=UTF-8", "-k", "-kTr",
         "-kLocalized", "-kFormattedException", "-kTextException", "-o", f"{work}/rovik.pot",
         *sources],
        check=True, capture_output=True, cwd=root, env={**os.environ, "LC_ALL": "C.UTF-8"})
    pot = pathlib.Path(f"{work}/rovik.pot").read_text(encoding="utf-8")


def entries(text):
    """(msgid, msgstr) pairs of a PO text, the strings joined and unescaped."""
    pairs, current, field = [], {}, None
    for line in text.splitlines() + [""]:
        match = re.match(r'^(msgid|msgstr) (".*")$', line)
        if match:
            field = match.group(1)
            current[field] = match.group(2)
        elif line.startswith('"') and field:
            current[field] += line
        else:
            if "msgid" in current:
                pairs.append(tuple(
                    "".join(re.findall(r'"((?:[^"\\]|\\.)*)"', current.get(f, "")))
                    .encode().decode("unicode_escape").encode("latin-1").decode()
                    for f in ("msgid", "msgstr")))
            current, field = {}, None
    return pairs


english = dict(entries((root / "po/en.po").read_text(encoding="utf-8")))
russian = [msgid for msgid, _ in entries(pot) if re.search("[\u0400-\u04FF]", msgid)]
missing = [msgid for msgid in russian if not english.get(msgid)]
if len(russian) < 50:
    missing.append(f"(only {len(russian)} Russian texts found: the extraction failed)")
for msgid in missing:
    print(f"no English in po/en.po for: {msgid!r}")
check = subprocess.run(["msgfmt", "--check", "-o", "/dev/null", str(root / "po/en.po")],
                       capture_output=True, text=True)
if check.returncode != 0:
    print(check.stderr)
sys.exit(1 if missing or check.returncode != 0 else 0)
