#!/usr/bin/env python3
"""Every example of the Russian user's guide, expanded by the real plug-in.

The guide shows each example as a command line starting "> vxqhost" followed
by the lines it prints, up to the next empty line: what the reader sees in
the command window, standard error and standard output in the order they
come (a message about a macro left as written comes before the result). This
runs each command through the repo's wrapper (./vxq, the host under Wine)
and compares what it prints, so that the guide cannot drift from what the
plug-in and the host do. An example must fix its moment with --at, or its
answer would change from day to day.

Notepad wraps long lines badly, so no line of the guide is 100 characters or
longer. A printed line too long for that is broken at a space in the guide,
each further piece indented: the check joins an indented line to the line
above it with one space.

The guide runs the host in Russian (VXQ_LANG=ru). A message about a
character the guide cannot hold (a tab, a no-break space) is quoted from
its "…" on, on a line of its own starting "  …" (broken like the others,
each further piece indented deeper); it must be the end of a line that one
of the macros of HIDDEN makes vxqhost print.

Readers copy macros out of the guide, so it must hold no character that looks
like a space and is not one: the plug-in reads those as part of the date.

A line that starts "@SIGNED@" or "@UNSIGNED@" goes into the archive's guide
only when its binaries are signed, or unsigned (scripts/package.py): the
guide says which, and both versions must be there. What the guide says
Explorer shows for the plug-in (its description, product name and product
version) must be what res/ gives its version record.
"""

import os
import pathlib
import re
import shlex
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
import harness  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
GUIDE = ROOT / "docs" / "README.ru.txt.in"
PROMPT = "> vxqhost "
# Lines are shorter than this, counted in characters, once the version is in.
LONGEST = 100
# The version the build read from res/version.h (CMakeLists.txt hands it on).
VERSION = os.environ.get("VXQ_VERSION") or sys.exit("check_guide.py: VXQ_VERSION is not set (ctest sets it)")
FRAGMENT = "  \u2026"
# The macros with characters that look like spaces, for the quoted ends of
# their messages.
HIDDEN = [["expand", "--at", "2007-08-02 12:00", "Я прожил "
           f"%extrn(aevum, 19.08.1983{char}#days)."] for char in ("\t", "\u00a0")]
# A tab, the no-break spaces, the zero-width ones: what a web page or a word
# processor leaves in copied text.
NOT_SPACES = {"\t": "a tab", "\u00a0": "a no-break space", "\u2007": "a figure space",
              "\u202f": "a narrow no-break space", "\u200b": "a zero-width space",
              "\ufeff": "a zero-width no-break space"}


def printed(lines, start):
    """The lines an example shows from lines[start] up to an empty line, each
    indented piece joined to the line above it."""
    shown = []
    for line in lines[start:]:
        if not line.strip() or line.startswith(">"):
            break
        if line.startswith(" ") and shown:
            shown[-1] += " " + line.strip()
        else:
            shown.append(line)
    return shown


def examples(lines):
    """(line number, arguments, expected output lines) of every example; exits
    on an example the check could not run."""
    for number, line in enumerate(lines):
        if not line.startswith(">"):
            continue
        where = f"{GUIDE.name}:{number + 1}"
        if not line.startswith(PROMPT):
            sys.exit(f"{where}: an example that does not start with {PROMPT!r}: {line}")
        expected = printed(lines, number + 1)
        if not expected:
            sys.exit(f"{where}: an example without its answer")
        args = shlex.split(line[len(PROMPT):])
        if args[0] in ("expand", "menu") and not any(a == "--at" or a.startswith("--at=")
                                                     for a in args):
            sys.exit(f"{where}: an example without --at, whose answer changes with the day")
        yield number + 1, args, expected


MARKS = ("@SIGNED@", "@UNSIGNED@")


def unmarked(line):
    for mark in MARKS:
        if line.startswith(mark):
            return line[len(mark):]
    return line


