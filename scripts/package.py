#!/usr/bin/env python3
"""Make the release archive vxqaevum-<version>.zip from a finished mingw build.

Usage: package.py --build-dir DIR --out DIR [--pkcs12 FILE [--password-file FILE] [--timestamp URL]]

The archive holds one folder, vxqaevum-<version>/, with the plug-in, the
template host, the window program that runs it, the Russian user's guide,
the licence and the checksums;
unpacked anywhere, it leaves that folder and nothing beside it. Every text is
a .txt file with CRLF line ends, so that a double click opens it in Notepad
and Notepad shows its lines on every Windows the plug-in runs on (before
Windows 10 1809 Notepad shows a file with LF ends as one line).

It is reproducible: the same inputs give the same bytes. Every entry has
fixed attributes and a fixed place in the archive, the texts are converted
the same way each time, and every entry is dated by the sources it is built
from, not by the clock: SOURCE_DATE_EPOCH (the reproducible-builds
convention, seconds since 1970 UTC) or, without it, the time of the last
commit.

With --pkcs12, the plug-in, the host and the window program are signed (Authenticode, with
osslsigncode) before they are packed: the build's own files stay unsigned.
The password is the first line of --password-file FILE or the variable
VXQ_SIGN_PASSWORD, never an argument (every user of the machine can read a
process's arguments), and reaches osslsigncode in a file only this user can
read (-readpass, which osslsigncode 2.5 and 2.9 both take). A timestamp
server is asked only when --timestamp names one. A signature holds its
signing time, so signed archives are not reproducible; unsigned ones are.

The archive of the version from an earlier run is removed before anything
else is done, and the new one takes its name only once it is whole, so that
a run that fails (a wrong password, say) leaves no archive that looks like
its own.

The attributes are Unix ones (the entries are marked as made on Unix), so that
unzip and the other Unix tools unpack ordinary permissions: rwxr-xr-x for the
folder, rw-r--r-- for the files (the .exe and the .vxq need no execute bit, on
Windows or under Wine). The folder entry also carries the MS-DOS directory
flag, which is what Windows' own unpacking looks at; Windows ignores the Unix
part.
"""

import argparse
import hashlib
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
BINARIES = ("vxqaevum.vxq", "vxqhost.exe", "vxqpreview.exe")
# The earliest time a zip entry can hold.
EARLIEST = (1980, 1, 1, 0, 0, 0)
# "Made by" Unix: external_attr then holds st_mode in its upper 16 bits.
UNIX = 3
FILE_MODE = 0o100644  # regular file, rw-r--r--
FOLDER_MODE = 0o040755  # directory, rwxr-xr-x
MSDOS_DIRECTORY = 0x10


def version(build_dir):
    """The version, as the build read it from res/version.h."""
    try:
        return (build_dir / "vxq-version.txt").read_text(encoding="ascii").strip()
    except OSError:
        sys.exit(f"package.py: {build_dir} has no vxq-version.txt; configure the mingw preset first")


def source_date():
    """The entries' date: SOURCE_DATE_EPOCH, or the last commit's time, as
    the UTC date and time a zip entry holds (never before 1980)."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch is None:
        try:
            epoch = subprocess.run(["git", "-C", str(ROOT), "log", "-1", "--format=%ct"],
                                   capture_output=True, text=True, check=True).stdout.strip()
        except OSError:
            sys.exit("package.py: dating the archive by the last commit needs git (Debian's "
                     "package git); or set SOURCE_DATE_EPOCH to the sources' time")
        except subprocess.CalledProcessError:
            sys.exit("package.py: not a git clone; set SOURCE_DATE_EPOCH to the sources' time")
    if not epoch.isdigit():
        sys.exit(f"package.py: SOURCE_DATE_EPOCH is {epoch!r}, not a count of seconds")
    return max(EARLIEST, time.gmtime(int(epoch))[:6])


def windows_text(text, bom=False):
    data = text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")
    return (b"\xef\xbb\xbf" if bom else b"") + data


def sign(binaries, pkcs12, password, timestamp, place):
    """Signed copies of the binaries {name: path}, written into place."""
    if shutil.which("osslsigncode") is None:
        sys.exit("package.py: signing needs osslsigncode (Debian's package osslsigncode)")
    # The password reaches osslsigncode in a file only this user can read,
    # never on a command line that every user of the machine can list.
    secret = place / "password"
    secret.touch(mode=0o600)
    secret.write_bytes(password)
    signed = {}
    for name, path in binaries.items():
        out = place / name
        command = ["osslsigncode", "sign", "-pkcs12", str(pkcs12), "-readpass", str(secret),
                   "-h", "sha256", "-in", str(path), "-out", str(out)]
        if timestamp:
            command += ["-ts", timestamp]
        run = subprocess.run(command, capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit(f"package.py: osslsigncode could not sign {name}:\n"
                     + (run.stderr or run.stdout).strip())
        signed[name] = out
    secret.unlink()
    return signed


def signing_password(password_file):
    """The password's bytes: the first line of password_file (without its
    line end), else the variable VXQ_SIGN_PASSWORD."""
    if password_file is not None:
        try:
            lines = password_file.read_bytes().splitlines()
        except OSError as error:
            sys.exit(f"package.py: the password file {password_file} cannot be read "
                     f"({error.strerror})")
        return lines[0] if lines else b""
    password = os.environb.get(b"VXQ_SIGN_PASSWORD")
    if password is None:
        sys.exit("package.py: signing needs the PKCS#12 file's password: the first line of "
                 "--password-file FILE, or the variable VXQ_SIGN_PASSWORD")
    return password


def guide_text(ver, signed):
    """The guide with its version in, and of its lines marked @SIGNED@ and
    @UNSIGNED@ those that say how this archive's binaries are, unmarked."""
    lines = []
    for line in (ROOT / "docs" / "README.ru.txt.in").read_text(encoding="utf-8").splitlines(True):
        for mark, kept in (("@SIGNED@", signed), ("@UNSIGNED@", not signed)):
            if line.startswith(mark):
                line = line[len(mark):] if kept else ""
        lines.append(line)
    return "".join(lines).replace("@VERSION@", ver)


