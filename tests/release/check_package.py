#!/usr/bin/env python3
"""The release archive: what it holds, that its checksums are right, and that
packing the same build twice gives the same bytes.

Usage: check_package.py BUILD_DIR
"""

import hashlib
import pathlib
import subprocess
import sys
import tempfile
import zipfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
EXPECTED = ["vxqaevum.vxq", "vxqhost.exe", "README.ru.txt", "LICENSE", "SHA256SUMS"]


def pack(build_dir, out):
    result = subprocess.run([sys.executable, str(ROOT / "scripts" / "package.py"),
                             "--build-dir", str(build_dir), "--out", str(out)],
                            capture_output=True, text=True, check=True)
    return pathlib.Path(result.stdout.strip())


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
            check(names == EXPECTED, f"entries {names}")
            data = {name: archive.read(name) for name in names}
            check(all(i.date_time == (1980, 1, 1, 0, 0, 0) for i in archive.infolist()),
                  "entry times are not fixed")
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
