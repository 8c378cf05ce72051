"""The harness of the Python system tests (tests/vxqhost, tests/release): a
case, a run, the report.

A script of tests/vxqhost is a table: GROUPS maps a group's name to its
cases, and ctest runs each group as a test of its own with
`SCRIPT GROUP WRAPPER FOLDER` (WRAPPER the repo's ./vxq, FOLDER the build
folder of the tests, which holds the fixtures). A case is one of two kinds:

- a row, case(name, args, status, ...): one run of ./vxq from FOLDER with
  these arguments and standard input, and what must come back (verify);
- a check, Check(name, function, *arguments): for what needs more than a
  row, a function of the wrapper, the folder and the arguments that gives
  its faults, a list of texts, empty when it passed.

run_group runs a group's rows side by side, then its checks side by side
(a row can so prepare what the checks meet, such as a warm Wine), and
report prints each failed case with its faults and one closing line,
"GROUP: N of M cases passed". The release's scripts, which are no tables
of runs, collect their faults in a Faults list and report with the same
footer. Russian texts are written as they read (Python reads its source as
UTF-8) or as \\u escapes beside a readable comment.
"""

import concurrent.futures
import os
import pathlib
import re
import subprocess
import sys


class Faults(list):
    """What a case found wrong, one text a fault."""

    def check(self, ok, what):
        """Records `what` unless `ok`."""
        if not ok:
            self.append(what)

    def expect(self, name, done, status, stdout=None, stderr=None, lines=None):
        """Records, each after NAME, the faults of the finished run DONE
        (verify)."""
        self.extend(f"{name}: {fault}" for fault in verify(done, status, stdout, lines, stderr))


def case(name, args, status, stdout=None, lines=None, stderr=(), stdin=b""):
    """A row: ./vxq ARGS from the folder, STDIN on its standard input. It
    must exit with STATUS; print exactly STDOUT, or (LINES) these lines in
    this order among others; and write exactly the lines STDERR to standard
    error, where "{ANY}" in a line stands for any text (a full path)."""
    return dict(name=name, args=args, status=status, stdout=stdout, lines=lines,
                stderr=list(stderr), stdin=stdin)


class Check:
    """A case that a function decides: FUNCTION(wrapper, folder, *ARGUMENTS)
    gives its faults."""

    def __init__(self, name, function, *arguments):
        self.name, self.function, self.arguments = name, function, arguments

    @classmethod
    def of(cls, function, *arguments):
        """The check named after its function."""
        return cls(function.__name__, function, *arguments)

    def __call__(self, wrapper, folder):
        return self.function(wrapper, folder, *self.arguments)


def run(wrapper, folder, args, stdin=b"", timeout=120, **options):
    """WRAPPER ARGS from FOLDER, STDIN its standard input, both outputs
    captured; a run that does not end within TIMEOUT seconds is ended and
    has for its status the text that says so."""
    try:
        return subprocess.run([wrapper, *args], input=stdin, capture_output=True, cwd=folder,
                              timeout=timeout, **options)
    except subprocess.TimeoutExpired:
        return subprocess.CompletedProcess(args, f"no end within {timeout} s", b"", b"")


def wrapper_wine(wrapper):
    """The environment of a Windows program in ./vxq's own Wine prefix (one
    server, so that the two programs see each other's open files): the Wine
    environment ctest hands the tests (scripts/setup.sh makes it, the user
    locale the wrapper runs the host under included) with that prefix."""
    repo = pathlib.Path(wrapper).resolve().parent
    env = dict(os.environ, WINEPREFIX=str(repo / "build" / "vxq-wine"))
    env.pop("DISPLAY", None)
    return env


def shown(text, most=300):
    """TEXT as a fault quotes it: whole, or its last MOST characters."""
    return repr(text) if len(text) <= most else f"...{text[-most:]!r} ({len(text)} characters)"


def stderr_matches(expected, got):
    if len(expected) != len(got):
        return False
    for pattern, line in zip(expected, got):
        regex = ".*".join(re.escape(part) for part in pattern.split("{ANY}"))
        if not re.fullmatch(regex, line):
            return False
    return True


def in_order(wanted, got):
    rest = iter(got)
    return all(any(line == have for have in rest) for line in wanted)


def verify(done, status, stdout=None, lines=None, stderr=None):
    """The faults of the finished run DONE against what must come back (as
    case says; None checks nothing)."""
    out = done.stdout.decode("utf-8", "replace")
    err = done.stderr.decode("utf-8", "replace").splitlines()
    faults = []
    if done.returncode != status:
        faults.append(f"status {done.returncode}, wanted {status}; stderr {err[-5:]!r}")
    if stdout is not None and out != stdout:
        faults.append(f"stdout {shown(out)}\n    wanted {shown(stdout)}")
    if lines is not None and not in_order(lines, out.splitlines()):
        faults.append(f"stdout {shown(out)}\n    wanted these lines in order: {lines!r}")
    if stderr is not None and not stderr_matches(stderr, err):
        faults.append(f"stderr {err[-5:]!r}\n    wanted {stderr!r}")
    return faults


def run_row(wrapper, folder, row):
    return verify(run(wrapper, folder, [a.encode() for a in row["args"]], row["stdin"]),
                  row["status"], row["stdout"], row["lines"], row["stderr"])


def report(title, outcomes):
    """Prints each failed case of OUTCOMES, (name, faults) pairs, with its
    faults, and the closing line; gives the exit status."""
    failed = 0
    for name, faults in outcomes:
        if faults:
            failed += 1
            print(f"FAIL {name}")
            for fault in faults:
                print(f"    {fault}")
    print(f"{title}: {len(outcomes) - failed} of {len(outcomes)} cases passed")
    return 1 if failed else 0


def run_group(group, cases, wrapper, folder):
    """Runs the cases of GROUP and reports them; gives the exit status. The
    rows call the wrapper as ./vxq from FOLDER, through a link to it, so
    that its messages name it as they do for a user who types ./vxq; the
    checks get its absolute path."""
    wrapper = os.path.abspath(wrapper)
    try:
        (folder / "vxq").symlink_to(wrapper)
    except FileExistsError:
        pass
    rows = [c for c in cases if isinstance(c, dict)]
    checks = [c for c in cases if isinstance(c, Check)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(4, os.cpu_count() or 1)) as pool:
        row_faults = list(pool.map(lambda row: run_row("./vxq", folder, row), rows))
        check_faults = list(pool.map(lambda check: check(wrapper, folder), checks))
    return report(group, [(f"{row['name']}: vxq {' '.join(row['args'])}", faults)
                          for row, faults in zip(rows, row_faults)]
                  + [(check.name, faults) for check, faults in zip(checks, check_faults)])


def main(groups, usage, grouped=True):
    """The command line of a script of tests/vxqhost: GROUP WRAPPER FOLDER,
    or (not GROUPED, a script of one group) WRAPPER FOLDER."""
    args = sys.argv[1:] if grouped else [next(iter(groups)), *sys.argv[1:]]
    if len(args) != 3 or args[0] not in groups:
        sys.exit(usage)
    group, wrapper, folder = args[0], args[1], pathlib.Path(args[2])
    return run_group(group, groups[group], wrapper, folder)
