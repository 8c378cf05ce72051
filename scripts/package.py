#!/usr/bin/env python3
"""Make the release archive vxqaevum-<version>.zip from a finished mingw build.

Usage: package.py --build-dir DIR --out DIR

The archive holds one folder, vxqaevum-<version>/, with the plug-in, the
template host, the Russian user's guide, the licence and SHA256SUMS; unpacked
anywhere, it leaves that folder and nothing beside it. It is reproducible: the
same inputs give the same bytes, because every entry has a fixed time, fixed
attributes and a fixed place in the archive, and the texts are converted the
same way each time (the guide to UTF-8 with a byte-order mark, every text to
CRLF line ends, so that Windows Notepad shows them right).

The attributes are Unix ones (the entries are marked as made on Unix), so that
unzip and the other Unix tools unpack ordinary permissions: rwxr-xr-x for the
folder, rw-r--r-- for the files (the .exe and the .vxq need no execute bit, on
Windows or under Wine). The folder entry also carries the MS-DOS directory
flag, which is what Windows' own unpacking looks at; Windows ignores the Unix
part.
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
# "Made by" Unix: external_attr then holds st_mode in its upper 16 bits.
UNIX = 3
FILE_MODE = 0o100644  # regular file, rw-r--r--
FOLDER_MODE = 0o040755  # directory, rwxr-xr-x
MSDOS_DIRECTORY = 0x10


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


def entry(name, external_attr):
    """A stored entry's header with nothing taken from the machine or the clock."""
    info = zipfile.ZipInfo(name, date_time=FIXED_TIME)
    info.create_system = UNIX
    info.external_attr = external_attr
    info.compress_type = zipfile.ZIP_STORED
    return info


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", required=True, type=pathlib.Path)
    parser.add_argument("--out", required=True, type=pathlib.Path)
    args = parser.parse_args()

    ver = version()
    args.out.mkdir(parents=True, exist_ok=True)
    target = args.out / f"vxqaevum-{ver}.zip"
    partial = target.with_suffix(".zip.part")
    folder = f"vxqaevum-{ver}/"
    with zipfile.ZipFile(partial, "w") as archive:
        info = entry(folder, FOLDER_MODE << 16 | MSDOS_DIRECTORY)
        archive.writestr(info, b"")
        for name, data in members(args.build_dir, ver):
            info = entry(folder + name, FILE_MODE << 16)
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data, compresslevel=9)
    partial.replace(target)
    print(target)


if __name__ == "__main__":
    main()
