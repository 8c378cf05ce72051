#!/usr/bin/env python3
"""vxqpreview.exe where its users are: under Wine, on a virtual X display,
driven through its controls as keys and clicks reach them.

Usage: preview_tests.py GROUP WRAPPER FOLDER

GROUP is one of:
  expand    the sentence the window starts with expands, and Copy puts it
            on the clipboard; refusals show
            their reason at their line and column, and choosing one
            selects its macro; a template typed key by
            key expands; at the smallest size
            and at a large one no control overlaps another or leaves the
            window
  language  Russian and English by the display language the program
            starts under, VXQ_LANG unset
  file      a template file given as the argument, UTF-16 with a byte-order
            mark and a Cyrillic name, opens and expands
  hostile   beside a plug-in that crashes and one that hangs: the window
            answers within a second while the call hangs, says whom it waits
            for, and shows the finding once the limit (--timeout 3) ends it

WRAPPER is the repo's ./vxq (unused), FOLDER this test's build folder (two
levels up: vxqpreview.exe, vxqhost.exe, vxqaevum.vxq). Each group is one
Xvfb and one program start (two for language), its checks one after the
other on that window. Russian texts are written as they read.
"""

import os
import pathlib
import shutil
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import harness  # noqa: E402
from preview_session import Session, windows_path  # noqa: E402

AT = "--at \"2007-08-02 12:00\" --locale ru-RU"
# The menu item of vxqaevum.vxq, the template the window starts with, and
# what it expands to on 2 August 2007.
SENTENCE = ("Я прожил %extrn(aevum, 19.08.1983#days), до моего дня рождения осталось "
            "%extrn(aevum, 19.08.1983#daysleft).")
EXPANDED = "Я прожил 8749 дней, до моего дня рождения осталось 16 дней."
# A wait for an expansion: the pause, a start of vxqhost.exe under Wine and
# the call, with room for a machine busy with other tests.
EXPANSION_MS = 15000

# Refusals in one template, each at its line and column (a tab is one
# column), with its reason in English and in Russian.
REFUSALS_TEMPLATE = ("Первая строка\r\n"
                     "  %extrn(aevum, 19.08.1983#dayleft)\r\n"
                     "ещё: %extrn(aevum, 31.02.2000#days) и\t%extrn(aevum, 19.08.1983\t#days)")
REFUSALS = [
    ("2", "3", "%extrn(aevum, 19.08.1983#dayleft)",
     'unknown command "dayleft"; did you mean "daysleft"?',
     "нет команды «dayleft»; возможно, вы имели в виду «daysleft»?"),
    ("3", "6", "%extrn(aevum, 31.02.2000#days)",
     "31.02.2000 does not exist (February 2000 has 29 days)",
     "даты 31.02.2000 нет (в феврале 2000 года 29 дней)"),
    ("3", "39", "%extrn(aevum, 19.08.1983\t#days)",
     "a tab at column 63: only ordinary spaces are ignored",
     "в столбце 63 стоит знак табуляции"),
]


def wine_environment(drop_language=False, **extra):
    env = dict(os.environ)
    if drop_language:
        env.pop("VXQ_LANG", None)
    env.update(extra)
    return env


def started(session, faults, *arguments):
    answer = session.ask("start", " ".join(arguments))
    faults.check("error" not in answer, f"start {' '.join(arguments)}: {answer}")
    return "error" not in answer


def waited(session, faults, control, how, text, ms=EXPANSION_MS):
    """The driver's wait for CONTROL; a fault names what was there."""
    answer = session.ask("wait", control, how, f"{text} {ms}")
    faults.check(answer.get("ok"), f"{control} never {how} {text!r} within {ms} ms: "
                 f"{answer.get('text', answer)!r}")
    return answer


