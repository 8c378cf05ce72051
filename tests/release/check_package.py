#!/usr/bin/env python3
"""The release archive: what it holds, that its texts are .txt files with
CRLF ends, that its checksums are right for a Windows user comparing them by
eye and for sha256sum -c, that it unpacks into one folder with ordinary
permissions, that its entries are dated by the sources, that packing the same
build twice gives the same bytes, and that the CHANGELOG's newest section is
the version the archive is named by. It packs in a time zone far from UTC
(ctest sets TZ), so that entries dated by the local clock show.

Usage: check_package.py BUILD_DIR
"""

import hashlib
import os
import pathlib
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
import harness  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
# The version the build read from res/version.h (CMakeLists.txt hands it on).
VERSION = os.environ.get("VXQ_VERSION") or sys.exit("check_package.py: VXQ_VERSION is not set (ctest sets it)")
FOLDER = f"vxqaevum-{VERSION}/"
EXPECTED = ["vxqaevum.vxq", "vxqhost.exe", "vxqpreview.exe", "README.ru.txt", "LICENSE.txt",
            "SHA256SUMS.txt"]
UNIX = 3
# 2001-09-09 01:46:40 UTC: a date that no commit of this project has.
EPOCH = 1000000000


def pack(build_dir, out, epoch=None):
    env = dict(os.environ)
    env.pop("SOURCE_DATE_EPOCH", None)
    if epoch is not None:
        env["SOURCE_DATE_EPOCH"] = str(epoch)
    result = subprocess.run([sys.executable, str(ROOT / "scripts" / "package.py"),
                             "--build-dir", str(build_dir), "--out", str(out)],
                            capture_output=True, text=True, check=True, env=env)
    return pathlib.Path(result.stdout.strip())


