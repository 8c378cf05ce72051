#!/usr/bin/env python3
"""Every example of the Russian user's guide, expanded by the real plug-in.

The guide shows each example as a command line starting "> vxqhost" followed
by what it prints, up to the next empty line: the messages on standard error
first (lines that start with "<arg>:", "<stdin>:" or "vxqhost:"), as a
console shows them, then the line of standard output. This runs each
command through the repo's wrapper (./vxq, the host under Wine), in
Russian, and compares both, so that the guide cannot drift from what the
plug-in and the host do. An example must fix its moment with --at, or its
answer would change from day to day.

A message about a character the guide cannot hold (a tab, a no-break
space) is quoted from its "…" on, on a line of its own starting "  …"; it
must be the end of a line that one of HIDDEN prints.

Readers copy macros out of the guide, so it must hold no character that looks
like a space and is not one: the plug-in reads those as part of the date.
"""

import os
import pathlib
import shlex
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
GUIDE = ROOT / "docs" / "README.ru.txt.in"
PROMPT = "> vxqhost "
MESSAGE_STARTS = ("<arg>:", "<stdin>:", "vxqhost:")
FRAGMENT = "  \u2026"
# The macros with characters that look like spaces, for the quoted ends of
# their messages.
HIDDEN = [["expand", "--at", "2007-08-02 12:00", "\u042f \u043f\u0440\u043e\u0436\u0438\u043b "
           f"%extrn(aevum, 19.08.1983{char}#days)."] for char in ("\t", "\u00a0")]
# A tab, the no-break spaces, the zero-width ones: what a web page or a word
# processor leaves in copied text.
NOT_SPACES = {"\t": "a tab", "\u00a0": "a no-break space", "\u2007": "a figure space",
              "\u202f": "a narrow no-break space", "\u200b": "a zero-width space",
              "\ufeff": "a zero-width no-break space"}


def examples(lines):
    """(line number, arguments, expected standard output, expected standard
    error lines) of every example; exits on an example the check could not
    run."""
    for number, line in enumerate(lines):
        if not line.startswith(">"):
            continue
        where = f"{GUIDE.name}:{number + 1}"
        if not line.startswith(PROMPT):
            sys.exit(f"{where}: an example that does not start with {PROMPT!r}: {line}")
        shown = []
        for following in lines[number + 1:]:
            if not following.strip():
                break
            shown.append(following)
        messages = [line for line in shown if line.startswith(MESSAGE_STARTS)]
        output = [line for line in shown if not line.startswith(MESSAGE_STARTS)]
        if len(output) != 1 or shown[:len(messages)] != messages:
            sys.exit(f"{where}: an example without its answer, or with text after it")
        args = shlex.split(line[len(PROMPT):])
        if args[0] in ("expand", "menu") and not any(a == "--at" or a.startswith("--at=")
                                                     for a in args):
            sys.exit(f"{where}: an example without --at, whose answer changes with the day")
        yield number + 1, args, output[0], messages


def lookalike_spaces(lines):
    for number, line in enumerate(lines):
        for char, name in NOT_SPACES.items():
            if char in line:
                yield f"{GUIDE.name}:{number + 1}: {name} (U+{ord(char):04X}) in: {line.strip()}"


def run(args):
    env = dict(os.environ, VXQ_LANG="ru")
    return subprocess.run([str(ROOT / "vxq"), *args], capture_output=True, text=False, env=env,
                          stdin=subprocess.DEVNULL, timeout=120)


def fragments(lines):
    """The quoted ends of messages the guide cannot show whole, each checked
    against what the macros of HIDDEN make vxqhost say."""
    said = []
    for args in HIDDEN:
        said += run(args).stderr.decode("utf-8", "replace").splitlines()
    for number, line in enumerate(lines):
        if line.startswith(FRAGMENT):
            end = line[len(FRAGMENT):]
            yield number + 1, end, any(message.endswith(end) for message in said)


def main():
    lines = GUIDE.read_text(encoding="utf-8").splitlines()
    problems = list(lookalike_spaces(lines))
    for problem in problems:
        print(problem)
    passed = failed = 0
    for line, args, expected, messages in examples(lines):
        done = run(args)
        got = done.stdout.decode("utf-8", errors="replace").rstrip("\r\n")
        said = done.stderr.decode("utf-8", errors="replace").splitlines()
        if got == expected and said == messages:
            passed += 1
        else:
            failed += 1
            print(f"{GUIDE.name}:{line}: {' '.join(args)}\n  expected: {expected}\n"
                  f"  got:      {got}\n  messages expected: {messages}\n"
                  f"  messages got:      {said}")
    for line, end, found in fragments(lines):
        if found:
            passed += 1
        else:
            failed += 1
            print(f"{GUIDE.name}:{line}: no message of vxqhost ends with: {end}")
    if passed + failed == 0:
        print(f"{GUIDE.name}: no examples found")
        return 1
    print(f"guide examples: {passed} passed, {failed} failed")
    return 1 if failed or problems else 0


if __name__ == "__main__":
    sys.exit(main())
