#!/usr/bin/env python3
"""The worker as a plug-in meets it: ./vxq, vxqhost.exe under Wine.

Usage: worker_tests.py GROUP WRAPPER FOLDER

GROUP is one of the functions below, WRAPPER the repo's ./vxq, FOLDER the
build folder of the host tests (quirk/quirk.vxq, plainhost.exe ...).
- quirks: a plug-in behaves under vxqhost, which runs it under a debugger,
  as under plainhost.exe, a host without one: what Windows raises only
  because a debugger is attached changes nothing it sees.
"""

import pathlib
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from cli_tests import run_group  # noqa: E402
from io_tests import wrapper_wine  # noqa: E402

# quirk.vxq's commands and what each gives without a debugger (see
# quirk_plugin.cpp): CloseHandle fails with error 6 and raises nothing the
# plug-in sees, OutputDebugStringA and W raise the one exception they raise
# without a debugger, the exceptions the plug-in raises itself reach its
# own handler.
QUIRKS = [
    ("close-invalid", "FALSE, error 6; seen: none"),
    ("close-protected", "FALSE, error 6; seen: none"),
    ("debug-string", "sent; seen: 0x40010006 0x40010006"),
    ("thread-name", "named; seen: 0x406D1388"),
    ("raise-invalid-handle", "raised; seen: 0xC0000008"),
    ("free-invalid", "FALSE, error 87; seen: none"),
    ("raise 1000", "handled 1000; seen: none"),
]
AT_LOAD = ["close-invalid", "close-protected", "debug-string", "thread-name"]


def quirks(wrapper, folder):
    """The same answers under vxqhost as under plainhost.exe, in VXQ_Process
    and in DllMain (at-load), for expand and for check."""
    faults = []
    answers = [f"{command}: {answer}" for command, answer in QUIRKS]
    at_load = " | ".join(line for line in answers if line.split(":")[0] in AT_LOAD)
    for fixture, commands, wanted in [
            ("quirk", [command for command, _ in QUIRKS], answers),
            ("quirkload", ["at-load"], [at_load])]:
        plain = subprocess.run(["wine", str(folder / "plainhost.exe"), f"{fixture}/{fixture}.vxq",
                                *commands], cwd=folder, env=wrapper_wine(wrapper),
                               capture_output=True, timeout=120)
        plain_lines = plain.stdout.decode("utf-8", "replace").splitlines()
        if plain.returncode != 0 or plain_lines != wanted:
            faults.append(f"plainhost.exe {fixture}: status {plain.returncode}, answers "
                          f"{plain_lines!r}\n    wanted {wanted!r}")
        template = "".join(f"%extrn(quirk, {command})\n" for command in commands)
        host = subprocess.run([wrapper, "expand", "--plugins", fixture, "-"],
                              input=template.encode(), cwd=folder, capture_output=True, timeout=120)
        host_lines = host.stdout.decode("utf-8", "replace").splitlines()
        if host.returncode != 0 or host_lines != plain_lines:
            faults.append(f"expand {fixture}: status {host.returncode}, answers {host_lines!r}\n"
                          f"    plainhost.exe's {plain_lines!r}\n    stderr {host.stderr!r}")
        check = subprocess.run([wrapper, "check", f"{fixture}/{fixture}.vxq"], cwd=folder,
                               capture_output=True, timeout=120)
        if check.returncode != 0 or not check.stdout.decode().endswith("All 8 rules kept.\n"):
            faults.append(f"check {fixture}: status {check.returncode}, stdout {check.stdout!r}")
    return faults


FUNCTIONS = {"quirks": [quirks]}


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in FUNCTIONS:
        sys.exit(__doc__)
    group, wrapper, folder = sys.argv[1], sys.argv[2], pathlib.Path(sys.argv[3])
    return run_group(group, [], FUNCTIONS[group], wrapper, folder)


if __name__ == "__main__":
    sys.exit(main())
