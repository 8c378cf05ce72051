#!/usr/bin/env python3
"""The compiler launcher of every C and C++ target (CMakeLists.txt): runs
the compiler exactly as given, then rewrites its dependency file (-MF FILE)
so that the paths in the clone are relative to the current folder, the
build folder, where Ninja runs every command.

Usage: vxq-depfile.py COMPILER ARGUMENT...

Ninja reads a dependency file with a parser of its own, which takes a quote,
a backquote, a lone "$" or most other punctuation for the end of a path. In
a clone whose path holds one ("~/it's $x/vxq"), every header would be read
as paths that do not exist, so that every target is out of date on every
run, and ./vxq rebuilds for each command. Relative paths hold only the names
of the repo's own folders. (The compiler's arguments, and so the paths in
its messages and in __FILE__, stay as CMake wrote them.)
"""

import os
import subprocess
import sys

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def escaped(path):
    """A path as GCC and Clang write it in a dependency file."""
    return path.replace("$", "$$").replace("#", "\\#").replace(" ", "\\ ")


def main(argv):
    status = subprocess.run(argv[1:]).returncode
    if status != 0 or "-MF" not in argv[:-1]:
        return status
    depfile = argv[argv.index("-MF") + 1]
    try:
        with open(depfile, encoding="utf-8", errors="surrogateescape") as file:
            text = file.read()
    except OSError:
        return status
    here = os.getcwd()
    # The build folder first: it may lie inside the source tree.
    for folder, relative in ((here, ""), (SOURCE, os.path.relpath(SOURCE, here) + "/")):
        text = text.replace(escaped(folder + "/"), escaped(relative))
    with open(depfile, "w", encoding="utf-8", errors="surrogateescape") as file:
        file.write(text)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
