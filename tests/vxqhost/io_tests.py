#!/usr/bin/env python3
"""The template host's files, streams, terminals and signals, run through
./vxq as a user runs it.

Usage: io_tests.py GROUP WRAPPER FOLDER

GROUP is files, size, arrival or terminal; WRAPPER the repo's ./vxq; FOLDER
the build folder of the host tests (faulty/faulty.vxq answers "[PARAMS]").
Each case asserts the condition it is about: a real terminal (os.isatty on
the pty), a signal really sent, the ANSI code page the message names, a
pipe held open while the first answer is read, a FIFO its writer opens
after the host did.
"""

import os
import pathlib
import pty
import select
import shutil
import signal
import subprocess
import sys
import termios
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
import harness  # noqa: E402
from harness import Check, Faults, wrapper_wine  # noqa: E402

YA = "Я"
EMOJI = "\U0001F600"


def run(wrapper, folder, args, stdin=b"", **options):
    return harness.run(wrapper, folder, args, stdin, timeout=60, **options)


def files(wrapper, folder):
    faults = Faults()
    work = folder / "io-files"
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir()
    # Names Windows reads as devices or trims: each reaches its own file,
    # for templates and for plug-ins (and a folder of plug-ins) alike.
    for name in ["nul.txt", "com1.txt", "con", "aux.tmp", "dots..", "space "]:
        (work / name).write_text(f"{name}|%extrn(echo, x)\n")
        faults.expect(f"template {name!r}", run(wrapper, work, ["expand", "--plugins", "../faulty",
                                                                 "-f", name]),
               0, f"{name}|[ x]\n")
    (work / "com1").mkdir()
    shutil.copy(folder / "faulty" / "faulty.vxq", work / "com1" / "nul.vxq")
    faults.expect("a plug-in folder com1 and a plug-in nul.vxq",
           run(wrapper, work, ["expand", "--plugins", "com1", "%extrn(echo, y)"]), 0, "[ y]\n")
    faults.expect("a folder named like a device is a folder",
           run(wrapper, work, ["expand", "-f", "com1"]), 2, "",
           ["vxqhost: com1: is a folder, not a template"])
    faults.expect("a missing file says why in the system's words",
           run(wrapper, work, ["expand", "-f", "nowhere.txt"]), 2, "",
           ["vxqhost: nowhere.txt: cannot be opened (error 2: File not found.)"])

    # A file another Windows program holds open for writing is read; one it
    # holds for itself alone says why it cannot be opened.
    for share, status, stdout, stderr in [
            ("read", 0, "held [ x]\n", []),
            ("none", 2, "", ["vxqhost: held.txt: cannot be opened (error 32: Sharing violation.)"])]:
        holder = subprocess.Popen(["wine", str(folder / "holder.exe"), "held.txt",
                                   "held %extrn(echo, x)\n", share], cwd=work,
                                  env=wrapper_wine(wrapper), stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE)
        if holder.stdout.readline() != b"held\n":
            faults.append(f"holder.exe ({share}) did not start")
        faults.expect(f"a file held open for writing, sharing {share}",
               run(wrapper, work, ["expand", "--plugins", "../faulty", "-f", "held.txt"]),
               status, stdout, stderr)
        holder.communicate(b"", timeout=60)

    # Two plug-in files whose names differ only in case, as Linux allows
    # (two plug-ins, Echo and CodePage): Windows would load the first one's
    # module for the second name, so the second is set aside for that
    # reason, and the first answers.
    (work / "cased").mkdir()
    shutil.copy(folder / "codepage" / "codepage.vxq", work / "cased" / "Echo.vxq")
    shutil.copy(folder / "faulty" / "faulty.vxq", work / "cased" / "echo.vxq")
    faults.expect("plug-in names that differ only in case",
           run(wrapper, work, ["expand", "--plugins", "cased", "%extrn(codepage, x) %extrn(echo, x)"]),
           1, "1251 %extrn(echo, x)\n",
           ["vxqhost: cased/echo.vxq is not loaded: its name differs from Echo.vxq only in case, "
            "and Windows loads one module for both names; the other plug-ins carry on",
            "<arg>:1:21: %extrn(echo, x) was not expanded: no plug-in has the identifier \"echo\""])

    # Standard input by its Linux names, a FIFO: read to their end; a
    # descriptor that Wine cannot open by name: refused, never read as empty.
    for name in ["/dev/stdin", "/dev/fd/0", "/proc/self/fd/0"]:
        faults.expect(f"-f {name}", run(wrapper, work, ["expand", "-f", name], b"hi"), 0, "hi")
    fifo = work / "t.fifo"
    os.mkfifo(fifo)
    writer = subprocess.Popen(["sh", "-c", "printf 'from a fifo\\n' > \"$0\"", str(fifo)])
    faults.expect("a FIFO", run(wrapper, work, ["expand", "-f", "t.fifo"]), 0, "from a fifo\n")
    writer.wait()
    read_end, write_end = os.pipe()
    os.write(write_end, b"piped\n")
    os.close(write_end)
    done = run(wrapper, work, ["expand", "-f", f"/dev/fd/{read_end}"], pass_fds=[read_end])
    os.close(read_end)
    faults.expect("another descriptor by name", done, 2, "")
    if b"cannot be opened (under Wine a file descriptor" not in done.stderr:
        faults.append(f"another descriptor by name: stderr {done.stderr!r}")

    # Notepad's encodings. The ANSI code page is 1251 under ./vxq's ru-RU,
    # which the message names.
    text = f"{YA} %extrn(echo, {YA})\r\n"
    for label, data in [("UTF-8 with a mark", b"\xef\xbb\xbf" + text.encode()),
                        ("UTF-8", text.encode()),
                        ("UTF-16 LE with a mark", b"\xff\xfe" + text.encode("utf-16-le")),
                        ("UTF-16 BE with a mark", b"\xfe\xff" + text.encode("utf-16-be"))]:
        faults.expect(label, run(wrapper, work, ["expand", "--plugins", "../faulty"], data), 0,
               f"{YA} [ {YA}]\r\n")
    ansi = text.encode("cp1251")
    faults.expect("ANSI without the option", run(wrapper, work, ["expand"], ansi), 2, "",
           ["vxqhost: <stdin>:1:1: invalid UTF-8 (byte 0); a text in the ANSI code page (1251) "
            "is read with --encoding ansi",
            "vxqhost: the output is empty: the run stopped before line 1 of <stdin>"])
    faults.expect("ANSI with --encoding ansi",
           run(wrapper, work, ["expand", "--plugins", "../faulty", "--encoding", "ansi"], ansi), 0,
           f"{YA} [ {YA}]\r\n")
    faults.expect("an unknown encoding", run(wrapper, work, ["expand", "--encoding=koi9", "x"]),
           2, "", ["vxqhost: unknown encoding \"koi9\" (utf-8, utf-16, utf-16le, utf-16be, ansi "
                   "or a code page such as cp1251)"])
    # --encoding utf-16: by its mark, little-endian without one.
    for label, data in [("no mark", text.encode("utf-16-le")),
                        ("a BE mark", b"\xfe\xff" + text.encode("utf-16-be"))]:
        faults.expect(f"--encoding utf-16, {label}",
               run(wrapper, work, ["expand", "--plugins", "../faulty", "--encoding", "utf-16"],
                   data), 0, f"{YA} [ {YA}]\r\n")
    # Bytes that are no character of the code page asked for are refused
    # where they stand, whatever the system's tables read them as: a lead
    # byte before the line end (932, which must not swallow it), a byte of
    # 20127 above 0x7F (read as "i" for 0xE9), 1251's unassigned 0x98 (read
    # as U+0098).
    for page, data, place in [("cp932", b"ok\na\x82\nb\n", "2:2: not a character in code page 932 (byte 4)"),
                              ("cp20127", b"caf\xe9\n", "1:4: not a character in code page 20127 (byte 3)"),
                              ("cp1251", b"\xdf x\x98y\n", "1:4: not a character in code page 1251 (byte 3)")]:
        done = run(wrapper, work, ["expand", "--encoding", page], data)
        lines = 1 if page == "cp932" else 0
        ends = (f"the output ends after line {lines} of <stdin>" if lines
                else "the output is empty: the run stopped before line 1 of <stdin>")
        faults.expect(f"--encoding {page}", done, 2, "ok\n" if lines else "",
               [f"vxqhost: <stdin>:{place}", f"vxqhost: {ends}"])
    faults.expect("a code page the host cannot cut into lines",
           run(wrapper, work, ["expand", "--encoding", "cp37"], b"x"), 2, "",
           ["vxqhost: code page 37 cannot be read: the host reads code pages that keep ASCII "
            "as it is and take one or two bytes a character"])
    return faults


