#!/usr/bin/env python3
"""A signed release: package.py signs both binaries with a certificate made
here (openssl, self-signed, for code signing), osslsigncode verifies each
signature against that certificate, and the signed host loads the signed
plug-in under Wine and expands a macro with it.

Usage: check_signing.py BUILD_DIR (under the Wine tests' environment)
"""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import zipfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
# The version the build read from res/version.h (CMakeLists.txt hands it on).
VERSION = os.environ.get("VXQ_VERSION") or sys.exit("check_signing.py: VXQ_VERSION is not set (ctest sets it)")
FOLDER = f"vxqaevum-{VERSION}/"
BINARIES = ("vxqaevum.vxq", "vxqhost.exe")
# A password outside ASCII, with a space, as a user may choose one.
PASSWORD = "пароль подписи 1"


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def make_certificate(place):
    """(certificate, PKCS#12 file) of a new self-signed code-signing key."""
    key, cert, pkcs12 = place / "key.pem", place / "cert.pem", place / "signer.p12"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                    "-subj", "/CN=vxqaevum test signer", "-keyout", str(key), "-out", str(cert),
                    "-addext", "keyUsage=critical,digitalSignature",
                    "-addext", "extendedKeyUsage=codeSigning"],
                   capture_output=True, check=True)
    subprocess.run(["openssl", "pkcs12", "-export", "-inkey", str(key), "-in", str(cert),
                    "-out", str(pkcs12), "-passout", "pass:" + PASSWORD],
                   capture_output=True, check=True)
    return cert, pkcs12


def main():
    build_dir = pathlib.Path(sys.argv[1])
    missing = [tool for tool in ("openssl", "osslsigncode", "wine") if shutil.which(tool) is None]
    if missing:
        print("missing:", ", ".join(missing))
        return 1
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)

    unsigned = {name: (build_dir / name).read_bytes() for name in BINARIES}
    with tempfile.TemporaryDirectory() as place:
        place = pathlib.Path(place)
        cert, pkcs12 = make_certificate(place)
        # The password by variable: the way that keeps it off command lines.
        packing = run([sys.executable, str(ROOT / "scripts" / "package.py"),
                       "--build-dir", str(build_dir), "--out", str(place / "dist"),
                       "--pkcs12", str(pkcs12)],
                      env=os.environ | {"VXQ_SIGN_PASSWORD": PASSWORD})
        if packing.returncode != 0:
            print("package.py failed:", packing.stdout, packing.stderr)
            return 1
        with zipfile.ZipFile(packing.stdout.strip()) as archive:
            archive.extractall(place / "unpacked")
        folder = place / "unpacked" / FOLDER
        for name in BINARIES:
            signed = (folder / name).read_bytes()
            check(signed != unsigned[name], f"{name} was packed unsigned")
            verify = run(["osslsigncode", "verify", "-CAfile", str(cert), "-in", str(folder / name)])
            print(f"$ osslsigncode verify -CAfile cert.pem -in {name}\n{verify.stdout.strip()}\n")
            check(verify.returncode == 0, f"osslsigncode verify {name}: {verify.stderr.strip()}")
            check((build_dir / name).read_bytes() == unsigned[name],
                  f"signing changed the build's own {name}")
        guide = (folder / "README.ru.txt").read_text(encoding="utf-8-sig")
        check("подписаны: у них эта" in guide and "не подписан" not in guide and "@" not in guide,
              "the guide of a signed archive does not say it is signed")
        sums = (folder / "SHA256SUMS.txt").read_bytes()
        check(run(["sha256sum", "-c", "SHA256SUMS.txt"], cwd=folder).returncode == 0,
              "the checksums do not match the signed files: " + sums.decode())
        # The signed host, from the unpacked folder, with its signed plug-in.
        expand = subprocess.run(["wine", str(folder / "vxqhost.exe"), "expand",
                                 "--at", "2007-08-02 12:00", "%extrn(aevum, 19.08.1983#days)"],
                                capture_output=True, stdin=subprocess.DEVNULL, timeout=120)
        answer = expand.stdout.decode("utf-8", "replace").strip()
        check(expand.returncode == 0 and answer == "8749 дней",
              f"the signed binaries under Wine: status {expand.returncode}, {answer!r}, "
              + expand.stderr.decode("utf-8", "replace").strip())

    for failure in failures:
        print("FAILED:", failure)
    print(f"signed release: {0 if failures else 1} passed, {1 if failures else 0} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
