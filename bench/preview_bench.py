#!/usr/bin/env python3
"""The window program's speed and size: from the last key to the new
expansion shown, the part of it spent starting processes, the program's
size and its memory with the sample open.

Drives vxqpreview.exe under Wine on a virtual X display through
tests/vxqpreview's driver (the same session as its tests), in ./vxq's Wine
prefix, and prints medians of RUNS runs, in milliseconds:

- key to expansion: from the template set (WM_SETTEXT and EN_CHANGE, as a
  key leaves it) to the new expansion read back from the window (polled
  every 10 ms), two templates in turn; and the same less the window's
  pause of 300 ms after the last change;
- vxqhost.exe alone: the run the window makes for that template, started
  by the driver as the window starts it (CREATE_NO_WINDOW, the template on
  its standard input, `expand --json`), to its end;
- a bare process: hello.exe (bench/Hello.c, MinGW, static) started the
  same way, the floor of any process start under Wine;

then the window's own part (key to expansion, less the pause, less
vxqhost.exe alone), the size of vxqpreview.exe, and its working set
(PROCESS_MEMORY_COUNTERS) with the sample open. Usage:

    bench/preview_bench.py [--runs N]
"""

import os
import pathlib
import statistics
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "vxqpreview"))
from preview_session import Session, windows_path  # noqa: E402

BUILD = ROOT / "build" / "mingw"
OWN = ROOT / "build" / "bench-preview"
AT = "2007-08-02 12:00"
PAUSE_MS = 300
TEMPLATES = [
    "Я прожил %extrn(aevum, 19.08.1983#days), до моего дня рождения осталось "
    "%extrn(aevum, 19.08.1983#daysleft).",
    "Я прожил %extrn(aevum, 19.08.1984#days), до моего дня рождения осталось "
    "%extrn(aevum, 19.08.1984#daysleft).",
]


def setup():
    """Builds the program, the driver and hello.exe; gives the environment
    of ./vxq's Wine prefix (scripts/setup.sh makes and starts it)."""
    script = ('. scripts/setup.sh && vxq_require "${VXQ_BUILD_PACKAGES[@]}" '
              '"${VXQ_TEST_PACKAGES[@]}" "${VXQ_WINE_PACKAGES[@]}" && '
              'b() { cmake --preset mingw -DVXQ_TESTS=ON >/dev/null && '
              'cmake --build --preset mingw --target vxqpreview preview_driver >/dev/null; } && '
              'vxq_build_locked b && vxq_wrapper_wine "$PWD" && vxq_cmake_wine "$WINEPREFIX"')
    lines = subprocess.run(["bash", "-c", script], cwd=ROOT, capture_output=True, text=True,
                           check=True).stdout.splitlines()
    env = dict(os.environ)
    env.pop("VXQ_LANG", None)
    for line in lines:
        name, _, value = line.partition("=")
        if not name.startswith("VXQ_"):
            env[name] = value
    OWN.mkdir(parents=True, exist_ok=True)
    subprocess.run(["i686-w64-mingw32-gcc-posix", "-O2", "-static", "-s", "-o",
                    str(OWN / "hello.exe"), str(ROOT / "bench" / "Hello.c")], check=True)
    return env


def expected(text):
    run = subprocess.run([str(ROOT / "vxq"), "expand", "--at", AT, text], capture_output=True,
                         check=True)
    return run.stdout.decode("utf-8").rstrip("\n")


def main():
    runs = int(sys.argv[sys.argv.index("--runs") + 1]) if "--runs" in sys.argv else 20
    env = setup()
    wanted = [expected(text) for text in TEMPLATES]
    host = windows_path(BUILD / "vxqhost.exe")
    hello = windows_path(OWN / "hello.exe")
    keys, alone, bare = [], [], []
    with Session(BUILD, f"vxqpreview-bench-{os.getpid()}", env) as session:
        started = time.monotonic()
        session.ask("start", f'--at "{AT}"')
        first = session.ask("wait", "expansion", "is", f"{wanted[0]} 30000")
        first_ms = (time.monotonic() - started) * 1000
        memory = session.ask("memory")
        for run in range(runs):
            text, want = TEMPLATES[(run + 1) % 2], wanted[(run + 1) % 2]
            begin = time.monotonic()
            session.ask("set", "template", text)
            answer = session.ask("wait", "expansion", "is", f"{want} 30000")
            keys.append((time.monotonic() - begin) * 1000)
            if not answer.get("ok"):
                sys.exit(f"preview_bench.py: no expansion: {answer}")
            alone.append(session.ask("spawn", f'"{host}" expand --json --at "{AT}" -')["ms"])
            bare.append(session.ask("spawn", f'"{hello}"')["ms"])
        session.ask("close")
    if not first.get("ok"):
        sys.exit(f"preview_bench.py: the sample never expanded: {first}")
    key, host_ms, bare_ms = (statistics.median(values) for values in (keys, alone, bare))
    size = (BUILD / "vxqpreview.exe").stat().st_size
    print(f"runs: {runs} (medians, ms)")
    print(f"start to the sample's expansion shown: {first_ms:.0f}")
    print(f"key to expansion shown:                {key:.0f} (range {min(keys):.0f} to "
          f"{max(keys):.0f})")
    print(f"  less the pause of {PAUSE_MS} ms:          {key - PAUSE_MS:.0f}")
    print(f"vxqhost.exe alone (expand --json):     {host_ms:.0f}")
    print(f"  of it a bare process start:          {bare_ms:.0f}")
    print(f"the window's own part:                 {key - PAUSE_MS - host_ms:.0f}")
    print(f"vxqpreview.exe: {size} bytes")
    print(f"working set with the sample open: {memory['workingSet'] / 2**20:.1f} MiB "
          f"(peak {memory['peak'] / 2**20:.1f} MiB)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
