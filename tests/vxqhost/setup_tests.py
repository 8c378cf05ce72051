#!/usr/bin/env python3
"""./vxq as a new user meets it: where the clone lies, how it is called, the
locale it runs the host under, and a Wine prefix left broken.

Usage: setup_tests.py GROUP WRAPPER FOLDER

GROUP is one of:
  locale          --locale NAME in every form the host takes: the host, and
                  so the plug-ins, run under the ANSI code page of that
                  locale (the fixture codepage.vxq in FOLDER/codepage answers
                  GetACP());
  typed-name      the hints name the wrapper as it was called;
  own-variables   the variables the wrapper hands the host, set in the
                  caller's own environment, change nothing: not under the
                  wrapper, not for vxqhost.exe run by itself;
  wine-start      Wine that cannot start (no folder for its sockets: TMPDIR
                  missing) is named, with its log, status 2;
  cyrillic-clone  a copy of the clone at a path with Cyrillic letters, a
                  space, a quote, "$" and a backquote builds, makes its prefix
                  and answers, saying briefly what it does, the answer last,
                  and the next run finds the build up to date, and after
                  a changed header, a removed import library or a changed
                  CMake file builds again once;
                  the build of ./run-tests (the Wine tests, their resources
                  and plug-in fixtures) succeeds there too; a build that
                  fails shows the end of its log;
  broken-prefix   a prefix that was not made whole is made anew: one that
                  wineboot made under the C locale at such a path (as
                  ./vxq once did), and one whose making was cut short.
WRAPPER is the repo's ./vxq, FOLDER the build folder of these tests.

The last two copy the clone (without build/) into a folder of their own
under the system's temporary folder and remove it at the end; each makes a
Wine prefix there, about 600 MB and half a minute.
"""

import os
import pathlib
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
import harness  # noqa: E402
from harness import Check  # noqa: E402

AT = ["--at", "2007-08-02 12:00"]
MACRO = "x %extrn(aevum, 19.08.1983#days)"
ANSWER = "x 8749 дней"
# A user's folder names: letters outside ASCII, a space, and the characters a
# shell reads as its own ("$x" names no variable that is set).
CLONE = "Мои проекты/it's $x `y`/vxq"
# Wine's own settings as ctest hands them to the tests (scripts/setup.sh
# makes them), for the prefixes these tests make by hand.
WINE_SETTINGS = {name: os.environ[name] for name in ("WINEARCH", "WINEDEBUG", "WINEDLLOVERRIDES")}


def user_environment():
    """The caller's environment without what ctest gives the Wine tests, as
    a user's shell has it."""
    return {k: v for k, v in os.environ.items()
            if not k.startswith(("WINE", "LC_")) and k not in ("LOCPATH", "LANG")}


def run(args, cwd, env=None, timeout=600):
    done = subprocess.run(args, cwd=cwd, env=env or user_environment(), stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=timeout)
    return (done.returncode, done.stdout.decode("utf-8", "replace"),
            done.stderr.decode("utf-8", "replace"))


# --locale: (arguments before the template, GetACP() in the host as
# codepage.vxq answers it).
LOCALES = [
    ([], "1251"),
    (["--locale", "en"], "1252"),
    (["--locale", "en_US"], "1252"),
    (["--locale=EN-us"], "1252"),
    (["--locale", "de-DE"], "1252"),
    (["--locale", "ru"], "1251"),
    (["--locale", "el-GR"], "1253"),
    (["--locale", "tr"], "1254"),
    (["--locale", "ja_JP"], "932"),
    (["--locale", "zh-TW"], "950"),
    (["--locale", "sr-Latn-RS"], "1250"),
    # Locales written in Unicode only: UTF-8, as Wine gives such a system locale.
    (["--locale", "hi-IN"], "65001"),
    (["--locale", "ka"], "65001"),
]


def check_locale(wrapper, folder):
    faults = []
    for before, wanted in LOCALES:
        args = [wrapper, "expand", "--plugins", "codepage", *before, "%extrn(codepage, x)"]
        status, out, err = run(args, folder)
        if (status, out) != (0, wanted + "\n"):
            faults.append(f"{before}: status {status}, printed {out!r}, wanted {wanted!r}; "
                          f"stderr {err.strip()!r}")
    # After "--" it is template text, not an option: no locale is asked for.
    status, out, _ = run([wrapper, "expand", "--plugins", "codepage", "--",
                          "--locale en %extrn(codepage, x)"], folder)
    if (status, out) != (0, "--locale en 1251\n"):
        faults.append(f"--locale after --: status {status}, printed {out!r}")
    return faults


