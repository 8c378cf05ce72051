#!/usr/bin/env python3
"""vxqhost.exe leaves the ANSI code page the system's: a plug-in inside it
sees the code page of the locale Wine runs the host under, as it would in a
real host. An application manifest that chose a code page of its own
(activeCodePage) would change it for every plug-in.

Usage: program_tests.py WRAPPER FOLDER

WRAPPER is the repo's ./vxq, FOLDER the build folder of the host's tests,
which holds the fixture codepage/codepage.vxq: it answers GetACP() as its
process sees it.
"""

import pathlib
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
import harness  # noqa: E402
from harness import Check  # noqa: E402


def code_page(wrapper, folder, locale, expected):
    """GetACP() in the host that ./vxq runs under LOCALE is EXPECTED."""
    run = subprocess.run([wrapper, "expand", "--locale", locale, "--plugins", "codepage",
                          "%extrn(codepage, x)"], cwd=folder, capture_output=True,
                         stdin=subprocess.DEVNULL, timeout=120)
    got = run.stdout.decode("utf-8", "replace").strip()
    if run.returncode != 0 or got != expected:
        return [f"--locale {locale}: GetACP() in the host is {got!r} (status {run.returncode}),"
                f" not {expected}: {run.stderr.decode('utf-8', 'replace').strip()}"]
    return []


# The locale ./vxq runs the host under, and the ANSI code page Wine gives a
# program without a code page of its own under it.
GROUPS = {"host code page": [Check(f"--locale {locale}", code_page, locale, expected)
                             for locale, expected in [("ru-RU", "1251"), ("en-US", "1252")]]}


if __name__ == "__main__":
    sys.exit(harness.main(GROUPS, __doc__, grouped=False))
