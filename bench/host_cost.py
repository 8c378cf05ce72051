#!/usr/bin/env python3
"""What vxqhost itself costs: a run's start and a macro, each beside its floor.

Prints, side by side from one run (medians of interleaved runs, milliseconds):

- a run's start: `./vxq expand x`; a bare hello.exe (MinGW, static, prints
  one line) started by wine in the wrapper's prefix with the environment the
  wrapper gives the host; `wine vxqhost.exe expand x` with that environment;
  and two floors of the host's start from the same hello.exe: two processes,
  the first starting the second and waiting for it (`hello.exe start`), and
  the same with user32.dll loaded in the second, as vxqaevum.vxq makes the
  worker load it (`hello.exe start user32`);
- a macro: a template of 200,000 lines with one macro each against the same
  lines without it (`wine vxqhost.exe expand -f FILE`), for vxqaevum.vxq
  (`%extrn(aevum, 19.08.1983#days)`) and for a fixture that answers at once
  (tests/vxqhost/rogue_plugin.cpp as is: `%extrn(rogue, x)` gives `[ x]`);
  and the plug-in's own VXQ_Process + VXQ_FreeProcess_OutData through its
  exports in a plain loop (plugin_loop.exe), in microseconds a call;
- what the host adds to vxqaevum.vxq's macro: a refused macro, the same
  template under --locale en-US, whose short date form "19.08.1983" is
  not (every macro then stays as written and gets its reason line on
  standard error, which goes to a file), against the plain lines under
  the same locale; and a noted macro, `%extrn(aevum, 19.08.27#days)` at
  --at '2026-12-24 12:00' (the year read as 2027, so days gives 0 and the
  host adds a note), against its plain lines at the same time; each over
  the plug-in's own call as above, and beside what its reason lines or
  notes would cost through a pipe between the two processes instead of the
  worker's ring: as many bytes as they came to, written by one process
  through a pipe to another that writes them to a file (`hello.exe pipe
  BYTES` against `hello.exe pipe 0`);

and the ratios: the two starts over the bare program's, the host's time per
macro over the plug-in's own call. Usage:

    bench/host_cost.py [--runs N] [CLONE]

CLONE (default: this one) is the clone whose ./vxq and build/mingw are
measured, so that another state of the code (a worktree of an older commit)
is measured by the same benchmark; its ./vxq builds it and makes its prefix
first. What the benchmark builds itself (hello.exe, plugin_loop.exe, the
fixture, the templates) goes to CLONE/build/bench-host-cost.
"""

import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parents[1]
CXX = "i686-w64-mingw32-g++-posix"
CC = "i686-w64-mingw32-gcc-posix"
LINES = 200_000
USER_LOCALE = "ru_RU.UTF-8"


def sh(*args):
    subprocess.run([str(a) for a in args], check=True)


def build(out):
    out.mkdir(parents=True, exist_ok=True)
    src = HERE / "bench"
    tests = HERE / "tests" / "vxqhost"
    abi = HERE / "src" / "host_interface"
    hello = src / "Hello.c"
    if not (out / "hello.exe").exists() or \
            (out / "hello.exe").stat().st_mtime < hello.stat().st_mtime:
        sh(CC, "-O2", "-static", "-s", "-o", out / "hello.exe", src / "Hello.c")
    if not (out / "plugin_loop.exe").exists():
        sh(CXX, "-O2", "-municode", "-static", "-s", f"-I{abi}", "-o", out / "plugin_loop.exe",
           src / "PluginLoop.cpp")
    fixture = out / "rogue"
    if not (fixture / "rogue.vxq").exists():
        fixture.mkdir(exist_ok=True)
        (fixture / "rogue.def").write_text('LIBRARY "rogue.vxq"\n' +
                                           (tests / "rogue.def").read_text())
        sh(CXX, "-O2", "-shared", "-static", "-s", "-fno-exceptions", "-DWIN32_LEAN_AND_MEAN",
           f"-I{abi}", "-o", fixture / "rogue.vxq", tests / "rogue_plugin.cpp",
           fixture / "rogue.def", "-Wl,--disable-stdcall-fixup")
    templates = {
        "aevum": "Я прожил %extrn(aevum, 19.08.1983#days) на свете.\n",
        "aevum-plain": "Я прожил (aevum, 19.08.1983#days) на свете.\n",
        "rogue": "Ответ %extrn(rogue, x) здесь.\n",
        "rogue-plain": "Ответ (rogue, x) здесь.\n",
        "aevum-noted": "Я прожил %extrn(aevum, 19.08.27#days) на свете.\n",
        "aevum-noted-plain": "Я прожил (aevum, 19.08.27#days) на свете.\n",
    }
    for name, line in templates.items():
        path = out / f"{name}.txt"
        if not path.exists():
            path.write_text(line * LINES, encoding="utf-8")


