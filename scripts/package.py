#!/usr/bin/env python3
"""Make the release archive vxqaevum-<version>.zip from a finished mingw build.

Usage: package.py --build-dir DIR --out DIR

The archive holds the plug-in, the template host, the Russian user's guide,
the licence and SHA256SUMS. It is reproducible: the same inputs give the same
bytes, because every entry has a fixed time, fixed attributes and a fixed
place in the archive, and the texts are converted the same way each time
(the guide to UTF-8 with a byte-order mark, every text to CRLF line ends, so
that Windows Notepad shows them right).
"""

import argparse
import hashlib
import pathlib
import re
import sys
import zipfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
# The earliest time a zip entry can hold; nothing of the build machine's.
FIXED_TIME = (1980, 1, 1, 0, 0, 0)


def version():
    """The version from res/version.h, where its four numbers are set."""
    header = (ROOT / "res" / "version.h").read_text(encoding="ascii")
    parts = []
    for part in ("MAJOR", "MINOR", "PATCH", "BUILD"):
        match = re.search(rf"#define\s+VXQ_VERSION_{part}\s+([0-9]+)\s", header)
        if not match:
            sys.exit(f"package.py: no VXQ_VERSION_{part} in res/version.h")
        parts.append(match.group(1))
    return ".".join(parts)


def windows_text(text, bom=False):
    data = text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")
    return (b"\xef\xbb\xbf" if bom else b"") + data


def members(build_dir, ver):
    """The archive's entries, in their order: (name, bytes)."""
    entries = []
    for name in ("vxqaevum.vxq", "vxqhost.exe"):
        path = build_dir / name
        if not path.is_file():
            sys.exit(f"package.py: {path} is missing; build the mingw preset first")
        entries.append((name, path.read_bytes()))
    guide = (ROOT / "docs" / "README.ru.txt.in").read_text(encoding="utf-8")
    entries.append(("README.ru.txt", windows_text(guide.replace("@VERSION@", ver), bom=True)))
    entries.append(("LICENSE", windows_text((ROOT / "LICENSE").read_text(encoding="utf-8"))))
    sums = "".join(f"{hashlib.sha256(data).hexdigest()}  {name}\n" for name, data in entries)
    entries.append(("SHA256SUMS", sums.encode("ascii")))
    return entries


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", required=True, type=pathlib.Path)
    parser.add_argument("--out", required=True, type=pathlib.Path)
    args = parser.parse_args()

    ver = version()
    args.out.mkdir(parents=True, exist_ok=True)
    target = args.out / f"vxqaevum-{ver}.zip"
    partial = target.with_suffix(".zip.part")
    with zipfile.ZipFile(partial, "w") as archive:
        for name, data in members(args.build_dir, ver):
            info = zipfile.ZipInfo(name, date_time=FIXED_TIME)
            info.create_system = 0  # MS-DOS attributes, as a Windows tool writes them
            info.external_attr = 0
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data, compresslevel=9)
    partial.replace(target)
    print(target)


if __name__ == "__main__":
    main()