def members(binaries, ver, signed):
    """The archive's entries, in their order: (name, bytes)."""
    entries = [(name, binaries[name].read_bytes()) for name in BINARIES]
    entries.append(("README.ru.txt", windows_text(guide_text(ver, signed), bom=True)))
    entries.append(("LICENSE.txt", windows_text((ROOT / "LICENSE").read_text(encoding="utf-8"))))
    # The form sha256sum -c reads (CRLF ends included); on Windows the
    # guide has the user compare each line with what certutil prints.
    sums = "".join(f"{hashlib.sha256(data).hexdigest()}  {name}\n" for name, data in entries)
    entries.append(("SHA256SUMS.txt", windows_text(sums)))
    return entries


def entry(name, external_attr, date_time):
    """A stored entry's header with nothing taken from the machine or the clock."""
    info = zipfile.ZipInfo(name, date_time=date_time)
    info.create_system = UNIX
    info.external_attr = external_attr
    info.compress_type = zipfile.ZIP_STORED
    return info


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", required=True, type=pathlib.Path)
    parser.add_argument("--out", required=True, type=pathlib.Path)
    parser.add_argument("--pkcs12", type=pathlib.Path,
                        help="sign the binaries with the certificate and key of this PKCS#12 file")
    parser.add_argument("--password-file", type=pathlib.Path,
                        help="the PKCS#12 file's password is the first line of this file "
                        "(default: the variable VXQ_SIGN_PASSWORD)")
    parser.add_argument("--timestamp", help="the URL of an RFC 3161 timestamp server to ask")
    args = parser.parse_args()

    ver = version(args.build_dir)
    target = args.out / f"vxqaevum-{ver}.zip"
    partial = target.with_suffix(".zip.part")
    # Whatever fails from here on, no archive of this version is left.
    for old in (target, partial):
        old.unlink(missing_ok=True)
    binaries = {name: args.build_dir / name for name in BINARIES}
    for path in binaries.values():
        if not path.is_file():
            sys.exit(f"package.py: {path} is missing; build the mingw preset first")
    if args.pkcs12 is None and (args.password_file is not None or args.timestamp):
        sys.exit("package.py: --password-file and --timestamp go with --pkcs12")
    password = None
    if args.pkcs12 is not None:
        if not args.pkcs12.is_file():
            sys.exit(f"package.py: the PKCS#12 file {args.pkcs12} does not exist")
        password = signing_password(args.password_file)

    date_time = source_date()
    args.out.mkdir(parents=True, exist_ok=True)
    folder = f"vxqaevum-{ver}/"
    try:
        with tempfile.TemporaryDirectory() as place:
            if args.pkcs12 is not None:
                binaries = sign(binaries, args.pkcs12, password, args.timestamp,
                                pathlib.Path(place))
            with zipfile.ZipFile(partial, "w") as archive:
                info = entry(folder, FOLDER_MODE << 16 | MSDOS_DIRECTORY, date_time)
                archive.writestr(info, b"")
                for name, data in members(binaries, ver, args.pkcs12 is not None):
                    info = entry(folder + name, FILE_MODE << 16, date_time)
                    info.compress_type = zipfile.ZIP_DEFLATED
                    archive.writestr(info, data, compresslevel=9)
        partial.replace(target)
    finally:
        partial.unlink(missing_ok=True)
    print(target)


if __name__ == "__main__":
    main()
