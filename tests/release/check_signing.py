#!/usr/bin/env python3
"""A signed release: package.py signs the three binaries with a certificate made
here (openssl, self-signed, for code signing), osslsigncode verifies each
signature against that certificate, and the signed host loads the signed
plug-in under Wine and expands a macro with it.

The password never is an argument: while each signing run goes on, every
/proc/*/cmdline is read over and over, and the password is in none of them
(osslsigncode is seen among them, so the watch covers the signing itself).
It is taken from a file, from VXQ_SIGN_PASSWORD and, by ./package, typed on
a terminal; ./package refuses --password, and --help is its usage on
standard output. A run with a wrong password fails and leaves no archive of
its version where an earlier run had left one.

Usage: check_signing.py BUILD_DIR (under the Wine tests' environment)
"""

import os
import pathlib
import pty
import shutil
import subprocess
import sys
import tempfile
import threading
import zipfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
import harness  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
# The version the build read from res/version.h (CMakeLists.txt hands it on).
VERSION = os.environ.get("VXQ_VERSION") or sys.exit("check_signing.py: VXQ_VERSION is not set (ctest sets it)")
FOLDER = f"vxqaevum-{VERSION}/"
ARCHIVE = f"vxqaevum-{VERSION}.zip"
BINARIES = ("vxqaevum.vxq", "vxqhost.exe", "vxqpreview.exe")
# A password outside ASCII, with a space, as a user may choose one.
PASSWORD = "пароль подписи 1"
WRONG = "не тот пароль 2"


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def make_certificate(place):
    """(certificate, PKCS#12 file) of a new self-signed code-signing key."""
    key, cert, pkcs12 = place / "key.pem", place / "cert.pem", place / "signer.p12"
    secret = place / "openssl-password"
    secret.write_text(PASSWORD, encoding="utf-8")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                    "-subj", "/CN=vxqaevum test signer", "-keyout", str(key), "-out", str(cert),
                    "-addext", "keyUsage=critical,digitalSignature",
                    "-addext", "extendedKeyUsage=codeSigning"],
                   capture_output=True, check=True)
    subprocess.run(["openssl", "pkcs12", "-export", "-inkey", str(key), "-in", str(cert),
                    "-out", str(pkcs12), "-passout", "file:" + str(secret)],
                   capture_output=True, check=True)
    return cert, pkcs12


class CommandLineWatch:
    """Reads every /proc/*/cmdline, again and again, while it is open: the
    command lines that hold the secret, and whether osslsigncode ran."""

    def __init__(self, secret):
        self.secret = secret.encode("utf-8")
        self.leaks, self.signer_seen = set(), False
        self._done = threading.Event()
        self._thread = threading.Thread(target=self._watch)

    def _watch(self):
        while not self._done.is_set():
            for pid in os.listdir("/proc"):
                if not pid.isdigit():
                    continue
                try:
                    with open(f"/proc/{pid}/cmdline", "rb") as file:
                        line = file.read()
                except OSError:
                    continue
                if self.secret in line:
                    self.leaks.add(line.replace(b"\0", b" ").decode("utf-8", "replace"))
                if b"osslsigncode\0sign\0" in line:
                    self.signer_seen = True

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._done.set()
        self._thread.join()

    def faults(self, what):
        found = [f"{what}: the password is in the command line {line!r}" for line in self.leaks]
        if not self.signer_seen:
            found.append(f"{what}: osslsigncode was never seen signing")
        return found


def slow_signer(place):
    """A folder for PATH with an osslsigncode that waits a moment before it
    is the real one, its arguments unchanged, so that the watch cannot miss
    a signing run however fast it is."""
    real = shutil.which("osslsigncode")
    folder = place / "bin"
    folder.mkdir()
    shim = folder / "osslsigncode"
    shim.write_text(f'#!/bin/sh\nsleep 0.3\nexec "{real}" "$@"\n')
    shim.chmod(0o755)
    return folder


def pack(build_dir, out, pkcs12, env, *options):
    return run([sys.executable, str(ROOT / "scripts" / "package.py"), "--build-dir",
                str(build_dir), "--out", str(out), "--pkcs12", str(pkcs12), *options], env=env)


def package_typed(password, env):
    """./package --pkcs12 ... with the password typed on a terminal when it
    asks: (status, standard output, standard error)."""
    leader, follower = pty.openpty()
    try:
        child = subprocess.Popen([str(ROOT / "package"), "--pkcs12", env["VXQ_TEST_PKCS12"]],
                                 stdin=follower, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 env=env, start_new_session=True)
        os.write(leader, password.encode("utf-8") + b"\n")
        out, err = child.communicate(timeout=600)
    finally:
        os.close(leader)
        os.close(follower)
    return child.returncode, out.decode("utf-8", "replace"), err.decode("utf-8", "replace")


