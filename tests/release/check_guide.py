#!/usr/bin/env python3
"""Every example of the Russian user's guide, expanded by the real plug-in.

The guide shows each example as a command line starting "> vxqhost" followed
by the line it prints. This runs each command through the repo's wrapper
(./vxq, the host under Wine) and compares what it prints, so that the guide
cannot drift from what the plug-in does. An example must fix its moment with
--at, or its answer would change from day to day.

Readers copy macros out of the guide, so it must hold no character that looks
like a space and is not one: the plug-in reads those as part of the date.
"""

import pathlib
import shlex
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
GUIDE = ROOT / "docs" / "README.ru.txt.in"
PROMPT = "> vxqhost "
# A tab, the no-break spaces, the zero-width ones: what a web page or a word
# processor leaves in copied text.
NOT_SPACES = {"\t": "a tab", "\u00a0": "a no-break space", "\u2007": "a figure space",
              "\u202f": "a narrow no-break space", "\u200b": "a zero-width space",
              "\ufeff": "a zero-width no-break space"}


def examples(lines):
    """(line number, arguments, expected output) of every example; exits on an
    example the check could not run."""
    for number, line in enumerate(lines):
        if not line.startswith(">"):
            continue
        where = f"{GUIDE.name}:{number + 1}"
        if not line.startswith(PROMPT):
            sys.exit(f"{where}: an example that does not start with {PROMPT!r}: {line}")
        if number + 1 >= len(lines) or not lines[number + 1].strip():
            sys.exit(f"{where}: an example without its answer")
        args = shlex.split(line[len(PROMPT):])
        if args[0] in ("expand", "menu") and not any(a == "--at" or a.startswith("--at=")
                                                     for a in args):
            sys.exit(f"{where}: an example without --at, whose answer changes with the day")
        yield number + 1, args, lines[number + 1]


def lookalike_spaces(lines):
    for number, line in enumerate(lines):
        for char, name in NOT_SPACES.items():
            if char in line:
                yield f"{GUIDE.name}:{number + 1}: {name} (U+{ord(char):04X}) in: {line.strip()}"


def main():
    lines = GUIDE.read_text(encoding="utf-8").splitlines()
    problems = list(lookalike_spaces(lines))
    for problem in problems:
        print(problem)
    passed = failed = 0
    for line, args, expected in examples(lines):
        run = subprocess.run([str(ROOT / "vxq"), *args], capture_output=True, text=False,
                             stdin=subprocess.DEVNULL, timeout=120)
        got = run.stdout.decode("utf-8", errors="replace").rstrip("\r\n")
        if got == expected:
            passed += 1
        else:
            failed += 1
            print(f"{GUIDE.name}:{line}: {' '.join(args)}\n  expected: {expected}\n"
                  f"  got:      {got}\n  stderr:   {run.stderr.decode('utf-8', 'replace').strip()}")
    if passed + failed == 0:
        print(f"{GUIDE.name}: no examples found")
        return 1
    print(f"guide examples: {passed} passed, {failed} failed")
    return 1 if failed or problems else 0


if __name__ == "__main__":
    sys.exit(main())