def check_refusals(session, faults, language):
    """Each refusal of REFUSALS_TEMPLATE is a row of the findings: its
    line, its column, and the reason with the macro in it, and choosing the
    row selects the macro in the template; the expansion keeps the macros
    as written."""
    session.ask("set", "template", REFUSALS_TEMPLATE)
    waited(session, faults, "expansion", "is", REFUSALS_TEMPLATE)
    last = REFUSALS[-1]
    waited(session, faults, "findings", "has", last[3] if language == "en" else last[4])
    rows = session.ask("get", "findings").get("rows", [])
    for line, column, macro, english, russian in REFUSALS:
        reason = english if language == "en" else russian
        matching = [i for i, row in enumerate(rows) if len(row) >= 3 and reason in row[2]]
        faults.check(len(matching) == 1, f"{reason!r}: {len(matching)} rows of {rows}")
        if not matching:
            continue
        row = rows[matching[0]]
        faults.check(row[:2] == [line, column] and macro in row[2],
                     f"{reason!r}: the row {row}, wanted line {line}, column {column} and "
                     f"the macro {macro!r}")
        # Choosing the row selects its macro in the template.
        session.ask("choose", "findings", matching[0])
        chosen = session.ask("selection", "template")
        selected = REFUSALS_TEMPLATE[chosen.get("begin", 0):chosen.get("end", 0)]
        faults.check(selected == macro, f"{reason!r}: choosing the row selects {selected!r} "
                     f"({chosen}), not {macro!r}")


