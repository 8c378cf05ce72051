#!/usr/bin/env python3
"""vxqhost in the user's language, and started as Explorer starts it.

Usage: language_tests.py GROUP WRAPPER FOLDER

GROUP is one of:
  why       every reason a macro was not expanded, in English and in
            Russian, as ./vxq prints them (the language from VXQ_LANG and
            from the caller's LC_ALL, LC_MESSAGES and LANG)
  alone     vxqhost.exe in a console of its own: it explains itself,
            names the window program to double-click instead, and waits
            for Enter; in a shared console, or in one without a
            window, it does not

WRAPPER is the repo's ./vxq, FOLDER this test's build folder (beside it,
../../vxqhost.exe and ../../vxqaevum.vxq). Russian texts are \\u escapes
beside a readable comment.
"""

import os
import pathlib
import pty
import re
import select
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
import harness  # noqa: E402
from harness import Check  # noqa: E402

AT = ["--at", "2026-12-24 12:00"]
STAYS_RU = "не заменён"
# The template given on the command line, as messages name it in each language.
ARG_EN, ARG_RU = "<arg>", "<текст>"


def vxq(wrapper, args, env_extra, drop=()):
    env = {k: v for k, v in os.environ.items()
           if k not in ("LC_ALL", "LC_MESSAGES", "LANG", "VXQ_LANG") and k not in drop}
    env.update(env_extra)
    run = subprocess.run([wrapper, *args], capture_output=True, env=env, stdin=subprocess.DEVNULL,
                         timeout=120)
    return run.returncode, run.stdout.decode("utf-8"), run.stderr.decode("utf-8")


# (template, English reason, Russian reason); each line is
# "<arg>:1:1: TEMPLATE was not expanded: REASON" ("<текст>:1:1: ... не заменён: ...").
WHY = [
    ("%extrn(aevum, 19.08.1983)",
     'there is no "#" between the date and the command; write DATE#COMMAND, e.g. 24.12.2026#days',
     "между датой и командой нет знака «#»; пишите ДАТА#КОМАНДА, например 24.12.2026#days"),
    ("%extrn(aevum, 19.08.1983#dayleft)",
     'unknown command "dayleft"; did you mean "daysleft"?',
     "нет команды «dayleft»; возможно, вы имели в виду «daysleft»?"),
    ("%extrn(aevum, 19.08.1983\t#days)",
     "a tab at column 25: only ordinary spaces are ignored; delete it or type a space instead",
     "в столбце 25 стоит знак табуляции, а модуль пропускает только обычные пробелы; "
     "сотрите его или наберите пробел заново"),
]


# The caller's variables, and the language they choose.
CALLERS = [
    ({"LANG": "en_US.UTF-8"}, "en"),
    ({"LC_MESSAGES": "ru_RU.UTF-8", "LANG": "en_US.UTF-8"}, "ru"),
    ({"VXQ_LANG": "ru", "LC_ALL": "en_US.UTF-8"}, "ru"),
    ({"LC_ALL": "C", "LC_MESSAGES": "ru_RU.UTF-8"}, "en"),
]


def check_why(wrapper, folder, template, env, arg, reason, stays):
    """The macro TEMPLATE left as written, its reason said in the words of
    the language ENV chooses."""
    status, out, err = vxq(wrapper, ["expand", *AT, template], env)
    want = f"{arg}:1:1: {template} {stays}: {reason}\n"
    if status != 1 or err != want or out != template + "\n":
        return [f"{env} {template!r}: status {status}\n  want {want!r}\n  got  {err!r}"]
    return []


