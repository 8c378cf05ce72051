#!/usr/bin/env python3
"""Renders vxqpreview.exe's window to PNG, in Russian and in English, as a
user sees it on Windows: in a Wine virtual desktop (which draws Windows'
frames and captions) on a virtual X display. scripts/screenshots runs it
with the Wine environment set up; docs/vxqpreview.ru.png is its Russian
picture.

Usage: screenshots.py BUILD-FOLDER OUT-FOLDER

The window shows the plug-in's menu item and, on a second line, a macro
with a misspelt command, so that the findings list has its row; the moment
is fixed (--at), so that the pictures do not change from day to day.
The program runs from C:\\vxqaevum-VERSION in the prefix (WINEPREFIX),
the three files copied there as a user unpacks them. Writes OUT-FOLDER/vxqpreview.ru.png and vxqpreview.en.png, and prints
their paths.
"""

import os
import pathlib
import shutil
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from preview_session import Session  # noqa: E402

DESKTOP = (1040, 740)
AT = '--at "2007-08-02 12:00"'
TEMPLATE = {
    "ru": ("Я прожил %extrn(aevum, 19.08.1983#days), до моего дня рождения осталось "
           "%extrn(aevum, 19.08.1983#daysleft).\r\n"
           "Опечатка: %extrn(aevum, 19.08.1983#dayleft)"),
    "en": ("Я прожил %extrn(aevum, 19.08.1983#days), до моего дня рождения осталось "
           "%extrn(aevum, 19.08.1983#daysleft).\r\n"
           "A typo: %extrn(aevum, 19.08.1983#dayleft)"),
}


def unpacked(build):
    """The Windows path of a folder in the prefix's drive C with the
    program, the host and the plug-in, as the release archive unpacks."""
    version = (build / "vxq-version.txt").read_text(encoding="ascii").strip()
    name = f"vxqaevum-{version}"
    place = pathlib.Path(os.environ["WINEPREFIX"]) / "drive_c" / name
    place.mkdir(parents=True, exist_ok=True)
    for file in ("vxqpreview.exe", "vxqhost.exe", "vxqaevum.vxq"):
        shutil.copyfile(build / file, place / file)
    return f"C:\\{name}"


def shoot(build, out, language):
    env = dict(os.environ, VXQ_LANG=language)
    path = out / f"vxqpreview.{language}.png"
    with Session(build, f"vxqpreview-shot-{language}-{os.getpid()}", env, DESKTOP,
                 unpacked(build)) as session:
        steps = [session.ask("start", AT),
                 session.ask("wait", "status", "not", " 20000"),
                 session.ask("set", "template", TEMPLATE[language]),
                 session.ask("wait", "findings", "has", "dayleft 20000"),
                 session.ask("wait", "expansion", "has", "16 дней 20000")]
        faults = [f"{step}" for step in steps if "error" in step or step.get("ok") is False]
        # The window draws the new texts before the picture is taken.
        session.ask("ping", 5000)
        faults += session.screenshot(path)
    return path, faults


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    build, out = pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    status = 0
    for language in ("ru", "en"):
        path, faults = shoot(build, out, language)
        for fault in faults:
            print(f"screenshots.py: {language}: {fault}", file=sys.stderr)
            status = 1
        print(path)
    return status


if __name__ == "__main__":
    sys.exit(main())