def size(wrapper, folder):
    faults = Faults()
    # A stream of zeros is refused at its first bytes, not read until
    # memory runs out.
    done = subprocess.run([wrapper, "expand", "-f", "/dev/zero"], capture_output=True,
                          cwd=folder, timeout=120)
    faults.expect("/dev/zero", done, 2, "",
           ["vxqhost: /dev/zero:1:1: the template contains a NUL character (byte 0)",
            "vxqhost: the output is empty: the run stopped before line 1 of /dev/zero"])
    # Stopped part way: the lines before are out, the last message says
    # where the output ends. Many lines, so that they come in many runs.
    lines = [f"{n} %extrn(echo, {n})\n" for n in range(1, 20001)]
    data = "".join(lines).encode() + b"bad \0 line\nnever\n"
    done = run(wrapper, folder, ["expand", "--plugins", "faulty"], data)
    expected = "".join(f"{n} [ {n}]\n" for n in range(1, 20001))
    faults.expect("a NUL after 20000 lines", done, 2, expected,
           ["vxqhost: <stdin>:20001:5: the template contains a NUL character (byte " + str(data.index(b"\0")) + ")",
            "vxqhost: the output ends after line 20000 of <stdin>"])
    # A plug-in that crashes far into a file: the runs before it are out, in
    # whole lines, and the last message says after which.
    (folder / "crash.txt").write_bytes(data.replace(b"bad \0 line", b"%extrn(echo,crash)"))
    done = run(wrapper, folder, ["expand", "--plugins", "faulty", "-f", "crash.txt"])
    err = done.stderr.decode().splitlines()
    written = done.stdout.decode()
    ends = f"vxqhost: the output ends after its line {written.count(chr(10))}; the run stopped there"
    if (done.returncode != 2 or not 0 < len(written) < len(expected)
            or not expected.startswith(written) or not written.endswith("\n")
            or err[-2:] != ["vxqhost: faulty.vxq crashed in VXQ_Process for the macro at "
                            "crash.txt:20001:1 (exception 0xC0000005)", ends]):
        faults.append(f"a crash at line 20001: status {done.returncode}, "
                      f"{len(written)} characters out, stderr {err[-2:]!r}")

    # Standard error where standard output goes, vxqhost.exe itself (the
    # wrapper relays standard error on a way of its own): in one stream,
    # each reason line comes before the line it is about, run after run of
    # many lines, and the rest is the expansion exactly.
    lines = [f"{n} %extrn({'nobody' if n % 997 == 0 else 'echo'}, {n})\n"
             for n in range(1, 30001)]
    (folder / "order.txt").write_text("".join(lines))
    host = str(pathlib.Path(wrapper).resolve().parent / "build" / "mingw" / "vxqhost.exe")
    with open(folder / "order.out", "wb") as out:
        done = subprocess.run(["wine", host, "expand", "--plugins", "faulty", "-f", "order.txt"],
                              cwd=folder, env=dict(wrapper_wine(wrapper), VXQ_LANG="en"),
                              stdout=out, stderr=subprocess.STDOUT, timeout=120)
    both = (folder / "order.out").read_text().splitlines()
    expanded = [line.replace(f"%extrn(echo, {n})", f"[ {n}]")
                for n, line in enumerate("".join(lines).splitlines(), 1)]
    where = {line: at for at, line in enumerate(both)}
    reasons = [line for line in both if " was not expanded: " in line]
    misplaced = [n for n in range(997, 30001, 997)
                 if where.get(f"order.txt:{n}:{len(str(n)) + 2}: %extrn(nobody, {n}) was not "
                              f'expanded: no plug-in has the identifier "nobody"', len(both))
                 > where.get(expanded[n - 1], -1)]
    if (done.returncode != 1 or len(reasons) != 30000 // 997 or misplaced
            or [line for line in both if line not in reasons] != expanded):
        faults.append(f"standard error where standard output goes: status {done.returncode}, "
                      f"{len(reasons)} reason lines, after their lines {misplaced[:5]}, "
                      f"{len(both)} lines in all")

    # An answer as long as the host takes, and one unit longer.
    longest = 1 << 20
    faults.expect("the longest answer",
           run(wrapper, folder, ["expand", "--plugins", "faulty", f"%extrn(echo,long {longest})"]),
           0, "x" * longest + "\n", [])
    faults.expect("an answer longer than the host takes",
           run(wrapper, folder, ["expand", "--plugins", "faulty",
                                 f"%extrn(echo,long {longest + 1})"]), 1,
           f"%extrn(echo,long {longest + 1})\n",
           [f"<arg>:1:1: %extrn(echo,long {longest + 1}) was not expanded: faulty.vxq "
            f"answered with a text longer than the host takes (at most {longest} UTF-16 units)"])

    # An output that takes nothing: status 2 for every command.
    for args in (["help"], ["--version"], ["expand", "x"], ["plugins"]):
        with open("/dev/full", "wb") as full:
            done = subprocess.run([wrapper, *args], stdout=full, stderr=subprocess.PIPE,
                                  cwd=folder, timeout=120)
        if done.returncode != 2 or b"cannot write the output (error 112" not in done.stderr:
            faults.append(f"{args} >/dev/full: status {done.returncode}, {done.stderr!r}")
    done = subprocess.run(["sh", "-c", '"$0" --version >&-', wrapper], capture_output=True,
                          cwd=folder, timeout=120)
    if done.returncode != 2 or b"cannot write the output" not in done.stderr:
        faults.append(f"--version, output closed: status {done.returncode}, {done.stderr!r}")
    # Standard error where standard output goes: the expansion then passes
    # the wrapper's relay, and a write it cannot make is still a failure.
    done = subprocess.run(["sh", "-c", '"$0" expand x >/dev/full 2>&1', wrapper],
                          capture_output=True, cwd=folder, timeout=120)
    if done.returncode != 2:
        faults.append(f"expand x >/dev/full 2>&1: status {done.returncode}, wanted 2")
    # However late the relay of standard error starts (a busy machine can
    # hold a new process back for longer than the host's run), nothing it
    # was to pass on is lost: a copy of the wrapper, beside it, whose relay
    # waits a moment first.
    late = pathlib.Path(wrapper).resolve().with_name(f"vxq-late-relay-{os.getpid()}")
    text = pathlib.Path(wrapper).read_text()
    if "\nvxq_error_relay() {\n" not in text:
        faults.append("the wrapper has no vxq_error_relay() to start late")
    else:
        late.write_text(text.replace("\nvxq_error_relay() {\n",
                                     "\nvxq_error_relay() {\n  sleep 0.5\n", 1))
        late.chmod(0o755)
        try:
            done = subprocess.run(["sh", "-c", '"$0" expand x >/dev/full 2>&1', late],
                                  capture_output=True, cwd=folder, timeout=120)
            if done.returncode != 2:
                faults.append(f"a late relay, expand x >/dev/full 2>&1: status "
                              f"{done.returncode}, wanted 2")
            faults.expect("a late relay: a reason line",
                          run(late, folder, ["expand", "--plugins", "faulty", "%extrn(nobody, 1)"]),
                          1, "%extrn(nobody, 1)\n",
                          ['<arg>:1:1: %extrn(nobody, 1) was not expanded: no plug-in has the '
                           'identifier "nobody"'])
        finally:
            late.unlink(missing_ok=True)
    # Both outputs closed by the caller: the run ends and fails, as with the
    # output alone closed (the relay's pipe must not take their numbers and
    # feed itself).
    try:
        done = subprocess.run(["sh", "-c", '"$0" expand x >&- 2>&-', wrapper],
                              capture_output=True, cwd=folder, timeout=60)
        if done.returncode != 2:
            faults.append(f"expand x >&- 2>&-: status {done.returncode}, wanted 2")
    except subprocess.TimeoutExpired:
        faults.append("expand x >&- 2>&-: no end within 60 s")
    return faults


