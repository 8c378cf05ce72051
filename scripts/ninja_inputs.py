#!/usr/bin/env python3
"""Writes the list of every file ninja looks at to tell whether TARGETS are
up to date in build tree BUILD: the proof of freshness ./vxq reads instead
of ninja's dry run while none of them has changed (see vxq_fresh in ./vxq).

    scripts/ninja_inputs.py BUILD SINCE LIST TARGET...

Run only once `ninja -C BUILD -n TARGET...` has found nothing to do. LIST
gets the files' full paths, each ended by a NUL (for `find -files0-from`),
and SINCE (seconds since the epoch) as its time of last change: ./vxq takes
the build as fresh while no file of the list has changed (its status change
time, which every write, rename, mode change or time set moves to the
present) after that time, and every one of them is there. So SINCE is a
moment before the dry run began.

The list holds, over-inclusive where that is simpler (a change there only
sends ./vxq back to the dry run):
- every node of ninja's graph of TARGET... and of build.ninja (sources,
  objects, libraries, the CMake files build.ninja is made from), but the
  phony ones that are no file (CMake makes each of its own files the
  output of a phony edge, so that one removed stops no build);
- every output of the tree that exists now, so that each edge's secondary
  outputs are there too (an import library beside its DLL);
- every dependency the deps log holds for those nodes (the headers each
  object was compiled with, the system's among them);
- the manifest and ninja's own state: build.ninja, the rules it includes,
  .ninja_log (each command's hash) and .ninja_deps.
The list is written to a file of its own and renamed over LIST, so that a
reader never sees part of one. Exits non-zero (and writes nothing) when
ninja's tools fail.
"""

import os
import subprocess
import sys


def tool(build, *args):
    return subprocess.run(["ninja", "-C", build, "-t", *args], check=True, capture_output=True,
                          text=True, errors="surrogateescape").stdout.splitlines()


def main():
    build, since, listed, *targets = sys.argv[1:]
    phony = set()
    outputs = []
    for line in tool(build, "targets", "all"):
        path, _, rule = line.rpartition(": ")
        (phony.add if rule == "phony" else outputs.append)(path)
    paths = set()
    # Graphviz node lines: "0x55d0..." [label="PATH"]
    for line in tool(build, "graph", *targets, "build.ninja"):
        if line.startswith('"0x') and line.endswith('"]') and ' [label="' in line and \
                "->" not in line:
            path = line.split(' [label="', 1)[1][:-2]
            if path not in phony or os.path.lexists(os.path.join(build, path)):
                paths.add(path)
    # "OUTPUT: #deps N, deps mtime M (VALID)", then each dependency indented
    # (or "OUTPUT: deps not found").
    for line in tool(build, "deps", *sorted(paths)):
        if line.startswith("    "):
            paths.add(line[4:])
    paths.update(path for path in outputs if os.path.lexists(os.path.join(build, path)))
    paths.update(["build.ninja", "CMakeFiles/rules.ninja", ".ninja_log", ".ninja_deps"])
    temporary = f"{listed}.{os.getpid()}"
    with open(temporary, "wb") as out:
        for path in sorted(paths):
            out.write(os.fsencode(os.path.join(build, path)) + b"\0")
    os.utime(temporary, (float(since), float(since)))
    os.replace(temporary, listed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