def run_in_terminal(args, env, answer_enter):
    """Runs `args` with a pseudo-terminal for its standard streams, as a
    Linux terminal runs wine; types Enter once the text ends in "Enter.".
    Gives (status, the text shown, whether it was still running a second
    after the text was out)."""
    master, slave = pty.openpty()
    process = subprocess.Popen(args, stdin=slave, stdout=slave, stderr=slave, env=env,
                               close_fds=True)
    os.close(slave)
    shown = b""
    waited = None
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.1)
        if ready:
            try:
                piece = os.read(master, 4096)
            except OSError:
                break
            if not piece:
                break
            shown += piece
        if answer_enter and waited is None and b"Enter." in shown.replace(b"\r\n", b"\n"):
            time.sleep(1)
            waited = process.poll() is None
            os.write(master, b"\r")
        if process.poll() is not None and not ready:
            break
    status = process.wait(timeout=30)
    os.close(master)
    text = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", shown.decode("utf-8", "replace"))
    return status, text.replace("\r", ""), waited


def check_alone(wrapper, folder):
    host = folder.parent.parent / "vxqhost.exe"
    probe = folder / "console_processes.exe"
    # The tests' own Wine environment as ctest hands it: its locale stays
    # the user locale (so that Wine does not rewrite the prefix's user
    # settings under the other tests' feet), backed by the data of C.UTF-8
    # (LOCPATH), so that Wine writes the console to the terminal as UTF-8.
    env = {k: v for k, v in os.environ.items() if k not in ("VXQ_HOST_NAME", "DISPLAY")}
    failures = []
    # The condition: wine gives a program run from a terminal a console of
    # its own; run by cmd, the two share one.
    for args, alone in ((["wine", str(probe)], True), (["wine", "cmd", "/c", str(probe)], False)):
        _, text, _ = run_in_terminal(args, env, False)
        if not text.strip().isdigit() or (int(text) == 1) != alone:
            failures.append(f"{args}: {text.strip()!r} processes share the console: the "
                            f"condition is not set up")
    # Most who double-click it want the window program: it is named, as
    # the user finds it: by its file name and the title of its window.
    for language, first, window in (
            ("en", "vxqhost is a command-line program",
             "double-click\nvxqpreview.exe (Template preview)"),
            ("ru", "vxqhost — программа для командной строки",
             "vxqpreview.exe («Проверка шаблонов»)")):
        status, text, waited = run_in_terminal(["wine", str(host)],
                                                dict(env, VXQ_LANG=language), True)
        if not text.startswith(first) or window not in text or status != 2 or not waited:
            failures.append(f"alone, {language}: status {status}, waited {waited}:\n{text}")
    # Shared with cmd, it says what is wrong and ends at once.
    status, text, _ = run_in_terminal(["wine", "cmd", "/c", str(host)],
                                      dict(env, VXQ_LANG="en"), False)
    if status != 2 or "no command given" not in text or "Enter" in text:
        failures.append(f"shared: status {status}:\n{text}")
    # Alone in a console that has no window (a window program runs it so):
    # nobody reads an explanation there or types Enter, so it says what is
    # wrong and ends at once, as in a shared console.
    windowless = folder / "windowless_console.exe"
    result = subprocess.run(["wine", str(windowless), str(probe)], env=env, capture_output=True,
                            stdin=subprocess.DEVNULL, timeout=60)
    if result.stdout.strip() != b"1":
        failures.append(f"windowless: {result.stdout!r} processes share the console: the "
                        f"condition is not set up")
    try:
        result = subprocess.run(["wine", str(windowless), str(host)], env=dict(env, VXQ_LANG="en"),
                                capture_output=True, stdin=subprocess.DEVNULL, timeout=30)
        text = (result.stdout + result.stderr).decode("utf-8", "replace")
        if result.returncode != 2 or "no command given" not in text or "Enter" in text:
            failures.append(f"windowless: status {result.returncode}:\n{text}")
    except subprocess.TimeoutExpired:
        failures.append("windowless: still waiting after 30 s")
    return failures


GROUPS = {
    "why": [Check(f"{template!r}, {env}", check_why, template, env,
                  *((ARG_EN, english, "was not expanded") if language == "en"
                    else (ARG_RU, russian, STAYS_RU)))
            for template, english, russian in WHY for env, language in CALLERS],
    "alone": [Check.of(check_alone)],
}


if __name__ == "__main__":
    sys.exit(harness.main(GROUPS, __doc__))
