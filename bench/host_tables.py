#!/usr/bin/env python3
"""What the host's commands cost by the size of what they read.

Builds, from tests/vxqhost/rogue_plugin.cpp, plug-ins whose tables are as large
as a benchmark can make them, N entries each for several N, and times the
host's commands on them through ./vxq (the best of 3 runs, in seconds):

- exports: the plug-in with N more exported names (ordinals up to 65535);
- imports: the plug-in importing N functions by name (at most 16000: the
  linker itself takes over ten minutes for 64000) from the exports DLL of
  the same N, found on the PATH;
- resources: the plug-in with N resources (RCDATA, 16 bytes each);
- plugins: a folder of N/20 copies of the plug-in (at most 800: Wine's
  loader takes longer per module the more are loaded), and a template of N
  macros; only for N up to 16000.

A linear command keeps its time per entry flat (or falling, as the fixed
cost of a run is spread) while N grows. Usage (after the mingw build):

    bench/host_tables.py [N ...]      (by default 1000 4000 16000 64000)
"""

import concurrent.futures
import os
import pathlib
import shutil
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]
OUT = ROOT / "build" / "bench-tables"
CXX = "i686-w64-mingw32-g++-posix"
BASE_DEF = (ROOT / "tests" / "vxqhost" / "rogue.def").read_text()


def sh(*args, **kw):
    subprocess.run(args, check=True, **kw)


def build_plugin(folder, name, extra_def="", extra_sources=(), extra_link=()):
    folder.mkdir(parents=True, exist_ok=True)
    (folder / f"{name}.def").write_text(f'LIBRARY "{name}.vxq"\n' + BASE_DEF + extra_def)
    sh(CXX, "-O1", "-shared", "-o", str(folder / f"{name}.vxq"),
       f"-I{ROOT / 'src' / 'host_interface'}", "-DWIN32_LEAN_AND_MEAN",
       str(ROOT / "tests" / "vxqhost" / "rogue_plugin.cpp"), *map(str, extra_sources),
       str(folder / f"{name}.def"), *extra_link,
       "-static", "-Wl,--disable-stdcall-fixup", "-s")


def make(n):
    """The fixtures for N; their folders."""
    root = OUT / str(n)
    if (root / "done").exists():
        return root
    shutil.rmtree(root, ignore_errors=True)
    names = "".join(f"  E{i:05d}=VXQ_Process@12 @{i + 6}\n" for i in range(min(n, 65000)))
    build_plugin(root / "exports", "exports", names)
    # Imports: an import library of the exports DLL, and a table that
    # refers to every one of its functions.
    imp = root / "imports"
    imp.mkdir(parents=True)
    imports = min(n, 16000)
    (imp / "lib.def").write_text('LIBRARY "exports.vxq"\nEXPORTS\n' + "".join(
        f"  E{i:05d}@12\n" for i in range(imports)))
    sh("i686-w64-mingw32-dlltool", "-d", str(imp / "lib.def"), "-l", str(imp / "libexports.a"),
       "-k")
    (imp / "refs.s").write_text(".section .rdata\n.globl _vxq_refs\n_vxq_refs:\n" + "".join(
        f".long __imp__E{i:05d}@12\n" for i in range(imports)))
    build_plugin(imp, "imports", extra_sources=[imp / "refs.s"],
                 extra_link=[str(imp / "libexports.a")])
    # The DLL it imports from, found on the PATH (WINEPATH), outside the
    # plug-in folder.
    (root / "dep").mkdir()
    shutil.copy(root / "exports" / "exports.vxq", root / "dep" / "exports.vxq")
    # Resources.
    res = root / "resources"
    res.mkdir(parents=True)
    (res / "many.rc").write_text("".join(
        f'{i + 1} RCDATA {{ "resource{i:07d}" }}\n' for i in range(n)))
    sh("i686-w64-mingw32-windres", str(res / "many.rc"), "-O", "coff", "-o", str(res / "many.o"))
    build_plugin(res, "resources", extra_sources=[res / "many.o"])
    # A folder of N plug-ins (as many as a test run stands: N / 20) and a
    # template of N macros.
    # Each is linked at an image base of its own, as plug-ins from different
    # hands are: copies of one file all want the same base, and Wine's
    # loader takes longer for each such copy it has to move elsewhere (4 ms
    # for the 100th, 14 ms for the 400th), which would be timed here
    # instead of the host.
    many = root / "plugins"
    many.mkdir(parents=True)
    build_plugin(root / "one", "one")
    sh(CXX, "-O1", "-c", "-o", str(root / "one" / "one.o"),
       f"-I{ROOT / 'src' / 'host_interface'}", "-DWIN32_LEAN_AND_MEAN",
       str(ROOT / "tests" / "vxqhost" / "rogue_plugin.cpp"))

    def link(i):
        sh(CXX, "-shared", "-o", str(many / f"p{i:05d}.vxq"), str(root / "one" / "one.o"),
           str(root / "one" / "one.def"), "-static", "-Wl,--disable-stdcall-fixup", "-s",
           f"-Wl,--image-base={0x20000000 + i * 0x30000:#x}")

    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 1) as pool:
        list(pool.map(link, range(min(max(1, n // 20), 800))))
    (root / "template.txt").write_text("%extrn(rogue, x) " * n + "\n")
    (root / "done").write_text("")
    return root


def timed(args, env):
    best = None
    for _ in range(3):
        start = time.perf_counter()
        done = subprocess.run([str(ROOT / "vxq"), *args], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, env=env)
        took = time.perf_counter() - start
        if done.returncode not in (0, 1):
            raise SystemExit(f"./vxq {' '.join(args)}: status {done.returncode}")
        best = took if best is None else min(best, took)
    return best


def main():
    sizes = [int(a) for a in sys.argv[1:]] or [1000, 4000, 16000, 64000]
    subprocess.run([str(ROOT / "vxq"), "--version"], stdout=subprocess.DEVNULL, check=True)
    rows = []
    for n in sizes:
        root = make(n)
        e, i, r = (root / "exports" / "exports.vxq", root / "imports" / "imports.vxq",
                   root / "resources" / "resources.vxq")
        cases = [
            ("info, N exports", ["info", str(e)], n),
            ("check, N exports", ["check", str(e)], n),
            ("expand, N exports", ["expand", "--plugins", str(e.parent), "%extrn(rogue, x)"], n),
            ("info, N imports", ["info", str(i)], min(n, 16000)),
            ("expand --at, N imports",
             ["expand", "--plugins", str(i.parent), "--at", "2007-08-02", "%extrn(rogue, x)"],
             min(n, 16000)),
            ("info, N resources", ["info", str(r)], n),
            ("plugins, N/20 plug-in files", ["plugins", "--plugins", str(root / "plugins")],
             max(1, n // 20)),
            ("expand, N macros x N/20 plug-ins",
             ["expand", "--plugins", str(root / "plugins"), "-f", str(root / "template.txt")], n),
        ]
        env = dict(os.environ, WINEPATH=f"Z:{root / 'dep'}")
        if n > 16000:  # the folder stays at 800 plug-ins, measured already
            cases = cases[:6]
        for label, args, count in cases:
            took = timed(args, env)
            rows.append((label, n, count, took))
            print(f"{label:34} N={n:6}  {took * 1000:9.1f} ms  {took * 1e6 / count:9.2f} us each",
                  flush=True)


if __name__ == "__main__":
    main()
