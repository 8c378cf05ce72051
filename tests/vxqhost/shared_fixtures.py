#!/usr/bin/env python3
"""The files that the groups of cli_tests.py and rogue_tests.py share, made
by the build, once, beside the fixture plug-ins: the tests only read them.
Each group used to write them as it started, and so cut short a plug-in that
another group was loading at that moment.

Usage: shared_fixtures.py FOLDER

FOLDER is the build folder of these tests. Made there: junk/junk.vxq (a text
file named like a plug-in); mixed/ (faulty.vxq under two names, so two
plug-ins with one identifier, lacking.vxq and junk.vxq); with-nul.txt (a
template with a NUL); template.txt (one sentence with a macro); and
aevum-relocale/ (the real plug-in and relocale.vxq, which comes after it).
Each file is written beside its place and renamed into it, so that whoever
opens it meanwhile gets it whole, old or new.
"""

import os
import pathlib
import sys


def put(path, data):
    path.parent.mkdir(exist_ok=True)
    part = path.with_name(path.name + ".part")
    part.write_bytes(data)
    os.replace(part, path)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = pathlib.Path(sys.argv[1])
    junk = b"not a module\n"
    put(folder / "junk" / "junk.vxq", junk)
    faulty = (folder / "faulty" / "faulty.vxq").read_bytes()
    for name, data in [("echo-a.vxq", faulty), ("echo-b.vxq", faulty),
                       ("lacking.vxq", (folder / "lacking" / "lacking.vxq").read_bytes()),
                       ("junk.vxq", junk)]:
        put(folder / "mixed" / name, data)
    put(folder / "with-nul.txt", b"line\nline\0\n")
    put(folder / "template.txt", "Я прожил %extrn(aevum, 19.08.1983#days).\n".encode())
    for name, source in [("vxqaevum.vxq", "../../vxqaevum.vxq"),
                         ("zz-locale.vxq", "relocale/relocale.vxq")]:
        put(folder / "aevum-relocale" / name, (folder / source).read_bytes())
    # What the build checks to know that the files are made.
    put(folder / "shared-fixtures.stamp", b"")


if __name__ == "__main__":
    main()