def host_env(clone):
    """The environment ./vxq gives wine and the host (scripts/setup.sh)."""
    env = {k: v for k, v in os.environ.items()
           if not (k.startswith("LC_") or k == "LANG" or k.startswith("VXQ_") or k == "DISPLAY")}
    env.update(WINEPREFIX=str(clone / "build" / "vxq-wine"), WINEARCH="win32", WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=", LOCPATH=str(clone / "build" / "locale"),
               LC_MESSAGES=USER_LOCALE, LANG=USER_LOCALE, LC_CTYPE=USER_LOCALE,
               VXQ_LANG=os.environ.get("LANG", "C"), VXQ_HOST_NAME="./vxq",
               VXQ_HOST_FOLDER=str(clone / "build" / "mingw"))
    return env


# With `reasons`, how many bytes each command's last run wrote to standard
# error (medians' names).
ERROR_BYTES = {}


def once(command, env, cwd, reasons=False, name=None):
    """The time of one run. With `reasons`, its standard error (many
    megabytes of reason lines) goes to a file, as a user's `2>FILE`, and
    status 1, macros left as written, is the run's due."""
    with open(os.devnull, "wb") as sink, tempfile.TemporaryFile() as errors:
        start = time.perf_counter()
        done = subprocess.run(command, env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=sink,
                              stderr=errors if reasons else subprocess.PIPE)
        took = time.perf_counter() - start
        if reasons:
            ERROR_BYTES[name] = errors.seek(0, os.SEEK_END)
        if done.returncode != 0 and not (reasons and done.returncode == 1):
            if reasons:
                errors.seek(0)
                done.stderr = errors.read()[-2000:]
            sys.exit(f"{' '.join(map(str, command))}: status {done.returncode}: {done.stderr!r}")
    return took


def medians(commands, runs, cwd, reasons=False):
    """Each command's median time over `runs` runs, taken in turn; each
    command is (ARGUMENTS, ENVIRONMENT)."""
    times = {name: [] for name in commands}
    for name, (command, env) in commands.items():  # one unmeasured run each
        once(command, env, cwd, reasons, name)
    for _ in range(runs):
        for name, (command, env) in commands.items():
            times[name].append(once(command, env, cwd, reasons, name))
    return {name: statistics.median(values) for name, values in times.items()}