def commit_time():
    """The last commit's time as a zip entry holds it (UTC, even seconds)."""
    seconds = subprocess.run(["git", "-C", str(ROOT), "log", "-1", "--format=%ct"],
                             capture_output=True, text=True, check=True).stdout
    moment = time.gmtime(int(seconds))
    return moment[:5] + (moment[5] // 2 * 2,)


def sha256sum_check(archive):
    """What sha256sum -c says in the unpacked folder: (status, output)."""
    with tempfile.TemporaryDirectory() as place:
        with zipfile.ZipFile(archive) as opened:
            opened.extractall(place)
        run = subprocess.run(["sha256sum", "--strict", "-c", "SHA256SUMS.txt"],
                             cwd=pathlib.Path(place, FOLDER), capture_output=True, text=True)
        return run.returncode, run.stdout + run.stderr


def changelog_version():
    """The heading of the CHANGELOG's newest section."""
    text = (ROOT / "CHANGELOG.md").read_text(encoding="utf-8")
    match = re.search(r"^## (.+)$", text, re.MULTILINE)
    return match.group(1).strip() if match else None


def unpack(archive):
    """What unzip leaves in an empty folder, under a umask that would take every
    permission but the owner's: {path in the archive's folder: (mode, bytes)},
    "" for the folder itself and for anything outside it. None without unzip."""
    if shutil.which("unzip") is None:
        print("unzip is not installed: the archive was not unpacked")
        return None
    with tempfile.TemporaryDirectory() as place:
        subprocess.run(["unzip", "-q", str(archive), "-d", place], check=True,
                       preexec_fn=lambda: os.umask(0o077))
        found = {}
        for path in pathlib.Path(place).rglob("*"):
            relative = path.relative_to(place).as_posix()
            if relative + "/" == FOLDER:
                name = ""
            elif relative.startswith(FOLDER):
                name = relative[len(FOLDER):]
            else:
                name = "outside: " + relative
            found[name] = (stat.S_IMODE(path.stat().st_mode),
                           path.read_bytes() if path.is_file() else None)
        return found


def main():
    build_dir = pathlib.Path(sys.argv[1])
    failures = harness.Faults()
    check = failures.check

    # Under a zone near UTC an entry dated by local time would pass.
    offset = time.localtime(EPOCH).tm_gmtoff
    check(abs(offset) >= 6 * 3600,
          f"the test runs {offset / 3600:+g} h from UTC (TZ={os.environ.get('TZ')!r}); "
          "it needs a zone at least 6 h away (ctest sets TZ)")
    check(changelog_version() == VERSION,
          f"CHANGELOG.md's newest section is {changelog_version()!r}, the version {VERSION}")
    committed = commit_time()
    with tempfile.TemporaryDirectory() as first, tempfile.TemporaryDirectory() as second, \
            tempfile.TemporaryDirectory() as third:
        a, b = pack(build_dir, first), pack(build_dir, second)
        check(a.name == f"vxqaevum-{VERSION}.zip", f"archive name {a.name}")
        check(a.read_bytes() == b.read_bytes(), "two packings differ")
        with zipfile.ZipFile(pack(build_dir, third, EPOCH)) as dated:
            times = {info.date_time for info in dated.infolist()}
            check(times == {(2001, 9, 9, 1, 46, 40)},
                  f"SOURCE_DATE_EPOCH={EPOCH} dates the entries {sorted(times)}")
        with zipfile.ZipFile(a) as archive:
            names = archive.namelist()
            check(names == [FOLDER] + [FOLDER + name for name in EXPECTED], f"entries {names}")
            data = {name[len(FOLDER):]: archive.read(name) for name in names[1:]}
            for info in archive.infolist():
                check(info.date_time == committed,
                      f"{info.filename}: dated {info.date_time}, the last commit {committed}")
                check(info.create_system == UNIX, f"{info.filename}: attributes are not Unix ones")
                mode = info.external_attr >> 16
                if info.is_dir():
                    check(mode == stat.S_IFDIR | 0o755 and info.external_attr & 0x10,
                          f"{info.filename}: folder attributes {info.external_attr:#x}")
                else:
                    check(mode == stat.S_IFREG | 0o644, f"{info.filename}: mode {mode:o}")
        unpacked = unpack(a)
        if unpacked is not None:
            check(unpacked == {name: (0o644, data.get(name)) for name in EXPECTED} | {"": (0o755, None)},
                  "unzip does not give the folder rwxr-xr-x and each file rw-r--r-- with its bytes: "
                  + repr({name: (oct(mode), len(content or b"")) for name, (mode, content)
                          in unpacked.items()}))
        for name in ("vxqaevum.vxq", "vxqhost.exe", "vxqpreview.exe"):
            check(data.get(name) == (build_dir / name).read_bytes(),
                  f"{name} differs from the build's")
        guide = data.get("README.ru.txt", b"")
        check(guide.startswith(b"\xef\xbb\xbf"), "guide has no UTF-8 byte-order mark")
        check(f"версия {VERSION}".encode() in guide, "guide does not name the version")
        # This archive is unsigned, and its guide says so where it explains
        # the warnings.
        check("Этот выпуск не подписан".encode() in guide and b"@SIGNED@" not in guide
              and "подписаны: у них".encode() not in guide and b"@UNSIGNED@" not in guide,
              "the guide of an unsigned archive does not say it is unsigned")
        # Every text opens in Notepad by a double click and shows its lines
        # there on every Windows: a .txt name and CRLF ends only.
        for name in EXPECTED:
            if name.endswith((".vxq", ".exe")):
                continue
            text = data.get(name, b"")
            check(text.endswith(b"\r\n") and b"\n" not in text.replace(b"\r\n", b""),
                  f"{name} does not end every line with CRLF")
        # A Windows user compares each line by eye with what certutil prints
        # for the file: its SHA-256 as 64 hexadecimal digits. Nothing else
        # on the line but two spaces and the file's name.
        sums = {}
        for line in data.get("SHA256SUMS.txt", b"").decode("ascii").split("\r\n")[:-1]:
            digest, _, name = line.partition("  ")
            check(re.fullmatch("[0-9a-f]{64}", digest) is not None, f"SHA256SUMS.txt line {line!r}")
            sums[name] = digest
        check(sorted(sums) == sorted(EXPECTED[:-1]), f"SHA256SUMS.txt lists {sorted(sums)}")
        for name, digest in sums.items():
            check(name in data and hashlib.sha256(data[name]).hexdigest() == digest,
                  f"checksum of {name}")
        # And a Linux user checks them all at once.
        status, said = sha256sum_check(a)
        check(status == 0 and said.count(": OK\n") == len(EXPECTED) - 1,
              f"sha256sum -c in the unpacked folder: status {status}: {said}")

    return harness.report("release archive", [(f"the archive of {build_dir}", failures)])


if __name__ == "__main__":
    sys.exit(main())