def overlaps(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def check_layout(session, faults, width, height):
    """The window resized to WIDTH x HEIGHT (1 x 1: the smallest it allows):
    every control lies whole in the client area and none overlaps
    another."""
    answer = session.ask("layout", width, height)
    if "error" in answer:
        faults.append(f"layout {width}x{height}: {answer}")
        return answer
    client_width, client_height = answer["client"]
    controls = answer["controls"]
    what = f"at {answer['window'][0]}x{answer['window'][1]} (asked {width}x{height})"
    faults.check(len(controls) >= 12, f"{what}: only {len(controls)} controls visible")
    for control in controls:
        left, top, right, bottom = control["rect"]
        faults.check(0 <= left < right <= client_width and 0 <= top < bottom <= client_height,
                     f"{what}: {control['class']} {control['id']} at {control['rect']} leaves "
                     f"the client area {client_width}x{client_height}")
    for i, first in enumerate(controls):
        for second in controls[i + 1:]:
            faults.check(not overlaps(first["rect"], second["rect"]),
                         f"{what}: {first['class']} {first['id']} {first['rect']} overlaps "
                         f"{second['class']} {second['id']} {second['rect']}")
    return answer


def group_expand(build, folder):
    faults = harness.Faults()
    with Session(build, f"vxqpreview-expand-{os.getpid()}") as session:
        if not started(session, faults, AT):
            return faults
        # The window asks vxqhost.exe for the menu item as it starts.
        waited(session, faults, "template", "is", SENTENCE)
        waited(session, faults, "expansion", "is", EXPANDED)
        findings = session.ask("get", "findings").get("rows")
        faults.check(findings == [], f"findings of the menu item: {findings}")
        session.ask("click", "copy")
        copied = session.ask("clipboard").get("text")
        faults.check(copied == EXPANDED, f"Copy put {copied!r} on the clipboard")
        check_refusals(session, faults, "en")
        # Typed one character a message, as the keyboard gives them: the
        # edit control's own EN_CHANGE for each, the last one expanded.
        session.ask("set", "template", "")
        session.ask("type", "template", "Итого: %extrn(aevum, 19.08.1983#days).")
        waited(session, faults, "expansion", "is", "Итого: 8749 дней.")
        smallest = check_layout(session, faults, 1, 1)
        faults.check("window" not in smallest or min(smallest["window"]) >= 200,
                     f"the smallest window is {smallest.get('window')}: no minimum enforced")
        check_layout(session, faults, 1600, 1000)
    return faults


# The display language: Russian under the tests' user locale, ru-RU (the
# prefix shared with the other tests); English under en-US, in a prefix of
# this group's own, since a process started under another user locale
# rewrites its prefix's locale settings under the feet of those running.
LANGUAGES = [
    ("ru", 1049, "&Копировать", None),
    ("en", 1033, "&Copy", "en_US.UTF-8"),
]


def english_prefix(folder):
    """The prefix of the English runs, made (once) and started as the
    tests' own is, by scripts/setup.sh."""
    prefix = folder / "english-prefix"
    setup = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "setup.sh"
    subprocess.run(["bash", "-c", '. "$1" && vxq_wine_start "$2" 60', "bash", str(setup),
                    str(prefix)], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return prefix


def group_language(build, folder):
    faults = harness.Faults()
    for language, ui, copy, locale in LANGUAGES:
        extra = {}
        if locale is not None:
            extra = dict(LC_ALL=locale, WINEPREFIX=str(english_prefix(folder)))
        env = wine_environment(drop_language=True, **extra)
        with Session(build, f"vxqpreview-{language}-{os.getpid()}", env) as session:
            said = session.ask("language")
            faults.check(said.get("ui") == ui,
                         f"{language}: the display language is {said}, not {ui}: the "
                         "condition is not set up")
            if not started(session, faults, AT):
                continue
            text = session.ask("get", "copy").get("text")
            faults.check(text == copy, f"{language}: the copy button says {text!r}, not {copy!r}")
            check_refusals(session, faults, language)
    return faults


def group_file(build, folder):
    """A template file as the argument, as "Open with" and a drop on the
    program give it: UTF-16 LE with a byte-order mark, a Cyrillic name."""
    faults = harness.Faults()
    place = folder / "file-group"
    place.mkdir(exist_ok=True)
    path = place / "шаблон письма.txt"
    path.write_bytes(b"\xff\xfe" + (SENTENCE + "\r\nВторая строка.\r\n").encode("utf-16-le"))
    with Session(build, f"vxqpreview-file-{os.getpid()}") as session:
        if not started(session, faults, AT, f'"{windows_path(path)}"'):
            return faults
        waited(session, faults, "template", "is", SENTENCE + "\r\nВторая строка.\r\n")
        waited(session, faults, "expansion", "is", EXPANDED + "\r\nВторая строка.\r\n")
    return faults


def hostile_folder(build, folder):
    """A plug-in folder with vxqaevum.vxq, hostile.vxq (crashes on
    "crash") and hang.vxq (identifier Rogue; never returns)."""
    place = folder / "hostile-group"
    place.mkdir(exist_ok=True)
    for source in (build / "vxqaevum.vxq", build / "tests/vxqhost/hostile/hostile.vxq",
                   build / "tests/vxqhost/hang/hang.vxq"):
        shutil.copyfile(source, place / source.name)
    return place


def group_hostile(build, folder):
    faults = harness.Faults()
    plugins = hostile_folder(build, folder)
    with Session(build, f"vxqpreview-hostile-{os.getpid()}") as session:
        if not started(session, faults, AT, "--timeout 3", f'--plugins "{windows_path(plugins)}"'):
            return faults
        waited(session, faults, "expansion", "is", EXPANDED)
        listed = session.ask("get", "plugins").get("rows", [])
        faults.check(sorted(row[0] for row in listed if row) ==
                     ["hang.vxq", "hostile.vxq", "vxqaevum.vxq"], f"the plug-ins listed: {listed}")

        session.ask("set", "template", "до %extrn(hostile, crash) после")
        waited(session, faults, "findings", "has", "hostile.vxq crashed")

        session.ask("set", "template", "ждём %extrn(Rogue, x)")
        # Whom it waits for, and for how long at most: the --timeout given.
        waited(session, faults, "status", "has", "hang.vxq: 3 s")
        for _ in range(3):
            pinged = session.ask("ping", 1000)
            faults.check(pinged.get("ok"), f"the window does not answer while hang.vxq runs: "
                         f"{pinged}")
        waited(session, faults, "findings", "has", "hang.vxq hung")
        pinged = session.ask("ping", 1000)
        faults.check(pinged.get("ok"), f"the window does not answer after the hang: {pinged}")
    return faults


GROUPS = {"expand": group_expand, "language": group_language, "file": group_file,
          "hostile": group_hostile}


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in GROUPS:
        sys.exit(__doc__)
    group, folder = sys.argv[1], pathlib.Path(sys.argv[3]).resolve()
    build = folder.parent.parent
    try:
        faults = GROUPS[group](build, folder)
    except (OSError, RuntimeError, subprocess.CalledProcessError) as error:
        faults = [f"the group could not run: {error}"]
    return harness.report(f"preview {group}", [(group, faults)])


if __name__ == "__main__":
    sys.exit(main())