def shell_word(name):
    """The name as a shell takes it: quoted when it holds a character the
    shell would split at or expand (letters outside ASCII need no quotes)."""
    if any(c in name for c in " \t\n'\"\\$`!&|;<>()*?[]{}#"):
        return "'" + name.replace("'", "'\\''") + "'"
    return name


def check_typed_name(wrapper, folder):
    """The hint of a usage error names the wrapper as the user called it,
    from a folder other than the clone's."""
    home = folder / "home"
    spaced = home / "мои команды"
    for link in (home / "bin" / "vxq", spaced / "vxq"):
        link.parent.mkdir(parents=True, exist_ok=True)
        if not link.is_symlink():
            link.symlink_to(wrapper)
    env = dict(user_environment(), HOME=str(home))
    on_path = dict(env, PATH=f"{home / 'bin'}:{env.get('PATH', '/usr/bin:/bin')}")
    relative = os.path.relpath(wrapper, folder)
    cases = [  # (how it is called, its environment, how the hint names it)
        (relative, env, shell_word(relative)),
        (wrapper, env, shell_word(wrapper)),
        (str(home / "bin" / "vxq"), env, "~/bin/vxq"),
        (str(home / "bin" / "vxq"), on_path, "vxq"),
        (str(spaced / "vxq"), env, "~/'мои команды/vxq'"),
    ]
    faults = []
    for called, environment, name in cases:
        status, _, err = run([called, "nosuch"], folder, environment)
        wanted = f"vxqhost: unknown command \"nosuch\" ({name} help lists the commands)\n"
        if (status, err) != (2, wanted):
            faults.append(f"{called}: status {status}, stderr {err!r}, wanted {wanted!r}")
    return faults


# What the wrapper and the host pass each other, as a user's environment may
# hold them by chance (VXQ_CALLER_LC_ALL is the wrapper's first line's).
FOREIGN = {"VXQ_HOST_QUERY": "code-page", "VXQ_HOST_INPUT": "terminal",
           "VXQ_HOST_NAME": "elsewhere/vxq", "VXQ_HOST_FOLDER": "/nowhere",
           "VXQ_CALLER_LC_ALL": "ru_RU.UTF-8"}
# Commands whose output shows each variable's effect: the query (nothing
# printed), the hint's name, the folder shown, the language, the usage's
# end of typed input, and --locale's code page.
OWN_VARIABLE_COMMANDS = [
    ["expand", "hello"],
    ["expand", "--locale", "en-US", "--plugins", "codepage", "%extrn(codepage, x)"],
    ["nosuch"],
    ["plugins"],
    ["help"],
]


def check_own_variables(wrapper, folder):
    faults = []
    # The language from the caller's locale (none: English), as without ctest.
    plain = {k: v for k, v in user_environment().items() if k != "VXQ_LANG"}
    foreign = dict(plain, **FOREIGN)
    for args in OWN_VARIABLE_COMMANDS:
        wanted, got = run([wrapper, *args], folder, plain), run([wrapper, *args], folder, foreign)
        if got != wanted:
            faults.append(f"./vxq {' '.join(args)} with {FOREIGN}: {got!r}, without: {wanted!r}")
    # Run by bash, without the wrapper's first line, its LC_ALL is the caller's.
    bashed = run(["bash", wrapper, "nosuch"], folder,
                 dict(foreign, LC_ALL="en_US.UTF-8", VXQ_CALLER_LC_ALL="ru_RU.UTF-8"))
    if "unknown command" not in bashed[2]:
        faults.append(f"bash vxq under LC_ALL=en_US.UTF-8: {bashed!r}")
    # vxqhost.exe by itself (as on Windows) takes them from no one.
    host = str(pathlib.Path(wrapper).parent / "build" / "mingw" / "vxqhost.exe")
    wine = {k: v for k, v in os.environ.items() if k != "VXQ_LANG"}
    run(["wine", host, "--version"], folder, wine)  # (a first start may speak of the prefix)
    for args in (["nosuch"], ["plugins"], ["expand", "hello"]):
        wanted = run(["wine", host, *args], folder, wine)
        got = run(["wine", host, *args], folder, dict(wine, **FOREIGN))
        if got != wanted:
            faults.append(f"vxqhost.exe {' '.join(args)} with {FOREIGN}: {got!r}, without: "
                          f"{wanted!r}")
    return faults