def long_lines(lines):
    for number, line in enumerate(lines):
        shown = unmarked(line).replace("@VERSION@", VERSION)
        if len(shown) >= LONGEST:
            yield f"{GUIDE.name}:{number + 1}: {len(shown)} characters, Notepad wraps it: {line}"


def date_notations(lines):
    """Formats are written one way, in the letters of Windows' regional
    settings (dd.MM.yyyy, yyyy-MM-dd HH:mm), never in Cyrillic ones."""
    for number, line in enumerate(lines):
        if re.search(r"[ГгДдЧч]{2,4}[.\-:][МмДдЧч]{2}", line):
            yield f"{GUIDE.name}:{number + 1}: a format in Cyrillic letters; write dd.MM.yyyy: {line.strip()}"


def lookalike_spaces(lines):
    for number, line in enumerate(lines):
        for char, name in NOT_SPACES.items():
            if char in line:
                yield f"{GUIDE.name}:{number + 1}: {name} (U+{ord(char):04X}) in: {line.strip()}"


def signing_and_details(lines):
    """The guide says whether the archive is signed, both ways, and names
    the plug-in as Explorer's Properties show its version record."""
    for mark in MARKS:
        if not any(line.startswith(mark) for line in lines):
            yield f"{GUIDE.name}: no line marked {mark}: the guide must say whether the archive is signed"
    text = " ".join(line.strip() for line in lines)
    rc = (ROOT / "res" / "vxqaevum.rc").read_text(encoding="utf-8")
    header = (ROOT / "res" / "version.h").read_text(encoding="utf-8")
    shown = {"описание": re.search(r'VALUE "FileDescription",\s*"([^"]*)"', rc).group(1),
             "название продукта": re.search(r'VALUE "ProductName",\s*"([^"]*)"', rc).group(1)}
    for label, value in shown.items():
        if f"{label} «{value}»" not in text:
            yield f"{GUIDE.name}: Explorer shows the {label} «{value}», which the guide does not say"
    product = re.search(r'#define VXQ_PRODUCT_VERSION_STRING "([^"]*)"', header).group(1)
    if f"версия продукта {product}" not in text:
        yield f"{GUIDE.name}: Explorer shows the product version {product}, which the guide does not say"


def vxq(args, **streams):
    return subprocess.run([str(ROOT / "vxq"), *args], env=dict(os.environ, VXQ_LANG="ru"),
                          stdin=subprocess.DEVNULL, timeout=120, **streams)


def fragments(lines):
    """The quoted ends of messages the guide cannot show whole, each checked
    against what the macros of HIDDEN make vxqhost say."""
    said = []
    for args in HIDDEN:
        said += vxq(args, capture_output=True).stderr.decode("utf-8", "replace").splitlines()
    for number, line in enumerate(lines):
        if not line.startswith(FRAGMENT):
            continue
        end = line[len(FRAGMENT):]
        for more in lines[number + 1:]:
            if not more.startswith("    ") or more.startswith(FRAGMENT):
                break
            end += " " + more.strip()
        yield number + 1, end, any(message.endswith(end) for message in said)


def main():
    lines = GUIDE.read_text(encoding="utf-8").splitlines()
    text = harness.Faults(list(lookalike_spaces(lines)) + list(long_lines(lines))
                          + list(signing_and_details(lines)) + list(date_notations(lines)))
    outcomes = [(f"{GUIDE.name}: its text", text)]
    for line, args, expected in examples(lines):
        # One pipe for both streams, as one window shows them.
        run = vxq(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        got = run.stdout.decode("utf-8", errors="replace").rstrip("\r\n").splitlines()
        shown = "\n              ".join
        outcomes.append((f"{GUIDE.name}:{line}: {' '.join(args)}", [] if got == expected else [
            f"expected: {shown(expected)}\n    got:      {shown(got)}"]))
    for line, end, found in fragments(lines):
        outcomes.append((f"{GUIDE.name}:{line}: a message's end", [] if found else [
            f"no message of vxqhost ends with: {end}"]))
    text.check(len(outcomes) > 1, "no examples found")
    return harness.report("guide examples", outcomes)


if __name__ == "__main__":
    sys.exit(main())