def main():
    build_dir = pathlib.Path(sys.argv[1])
    missing = [tool for tool in ("openssl", "osslsigncode", "wine") if shutil.which(tool) is None]
    if missing:
        print("missing:", ", ".join(missing))
        return 1
    failures = harness.Faults()
    check = failures.check

    unsigned = {name: (build_dir / name).read_bytes() for name in BINARIES}
    with tempfile.TemporaryDirectory() as place:
        place = pathlib.Path(place)
        cert, pkcs12 = make_certificate(place)
        env = dict(os.environ, PATH=f"{slow_signer(place)}:{os.environ['PATH']}")
        env.pop("VXQ_SIGN_PASSWORD", None)
        secret = place / "password.txt"
        secret.write_text(PASSWORD + "\n", encoding="utf-8")
        # The password in a file (its first line), then in the variable.
        for how, out, options, environment in (
                ("--password-file", place / "dist", ["--password-file", str(secret)], env),
                ("VXQ_SIGN_PASSWORD", place / "dist2", [], env | {"VXQ_SIGN_PASSWORD": PASSWORD})):
            with CommandLineWatch(PASSWORD) as watch:
                packing = pack(build_dir, out, pkcs12, environment, *options)
            failures += watch.faults(f"package.py, the password by {how}")
            check(packing.returncode == 0 and (out / ARCHIVE).is_file(),
                  f"package.py, the password by {how}: status {packing.returncode}, "
                  f"{packing.stdout} {packing.stderr}")
        if failures:
            return harness.report("signed release", [("a signed archive", failures)])
        with zipfile.ZipFile(place / "dist" / ARCHIVE) as archive:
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

        # A wrong password, where an earlier run left its (unsigned) archive.
        unsigned_run = run([sys.executable, str(ROOT / "scripts" / "package.py"), "--build-dir",
                            str(build_dir), "--out", str(place / "dist")], env=env)
        check(unsigned_run.returncode == 0, f"an unsigned package.py: {unsigned_run.stderr}")
        failed = pack(build_dir, place / "dist", pkcs12, env | {"VXQ_SIGN_PASSWORD": WRONG})
        left = sorted(path.name for path in (place / "dist").iterdir())
        check(failed.returncode != 0 and "osslsigncode could not sign" in failed.stderr and
              left == [], f"package.py with a wrong password: status {failed.returncode}, "
              f"{failed.stderr.strip()!r}, left {left}")

        # ./package: its usage, and no --password.
        usage = run([str(ROOT / "package"), "--help"], env=env)
        check(usage.returncode == 0 and usage.stderr == "" and "--password-file" in usage.stdout
              and "VXQ_SIGN_PASSWORD" in usage.stdout,
              f"./package --help: status {usage.returncode}, {usage.stdout!r}, {usage.stderr!r}")
        for given in (["--password", PASSWORD], ["--password=" + PASSWORD]):
            refused = run([str(ROOT / "package"), "--pkcs12", str(pkcs12), *given], env=env)
            check(refused.returncode == 2 and refused.stdout == "" and
                  "--password would show the password" in refused.stderr,
                  f"./package {given[0]}: status {refused.returncode}, {refused.stderr!r}")

        # ./package as a user runs it: the password typed when asked (a
        # wrong one), an earlier archive in build/mingw/dist. The archive
        # that was there before the test is put back afterwards.
        dist = build_dir / "dist"
        dist.mkdir(exist_ok=True)
        kept = place / "kept.zip"
        if (dist / ARCHIVE).exists():
            shutil.move(dist / ARCHIVE, kept)
        try:
            shutil.copy(place / "dist2" / ARCHIVE, dist / ARCHIVE)
            with CommandLineWatch(WRONG) as watch:
                status, out, err = package_typed(WRONG, env | {"VXQ_TEST_PKCS12": str(pkcs12)})
            failures += watch.faults("./package, the password typed")
            check(status != 0 and f"Password of {pkcs12}: " in err and
                  "osslsigncode could not sign" in err and not (dist / ARCHIVE).exists(),
                  f"./package with a wrong password typed: status {status}, {err!r}; "
                  f"{ARCHIVE} {'left' if (dist / ARCHIVE).exists() else 'gone'}")
        finally:
            (dist / ARCHIVE).unlink(missing_ok=True)
            if kept.exists():
                shutil.move(kept, dist / ARCHIVE)

    return harness.report("signed release", [("a signed archive", failures)])


if __name__ == "__main__":
    sys.exit(main())