def check_wine_start(wrapper, folder):
    # The prefix is made first, so that only its start can fail.
    status, _, err = run([wrapper, "--version"], folder)
    assert status == 0, err
    missing = folder / "no-such-tmpdir"
    assert not missing.exists()
    status, out, err = run([wrapper, "expand", "x"], folder,
                           dict(user_environment(), TMPDIR=str(missing)))
    lines = err.splitlines()
    log = pathlib.Path(wrapper).parent / "build" / "vxq-wine.start.log"
    wanted = (f"vxq: Wine does not start (wine cmd /c exit in the prefix {log.parent / 'vxq-wine'}: "
              f"status N); the end of {log}:")
    said = re.sub(r"status \d+\)", "status N)", lines[0]) if lines else ""
    if status != 2 or out or said != wanted or str(missing) not in err:
        return [f"TMPDIR={missing}: status {status}, printed {out!r}, said {err!r}; wanted "
                f"{wanted!r} and Wine's own words"]
    if str(missing) not in log.read_text(errors="replace"):
        return [f"{log} does not hold what Wine said"]
    return []


def copy_clone(wrapper):
    """A copy of the clone, without its build, at a path with letters outside
    ASCII, a space, a quote, "$" and a backquote; the folder to remove
    afterwards and the copy."""
    top = pathlib.Path(tempfile.mkdtemp(prefix="vxq-setup-"))
    clone = top / CLONE
    path = str(clone)
    assert all(c in path for c in " '$`") and any(ord(c) > 127 and c.isalpha() for c in path), path
    shutil.copytree(pathlib.Path(wrapper).resolve().parent, clone,
                    ignore=shutil.ignore_patterns("build", ".git"), symlinks=True)
    return top, clone


def remove_clone(top, clone):
    for prefix in (clone / "build" / "vxq-wine", clone / "build" / "mingw" / "wineprefix"):
        subprocess.run(["wineserver", "-k"], env=dict(os.environ, WINEPREFIX=str(prefix)),
                       capture_output=True)
    shutil.rmtree(top, ignore_errors=True)


def expand_in(clone):
    """./vxq expand from the clone, with standard error and output as a
    terminal shows them, one after the other."""
    done = subprocess.run(["./vxq", "expand", *AT, MACRO], cwd=clone, env=user_environment(),
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=600)
    return done.returncode, done.stdout.decode("utf-8", "replace").splitlines()


def runs_a_program(prefix):
    env = dict(user_environment(), **WINE_SETTINGS, WINEPREFIX=str(prefix), LC_ALL="C.UTF-8")
    return subprocess.run(["wine", "cmd", "/c", "exit"], env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=120).returncode == 0


def check_cyrillic_clone(wrapper, folder):
    top, clone = copy_clone(wrapper)
    try:
        status, lines = expand_in(clone)
        faults = []
        if status != 0 or not lines or lines[-1] != ANSWER:
            faults.append(f"status {status}, printed {lines!r}, wanted {ANSWER!r} last")
        # A line a step: the build and the prefix, each naming its log.
        steps = lines[:-1]
        if len(steps) != 2 or not all(line.startswith("vxq: ") and "log: " in line and
                                      line.endswith(" s") for line in steps):
            faults.append(f"the set-up said {steps!r}, wanted one line for the build and one "
                          "for the prefix, each with its log and time")
        if (clone / "build" / "vxq-wine").exists() and not runs_a_program(clone / "build" / "vxq-wine"):
            faults.append("the prefix build/vxq-wine runs no program")
        # Then the build is up to date: the next run says nothing before its
        # answer (Ninja read every header's path back).
        status, lines = expand_in(clone)
        if status != 0 or lines != [ANSWER]:
            faults.append(f"a second run: status {status}, said {lines!r}, wanted only the answer")

        # What tells ./vxq that the build is up to date (ninja's dry run, or
        # the list of the files it looks at) sees each kind of change ninja
        # sees: a header known only from the compiler's dependencies, the
        # second output of a link (the plug-in's import library), a CMake
        # file. One build after each, then a run that says nothing again.
        header = clone / "tools" / "vxqhost" / "win32" / "io" / "StartedAlone_win32.h"
        import_library = clone / "build" / "mingw" / "libvxqaevum.dll.a"
        cmake_file = clone / "tools" / "vxqhost" / "CMakeLists.txt"
        for what, change in (
                ("a header changed", lambda: header.write_text(header.read_text() + "\n// x\n")),
                ("the import library removed", import_library.unlink),
                ("a CMake file changed",
                 lambda: cmake_file.write_text(cmake_file.read_text() + "\n# x\n"))):
            change()
            status, lines = expand_in(clone)
            if status != 0 or len(lines) != 2 or not lines[0].startswith("vxq: building ") or \
                    lines[1] != ANSWER:
                faults.append(f"{what}: status {status}, said {lines!r}, wanted a build, then "
                              "the answer")
            status, lines = expand_in(clone)
            if status != 0 or lines != [ANSWER]:
                faults.append(f"{what}, the run after: status {status}, said {lines!r}, wanted "
                              "only the answer")

        # What ./run-tests builds beyond that: the Wine tests, with resource
        # scripts and plug-in fixtures of their own (its native presets
        # compile no resources). The prefix and tests are run elsewhere.
        for step in (["cmake", "--preset", "mingw", "-DVXQ_TESTS=ON"],
                     ["cmake", "--build", "--preset", "mingw"]):
            status, out, err = run(step, clone)
            if status != 0:
                faults.append(f"{' '.join(step)}: status {status}; the end of its output:\n"
                              + "\n".join((out + err).splitlines()[-20:]))
                break

        # A build that fails shows the end of its log, which holds it all.
        source = clone / "tools" / "vxqhost" / "win32" / "Main_win32.cpp"
        source.write_text(source.read_text() + "\n#error a fault of the setup tests\n")
        status, lines = expand_in(clone)
        log = clone / "build" / "vxq-build.log"
        said = "\n".join(lines)
        if (status != 2 or not lines or not lines[0].startswith("vxq: building ") or
                f"failed (status 1); the end of {log}:" not in lines[0] or
                "a fault of the setup tests" not in said or len(lines) > 45):
            faults.append(f"a failed build: status {status}, said {lines!r}")
        if not log.is_file() or "a fault of the setup tests" not in log.read_text():
            faults.append(f"a failed build: {log} does not hold the compiler's message")
        return faults
    finally:
        remove_clone(top, clone)


