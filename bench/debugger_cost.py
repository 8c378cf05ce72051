#!/usr/bin/env python3
"""What the worker's debugger costs a plug-in that raises and handles its own
exceptions.

Every exception raised in a debugged process goes to its debugger first,
before the process's own handlers see it; vxqhost's worker runs under the
supervisor as its debugger (README, "Trying the plug-in"). This times the
fixture quirk.vxq answering "raise N" (N exceptions raised with
RaiseException and taken back by a vectored handler of its own) under
plainhost.exe, a host without a debugger, and under vxqhost through ./vxq,
for each N (the best of 3 runs, in seconds), beside "raise 0", and prints
the time per exception that the debugger adds. Usage, after the mingw build
with the tests (./run-tests, or cmake --preset mingw -DVXQ_TESTS=ON &&
cmake --build --preset mingw):

    bench/debugger_cost.py [N ...]      (by default 1000 10000 100000)
"""

import os
import pathlib
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
TESTS = ROOT / "build" / "mingw" / "tests" / "vxqhost"


def best_of_3(command, env):
    best = None
    for _ in range(3):
        start = time.monotonic()
        done = subprocess.run(command, cwd=TESTS, env=env, capture_output=True)
        took = time.monotonic() - start
        if done.returncode != 0 or b"handled" not in done.stdout:
            sys.exit(f"{command}: status {done.returncode}, {done.stdout!r} {done.stderr!r}")
        best = took if best is None else min(best, took)
    return best


def main():
    counts = [int(n) for n in sys.argv[1:]] or [1000, 10000, 100000]
    if not (TESTS / "plainhost.exe").exists() or not (TESTS / "quirk" / "quirk.vxq").exists():
        sys.exit(__doc__)
    env = dict(os.environ, WINEPREFIX=str(ROOT / "build" / "vxq-wine"), WINEDEBUG="-all",
               WINEARCH="win32")
    env.pop("DISPLAY", None)
    # ./vxq makes its prefix and starts its Wine server once.
    subprocess.run([str(ROOT / "vxq"), "--version"], check=True, capture_output=True)
    hosts = {
        "plainhost.exe": lambda n: ["wine", "plainhost.exe", "quirk/quirk.vxq", f"raise {n}"],
        "./vxq expand": lambda n: [str(ROOT / "vxq"), "expand", "--plugins", "quirk",
                                   f"%extrn(quirk, raise {n})"],
    }
    base = {name: best_of_3(command(0), env) for name, command in hosts.items()}
    print(f"{'exceptions':>10}  {'plainhost.exe':>13}  {'./vxq expand':>12}  "
          f"{'added per exception':>19}")
    print(f"{0:>10}  {base['plainhost.exe']:>12.3f}s  {base['./vxq expand']:>11.3f}s")
    for n in counts:
        times = {name: best_of_3(command(n), env) for name, command in hosts.items()}
        added = ((times["./vxq expand"] - base["./vxq expand"]) -
                 (times["plainhost.exe"] - base["plainhost.exe"])) / n
        print(f"{n:>10}  {times['plainhost.exe']:>12.3f}s  {times['./vxq expand']:>11.3f}s  "
              f"{added * 1e6:>16.0f} µs")
    return 0


if __name__ == "__main__":
    sys.exit(main())