def main():
    args = sys.argv[1:]
    runs = 21
    if args[:1] == ["--runs"]:
        runs, args = int(args[1]), args[2:]
    clone = pathlib.Path(args[0]).resolve() if args else HERE
    out = clone / "build" / "bench-host-cost"
    mingw = clone / "build" / "mingw"
    # ./vxq builds the host and the plug-in and starts the prefix's server.
    subprocess.run([str(clone / "vxq"), "--version"], check=True, stdout=subprocess.DEVNULL)
    build(out)
    env = host_env(clone)
    wine_host = ["wine", str(mingw / "vxqhost.exe")]
    # ./vxq with the caller's environment, the others with the host's.
    start = medians({
        "vxq": ([str(clone / "vxq"), "expand", "x"], None),
        "hello": (["wine", str(out / "hello.exe")], env),
        "vxqhost": (wine_host + ["expand", "x"], env),
        "two": (["wine", str(out / "hello.exe"), "start"], env),
        "two-user32": (["wine", str(out / "hello.exe"), "start", "user32"], env),
    }, runs, clone)

    def expand(name, *options):
        return wine_host + ["expand", *options, "-f", str(out / f"{name}.txt")]

    fixture = ["--plugins", str(out / "rogue")]
    big_runs = max(3, runs // 4)
    big = medians({
        "aevum": (expand("aevum"), env), "aevum-plain": (expand("aevum-plain"), env),
        "rogue": (expand("rogue", *fixture), env),
        "rogue-plain": (expand("rogue-plain", *fixture), env),
    }, big_runs, clone)
    refused = ["--locale", "en-US"]
    noted = ["--at", "2026-12-24 12:00"]
    added = medians({
        "aevum-refused": (expand("aevum", *refused), env),
        "aevum-refused-plain": (expand("aevum-plain", *refused), env),
        "aevum-noted": (expand("aevum-noted", *noted), env),
        "aevum-noted-plain": (expand("aevum-noted-plain", *noted), env),
    }, big_runs, clone, reasons=True)

    # What the reason lines and notes would cost on their way out through a
    # pipe, the way the worker's standard streams take: their bytes alone,
    # written by one process through a pipe to another that writes them to a
    # file (hello.exe pipe), against none.
    lines_bytes = {name: ERROR_BYTES[name] - ERROR_BYTES[name + "-plain"]
                   for name in ("aevum-refused", "aevum-noted")}
    trip = medians({
        "none": (["wine", str(out / "hello.exe"), "pipe", "0"], env),
        **{name: (["wine", str(out / "hello.exe"), "pipe", str(size)], env)
           for name, size in lines_bytes.items()},
    }, big_runs, clone, reasons=True)

    def loop(plugin, params):
        done = subprocess.run(["wine", str(out / "plugin_loop.exe"), str(plugin), params],
                              env=env, check=True, capture_output=True, text=True)
        return float(done.stdout) / 1000  # µs

    own = {
        "aevum": statistics.median(loop(mingw / "vxqaevum.vxq", " 19.08.1983#days")
                                   for _ in range(3)),
        "rogue": statistics.median(loop(out / "rogue" / "rogue.vxq", " x") for _ in range(3)),
    }

    ms = lambda s: f"{s * 1000:7.1f} ms"
    commit = subprocess.run(["git", "-C", str(clone), "log", "-1", "--format=%h"],
                            capture_output=True, text=True).stdout.strip()
    print(f"commit {commit}, medians of {runs} runs (templates: {big_runs})")
    print("A run's start")
    print(f"  ./vxq expand x                  {ms(start['vxq'])}   {start['vxq'] / start['hello']:5.2f}x the bare program (goal: 3)")
    print(f"  wine vxqhost.exe expand x       {ms(start['vxqhost'])}   {start['vxqhost'] / start['hello']:5.2f}x (goal: 2.5)")
    print(f"  wine hello.exe                  {ms(start['hello'])}")
    print(f"  floors: two processes {ms(start['two'])} ({start['two'] / start['hello']:4.2f}x), "
          f"the second with user32 {ms(start['two-user32'])} "
          f"({start['two-user32'] / start['hello']:4.2f}x)")
    print(f"A macro ({LINES:,} lines, one macro each, against the same lines without it)")
    for name, label in (("aevum", "vxqaevum.vxq"), ("rogue", "fixture [ x]")):
        per = (big[name] - big[name + "-plain"]) / LINES * 1e6
        print(f"  {label:14} with {ms(big[name])}, without {ms(big[name + '-plain'])}: "
              f"{per:5.2f} µs a macro; its own call {own[name]:5.2f} µs: "
              f"{per / own[name]:5.2f}x (goal: 2)")
    print("What the host adds to vxqaevum.vxq's macro (the same lines, each against its plain "
          "lines)")
    for name, label in (("aevum-refused", "a refused macro"), ("aevum-noted", "a noted macro")):
        per = (added[name] - added[name + "-plain"]) / LINES * 1e6
        print(f"  {label:15} with {ms(added[name])}, without {ms(added[name + '-plain'])}: "
              f"{per:5.2f} µs a macro; its own call {own['aevum']:5.2f} µs: "
              f"{per / own['aevum']:5.2f}x (goal: 2)")
        alone = (trip[name] - trip["none"]) / LINES * 1e6
        print(f"    its {lines_bytes[name] / LINES:.0f} bytes a macro of standard error alone, through "
              f"a pipe to another process instead: {alone:5.2f} µs a macro")
    return 0


if __name__ == "__main__":
    sys.exit(main())