def check_broken_prefix(wrapper, folder):
    top, clone = copy_clone(wrapper)
    faults = []
    try:
        # The prefix ./vxq used to make at such a path: wineboot under LC_ALL=C.
        prefix = clone / "build" / "vxq-wine"
        prefix.parent.mkdir(parents=True)
        env = dict(user_environment(), **WINE_SETTINGS, WINEPREFIX=str(prefix), LC_ALL="C")
        subprocess.run(["wineboot", "-i"], env=env, capture_output=True, timeout=300)
        subprocess.run(["wineserver", "-w"], env=env, capture_output=True, timeout=300)
        # (A run under a UTF-8 locale would update it: look, do not run.)
        kernel32 = prefix / "drive_c" / "windows" / "system32" / "kernel32.dll"
        assert prefix.is_dir() and not kernel32.exists(), "the fixture prefix is not broken"
        status, lines = expand_in(clone)
        if status != 0 or not lines or lines[-1] != ANSWER:
            faults.append(f"after a broken build/vxq-wine: status {status}, printed {lines!r}")
        if not runs_a_program(prefix):
            faults.append("build/vxq-wine still runs no program")

        # The tests' prefix, its making cut short as by Ctrl+C.
        up = ". scripts/setup.sh && vxq_wine_up \"$PWD/build/mingw\" && vxq_wine_down"
        prefix = clone / "build" / "mingw" / "wineprefix"
        first = subprocess.Popen(["bash", "-c", up], cwd=clone, env=user_environment(),
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE, start_new_session=True)
        said = b""
        while b"making the Wine prefix" not in said:
            chunk = os.read(first.stderr.fileno(), 4096)
            if not chunk:
                break
            said += chunk
        said = said.decode("utf-8", "replace")
        time.sleep(2)
        os.killpg(first.pid, signal.SIGKILL)
        first.wait()
        assert "making the Wine prefix" in said and prefix.is_dir(), said
        second = subprocess.run(["bash", "-c", up], cwd=clone, env=user_environment(),
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=600)
        said = second.stderr.decode("utf-8", "replace")
        if second.returncode != 0 or "making it anew" not in said:
            faults.append(f"after a cut-short build/mingw/wineprefix: status "
                          f"{second.returncode}, said {said!r}")
        if not runs_a_program(prefix):
            faults.append("build/mingw/wineprefix still runs no program")
        return faults
    finally:
        remove_clone(top, clone)


GROUPS = {name: [Check.of(function)] for name, function in [
    ("locale", check_locale),
    ("typed-name", check_typed_name),
    ("own-variables", check_own_variables),
    ("wine-start", check_wine_start),
    ("cyrillic-clone", check_cyrillic_clone),
    ("broken-prefix", check_broken_prefix),
]}


if __name__ == "__main__":
    sys.exit(harness.main(GROUPS, __doc__))
