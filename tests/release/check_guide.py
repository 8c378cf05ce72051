#!/usr/bin/env python3
"""Every example of the Russian user's guide, expanded by the real plug-in.

The guide shows each example as a command line starting "> vxqhost expand"
followed by the line it prints. This runs each command through the repo's
wrapper (./vxq, the host under Wine) and compares what it prints, so that
the guide cannot drift from what the plug-in does.
"""

import pathlib
import shlex
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
GUIDE = ROOT / "docs" / "README.ru.txt.in"
PROMPT = "> vxqhost "


def examples():
    lines = GUIDE.read_text(encoding="utf-8").splitlines()
    for number, line in enumerate(lines):
        if line.startswith(PROMPT):
            if number + 1 >= len(lines):
                sys.exit(f"{GUIDE.name}:{number + 1}: an example without its answer")
            yield number + 1, shlex.split(line[len(PROMPT):]), lines[number + 1]


def main():
    passed = failed = 0
    for line, args, expected in examples():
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
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
