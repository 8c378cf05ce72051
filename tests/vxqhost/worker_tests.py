#!/usr/bin/env python3
"""The worker as a plug-in meets it: ./vxq, vxqhost.exe under Wine.

Usage: worker_tests.py GROUP WRAPPER FOLDER

GROUP is one of the groups below, WRAPPER the repo's ./vxq, FOLDER the
build folder of the host tests (quirk/quirk.vxq, plainhost.exe ...).
- quirks: a plug-in behaves under vxqhost, which runs it under a debugger,
  as under plainhost.exe, a host without one: what Windows raises only
  because a debugger is attached changes nothing it sees.
- handles: the worker, check's probes and every process a plug-in starts
  hold no handle to the caller's standard output or error: a plug-in
  cannot write there, and a process it leaves behind (hostile.vxq's spawn,
  lingerer.exe for 25 s) keeps no pipe of the caller's open, so that the
  run ends when the work does.
"""

import os
import pathlib
import pty
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
import harness  # noqa: E402
from harness import Check, case, wrapper_wine  # noqa: E402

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
        if check.returncode != 0 or not check.stdout.decode().endswith("All 8 rules passed.\n"):
            faults.append(f"check {fixture}: status {check.returncode}, stdout {check.stdout!r}")
    return faults


def lingerers():
    """The lingerer.exe processes that run now (from /proc: a minimal system
    has no pgrep)."""
    found = set()
    for entry in pathlib.Path("/proc").iterdir():
        try:
            if entry.name.isdigit() and b"lingerer.exe" in (entry / "cmdline").read_bytes():
                found.add(int(entry.name))
        except OSError:
            pass
    return found


# Each way a caller waits for the host's output: a shell's $(...) with
# standard error apart, read by the caller too (as a test runner does) or
# on a terminal (a user typing it), and with 2>&1; and vxqhost.exe itself
# under Wine, standard output captured.
SPAWN = "a %extrn(hostile, spawn) b"
WAITS = [
    ("./vxq, $(...)", ["bash", "-c", 'OUT=$(./vxq expand --plugins hostile "$1"); printf "%s" "$OUT"',
                      "bash", SPAWN], "pipe"),
    ("./vxq, $(...) on a terminal", ["bash", "-c", 'OUT=$(./vxq expand --plugins hostile "$1"); '
                                     'printf "%s" "$OUT"', "bash", SPAWN], "terminal"),
    ("./vxq, $(... 2>&1)", ["bash", "-c", 'OUT=$(./vxq expand --plugins hostile "$1" 2>&1); '
                            'printf "%s" "$OUT"', "bash", SPAWN], "pipe"),
    ("./vxq check", ["bash", "-c", 'OUT=$(./vxq check straightload/straightload.vxq); '
                     'printf "%s" "$OUT" | grep -c PLUGIN-STRAIGHT'], "pipe"),
    ("vxqhost.exe, $(...)", ["bash", "-c", 'OUT=$(wine "$1" expand --plugins hostile "$2" 2>/dev/null); '
                             'printf "%s" "$OUT"', "bash", None, SPAWN], "pipe"),
    # One that writes to the worker's standard streams all the while: the
    # run still ends with the work, not with the writer.
    ("./vxq, $(...), the process left behind writing",
     ["bash", "-c", 'OUT=$(./vxq expand --plugins hostile "$1" 2>/dev/null); printf "%s" "$OUT"',
      "bash", "a %extrn(hostile, spawn-chatter) b"], "pipe"),
]


def left_behind(wrapper, folder):
    """Each run ends while the process the plug-in left behind still runs,
    with the whole expansion (check: with no line the plug-in wrote)."""
    faults = []
    host = str(pathlib.Path(wrapper).resolve().parent / "build" / "mingw" / "vxqhost.exe")
    for name, command, errors in WAITS:
        command = [host if word is None else word for word in command]
        before = lingerers()
        terminal = None
        if errors == "terminal":
            master, terminal = pty.openpty()
        try:
            done = subprocess.run(command, cwd=folder, env=wrapper_wine(wrapper),
                                  stdin=subprocess.DEVNULL, capture_output=errors == "pipe",
                                  stdout=None if errors == "pipe" else subprocess.PIPE,
                                  stderr=terminal, timeout=20)
            out = done.stdout.decode("utf-8", "replace")
            left = lingerers() - before
            if not left:
                faults.append(f"{name}: the run ended after the process the plug-in left behind")
            wanted = ("0\n" if "check" in name else "a [ spawn-chatter] b" if "writing" in name
                      else "a [ spawn] b")
            if out != wanted:
                faults.append(f"{name}: stdout {out!r}, wanted {wanted!r}")
        except subprocess.TimeoutExpired:
            faults.append(f"{name}: no end within 20 s: it waits for the process the plug-in "
                          "left behind (25 s)")
        finally:
            if terminal is not None:
                os.close(terminal)
                os.close(master)
            for pid in lingerers() - before:
                try:
                    os.kill(pid, 9)
                except OSError:
                    pass
    return faults


GROUPS = {
    "quirks": [Check.of(quirks)],
    # What hostile.vxq writes to every handle it finds, but its own standard
    # ones and the host's own pipes, reaches no output of the caller's.
    "handles": [
        case("expand: written straight from VXQ_Process",
             ["expand", "--plugins", "hostile", "a %extrn(hostile, straight) b"], 0, "a [ straight] b\n"),
        case("expand: written straight from DllMain", ["expand", "--plugins", "straightload", "x"],
             0, "x\n"),
        Check.of(left_behind),
    ],
}


if __name__ == "__main__":
    sys.exit(harness.main(GROUPS, __doc__))