def arrival(wrapper, folder):
    faults = Faults()
    # A pipe held open: the first line's answer comes before the second
    # line is written (a first line of two bytes, too short to tell a
    # byte-order mark, and one ended by a lone "\r").
    for first, second in [(b"a\n", b"b\n"), (b"x %extrn(echo, 1)\r", b"\nz\n")]:
        host = subprocess.Popen([wrapper, "expand", "--plugins", "faulty", "-"], cwd=folder,
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        host.stdin.write(first)
        host.stdin.flush()
        got = b""
        deadline = time.time() + 30
        wanted = first.replace(b"%extrn(echo, 1)", b"[ 1]")
        while len(got) < len(wanted) and time.time() < deadline:
            if select.select([host.stdout], [], [], 0.2)[0]:
                data = os.read(host.stdout.fileno(), 4096)
                if not data:
                    break
                got += data
        try:
            out, err = host.communicate(second, timeout=60)
        except subprocess.TimeoutExpired:
            host.kill()
            out, err = host.communicate()
        if got != wanted or out != second or host.returncode != 0:
            faults.append(f"a pipe held open, {first!r}: {got!r} before the next line, then "
                          f"{out!r}, status {host.returncode}, {err!r}")
    # A FIFO whose writer opens it after the host did: read to its end.
    fifo = folder / "late.fifo"
    if fifo.exists():
        fifo.unlink()
    os.mkfifo(fifo)
    host = subprocess.Popen([wrapper, "expand", "-f", fifo.name], cwd=folder,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    time.sleep(3)
    if host.poll() is not None:
        faults.append(f"a FIFO opened late: the host ended before its writer came, status "
                      f"{host.returncode}, {host.communicate()!r}")
    else:
        with open(fifo, "wb") as writer:
            writer.write(b"late\n")
        try:
            out, err = host.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            host.kill()
            out, err = host.communicate()
        if out != b"late\n" or host.returncode != 0:
            faults.append(f"a FIFO opened late: {out!r}, status {host.returncode}, {err!r}")
    return faults


class Screen:
    """What a program on a pty shows, read from the pty's master side."""

    def __init__(self, master):
        self.master = master
        self.shown = b""

    def pump(self, seconds, until=None):
        """Reads for up to `seconds`, or until `until` has been shown."""
        end = time.time() + seconds
        while time.time() < end and not (until and until in self.shown):
            ready, _, _ = select.select([self.master], [], [], 0.1)
            if ready:
                try:
                    data = os.read(self.master, 4096)
                except OSError:
                    return
                if not data:
                    return
                self.shown += data

    def type(self, keys):
        """Types each key once the text it waits for has been shown."""
        for key, wait_for in keys:
            os.write(self.master, key)
            self.pump(20, wait_for)

    def text(self):
        """Everything shown, without the cursor's show and hide codes."""
        return self.shown.replace(b"\x1b[?25l", b"").replace(b"\x1b[?25h", b"")


def on_terminal(wrapper, folder, args, keys, interrupt=False):
    """Runs the wrapper on a new pty, types `keys` (one write per item, each
    after the output so far has come), and gives (status, everything shown)."""
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(folder)
        if not os.isatty(0) or not os.isatty(1):
            os._exit(99)
        os.execv(wrapper, [wrapper, *args])
    screen = Screen(fd)
    screen.pump(20, b"type the template" if keys else None)
    screen.type(keys)
    if interrupt:
        os.write(fd, b"\x03")  # the terminal sends SIGINT to the foreground group
    deadline = time.time() + 30
    status = None
    while time.time() < deadline:
        done, wait_status = os.waitpid(pid, os.WNOHANG)
        if done:
            status = os.waitstatus_to_exitcode(wait_status)
            break
        screen.pump(0.2)
    if status is None:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
    screen.pump(1)
    os.close(fd)
    return status, screen.text()


def on_windows_console(wrapper, folder, keys):
    """Runs vxqhost.exe itself (no wrapper) on a new pty, where Wine makes
    it a console of its own, types `keys` as on_terminal does, and answers
    the Enter that a console of its own waits for at the end. The terminal
    passes every key on as typed (no signal keys, Enter as a carriage
    return), as a Windows console gets them. Gives (status, everything
    shown)."""
    host = pathlib.Path(wrapper).resolve().parent / "build" / "mingw" / "vxqhost.exe"
    master, slave = pty.openpty()
    attributes = termios.tcgetattr(slave)
    attributes[0] &= ~termios.ICRNL
    attributes[3] &= ~termios.ISIG
    termios.tcsetattr(slave, termios.TCSANOW, attributes)
    if not os.isatty(slave) or termios.tcgetattr(slave)[3] & termios.ISIG:
        return None, b"the terminal is not set up: its signal keys are still on"
    process = subprocess.Popen(["wine", str(host), "expand", "--plugins", "faulty"],
                               stdin=slave, stdout=slave, stderr=slave, cwd=folder,
                               env=dict(wrapper_wine(wrapper), VXQ_LANG="en"), close_fds=True)
    os.close(slave)
    screen = Screen(master)
    screen.pump(20, b"type the template")
    screen.type(keys)
    screen.pump(20, b"Enter to close")
    os.write(master, b"\r")
    try:
        status = process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        process.kill()
        status = process.wait()
    screen.pump(1)
    os.close(master)
    return status, screen.text()


def terminal(wrapper, folder):
    faults = Faults()
    # Typed input ends with Ctrl+D, as the hint says.
    status, shown = on_terminal(wrapper, folder, ["expand", "--plugins", "faulty"],
                                [(b"a %extrn(echo, b)\n", b"[ b]"), (b"\x04", None)])
    if status != 0 or b"end it with Ctrl+D on a new line" not in shown or b"a [ b]" not in shown:
        faults.append(f"Ctrl+D: status {status}, shown {shown!r}")
    # On a Windows console (vxqhost.exe itself, no wrapper), typed input ends
    # with Ctrl+Z and Enter, as the hint says.
    status, shown = on_windows_console(wrapper, folder, [(b"a %extrn(echo, b)\r", b"[ b]"),
                                                         (b"\x1a\r", None)])
    if (status != 0 or b"end it with Ctrl+Z and Enter on a new line" not in shown
            or b"a [ b]" not in shown or b"Enter to close" not in shown):
        faults.append(f"Ctrl+Z and Enter: status {status}, shown {shown!r}")
    # Ctrl+C: status 130, the line already expanded out, and where it ends.
    status, shown = on_terminal(wrapper, folder, ["expand", "--plugins", "faulty"],
                                [(b"a %extrn(echo, b)\n", b"[ b]")], interrupt=True)
    if (status != 130 or b"vxqhost: interrupted" not in shown
            or b"the output ends after line 1 of <stdin>" not in shown):
        faults.append(f"Ctrl+C: status {status}, shown {shown!r}")
    # A character outside the BMP reaches the terminal intact.
    status, shown = on_terminal(wrapper, folder, ["expand", f"x{EMOJI}y"], [])
    if status != 0 or f"x{EMOJI}y".encode() not in shown or b"\xef\xbf\xbd" in shown:
        faults.append(f"{EMOJI} to a terminal: status {status}, shown {shown!r}")
    # SIGINT to a run that reads a FIFO (no terminal): status 130.
    fifo = folder / "sigint.fifo"
    if fifo.exists():
        fifo.unlink()
    os.mkfifo(fifo)
    run_ = subprocess.Popen([wrapper, "expand", "--plugins", "faulty", "-f", fifo.name],
                            cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            stdin=subprocess.DEVNULL, start_new_session=True)
    with open(fifo, "wb", buffering=0) as writer:
        writer.write(b"one %extrn(echo, 1)\n")
        # The first line's answer, while the writer keeps the FIFO open.
        first = b""
        deadline = time.time() + 30
        while not first.endswith(b"\n") and time.time() < deadline:
            if select.select([run_.stdout], [], [], 0.2)[0]:
                data = os.read(run_.stdout.fileno(), 4096)
                if not data:
                    break
                first += data
        os.killpg(run_.pid, signal.SIGINT)
        try:
            out, err = run_.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            run_.kill()
            out, err = run_.communicate()
    err_lines = err.decode("utf-8", "replace").splitlines()
    if (run_.returncode != 130 or first != b"one [ 1]\n" or out != b""
            or err_lines[-1:] != ["vxqhost: the output ends after line 1 of sigint.fifo"]):
        faults.append(f"SIGINT on a FIFO: status {run_.returncode}, {first!r} {out!r}, {err_lines!r}")
    return faults


GROUPS = {name: [Check.of(function)]
          for name, function in [("files", files), ("size", size), ("arrival", arrival),
                                 ("terminal", terminal)]}


if __name__ == "__main__":
    sys.exit(harness.main(GROUPS, __doc__))
