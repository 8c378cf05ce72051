#!/usr/bin/env python3
"""windres for a clone in any folder: runs it in the resource script's own
folder, with every path it hands its preprocessor relative to that folder.

Usage (the RC rule of cmake/Windres.cmake):
  vxq-windres.py WINDRES SOURCE OBJECT [OPTION...]

windres preprocesses a script by running one command line through the shell
(popen): the preprocessor, the -D and -I options and the script's name, with
only spaces and parentheses escaped. A quote, "$" or a backquote in the
clone's path ends that line in a syntax error ("sh: Syntax error"), or worse,
in something else run. (--use-temp-file is no way out: it splits that line at
every space itself, so a path with a space breaks instead.) Run from the
script's folder, windres needs no absolute path: the script is its bare name
and each include folder is written relative to it, so that only the names of
the repo's own folders reach the shell, wherever the clone lies. The object
is written by windres itself, never through the shell, and keeps its full
path. The resources the script names (ICON "x.ico") are found as before: in
the script's folder or an include folder.

A path still unsafe for the shell after that (an include folder outside the
clone, at such a path) stops the build with a message naming it, never with
the shell's syntax error.
"""

import os
import subprocess
import sys

# What sh reads as more than a character of a word, less the space and the
# parentheses, which windres escapes itself.
SHELL_SPECIAL = set("\t\n'\"\\$`!&|;<>*?[]{}#~")
# windres's options whose value it hands its preprocessor: (short, long).
# Their folders are made relative; -I is the only one that names a folder.
PREPROCESSOR_OPTIONS = (("-I", "--include-dir"), ("-D", "--define"), ("-U", "--undefine"))


def preprocessor_option(arg, rest):
    """(short name, value) of such an option in any of its spellings
    (-IDIR, -I DIR, --include-dir=DIR, --include-dir DIR), else None."""
    for short, long in PREPROCESSOR_OPTIONS:
        if arg in (short, long):
            return short, next(rest, "")
        if arg.startswith(long + "="):
            return short, arg[len(long) + 1:]
        if arg.startswith(short) and not arg.startswith("--") and len(arg) > len(short):
            return short, arg[len(short):]
    return None


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    windres, source, target = argv[1], os.path.abspath(argv[2]), os.path.abspath(argv[3])
    folder = os.path.dirname(source)
    options, unsafe = [], []

    def passed_on(value):
        """value, noted when the shell would read more than its characters."""
        if SHELL_SPECIAL & set(value):
            unsafe.append(value)
        return value

    rest = iter(argv[4:])
    for arg in rest:
        option = preprocessor_option(arg, rest)
        if option is None:
            options.append(passed_on(arg) if arg.startswith("--preprocessor") else arg)
            continue
        name, value = option
        if name == "-I":
            value = os.path.relpath(os.path.abspath(value), folder)
        options += [name, passed_on(value)]
    script = passed_on(os.path.basename(source))
    if unsafe:
        sys.exit(f"vxq-windres.py: windres would hand {', '.join(map(repr, unsafe))} to its "
                 f"preprocessor through the shell, which reads a quote, $ or ` in it as its "
                 f"own; {source} can be compiled only with its include folders in its own tree")
    return subprocess.run([windres, *options, script, target], cwd=folder).returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv))
