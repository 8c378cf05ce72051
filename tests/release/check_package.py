#!/usr/bin/env python3
"""The release archive: what it holds, that its checksums are right, that it
unpacks into one folder with ordinary permissions, and that packing the same
build twice gives the same bytes.

Usage: check_package.py BUILD_DIR
"""

import hashlib
import os
import pathlib
import shutil
import stat
import subprocess
import sys
import tempfile
import zipfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
FOLDER = "vxqaevum-1.2.2.0/"
EXPECTED = ["vxqaevum.vxq", "vxqhost.exe", "README.ru.txt", "LICENSE", "SHA256SUMS"]
UNIX = 3


def pack(build_dir, out):
    result = subprocess.run([sys.executable, str(ROOT / "scripts" / "package.py"),
                             "--build-dir", str(build_dir), "--out", str(out)],
                            capture_output=True, text=True, check=True)
    return pathlib.Path(result.stdout.strip())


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
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)

    with tempfile.TemporaryDirectory() as first, tempfile.TemporaryDirectory() as second:
        a, b = pack(build_dir, first), pack(build_dir, second)
        check(a.name == "vxqaevum-1.2.2.0.zip", f"archive name {a.name}")
        check(a.read_bytes() == b.read_bytes(), "two packings differ")
        with zipfile.ZipFile(a) as archive:
            names = archive.namelist()
            check(names == [FOLDER] + [FOLDER + name for name in EXPECTED], f"entries {names}")
            data = {name[len(FOLDER):]: archive.read(name) for name in names[1:]}
            for info in archive.infolist():
                check(info.date_time == (1980, 1, 1, 0, 0, 0), f"{info.filename}: time not fixed")
                check(info.create_system == UNIX, f"{info.filename}: attributes are not Unix ones")
                mode = info.external_attr >> 16
                if info.is_dir():
                    check(mode == stat.S_IFDIR | 0o755 and info.external_attr & 0x10,
                          f"{info.filename}: folder attributes {info.external_attr:#x}")
                else:
                    check(mode == stat.S_IFREG | 0o644, f"{info.filename}: mode {mode:o}")
        unpacked = unpack(a)
        if unpacked is not None:
            check(unpacked == {name: (0o644, data[name]) for name in EXPECTED} | {"": (0o755, None)},
                  "unzip does not give the folder rwxr-xr-x and each file rw-r--r-- with its bytes: "
                  + repr({name: (oct(mode), len(content or b"")) for name, (mode, content)
                          in unpacked.items()}))
        check(data["vxqaevum.vxq"] == (build_dir / "vxqaevum.vxq").read_bytes(), "plug-in differs")
        guide = data.get("README.ru.txt", b"")
        check(guide.startswith(b"\xef\xbb\xbf"), "guide has no UTF-8 byte-order mark")
        check(b"\r\n" in guide and b"\n" not in guide.replace(b"\r\n", b""), "guide is not CRLF")
        check("версия 1.2.2.0".encode() in guide, "guide does not name the version")
        sums = {}
        for line in data.get("SHA256SUMS", b"").decode("ascii").splitlines():
            digest, name = line.split("  ", 1)
            sums[name] = digest
        check(sorted(sums) == sorted(EXPECTED[:-1]), f"SHA256SUMS lists {sorted(sums)}")
        for name, digest in sums.items():
            check(hashlib.sha256(data[name]).hexdigest() == digest, f"checksum of {name}")

    for failure in failures:
        print("FAILED:", failure)
    print(f"release archive: {0 if failures else 1} passed, {1 if failures else 0} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
