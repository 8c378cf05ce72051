#!/usr/bin/env python3
"""The template host against plug-ins that turn on it: ./vxq, vxqhost.exe under Wine.

Usage: hostile_tests.py GROUP WRAPPER FOLDER

GROUP is one of the tables below, WRAPPER the repo's ./vxq, FOLDER the build
folder of the host tests, which holds hostile/hostile.vxq and its variants
loadexit, loadhang and nofilter (see hostile_plugin.cpp), and loud/loud.vxq.
Whatever a plug-in does, the exit status and the messages say what happened,
and standard output holds the expansion and nothing else. The cases are
rows and checks of the harness (tests/harness.py).
"""

import os
import pathlib
import pty
import re
import select
import signal
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
import harness  # noqa: E402
from harness import Check, case  # noqa: E402

# A limit far below the default, so that a hang costs the tests a second.
QUICK = ["--timeout", "1"]
LIMIT = "it did not return within 1 s (--timeout sets the limit)"

STOPS = re.compile(r"vxqhost: the output ends (after its line (\d+)|in its line (\d+) after (\d+) characters)"
                   r"; the run stopped there")


def thread_harm_while_writing(wrapper, folder, what, wanted):
    """hostile.vxq answers eight macros with 512 K units of lines each and
    leaves a thread behind that does `what` (crash, exit) once a signal file
    exists; the file is made after the first 64 KiB of the expansion arrived,
    while the host waits for this reader to take more, so that it comes in
    the middle of the writing. Standard error says `wanted`, the status is 2,
    and the last message says where the output ends, which matches what
    arrived."""
    signal_file = folder / f"hostile-{what}-signal"
    signal_file.unlink(missing_ok=True)
    line = "x" * 63 + "\n"
    try:
        process = subprocess.Popen([wrapper, "expand", "--plugins", "hostile",
                                    f"%extrn(hostile, thread-{what} {signal_file.name})" +
                                    "%extrn(hostile, big)" * 7],
                                   cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        first = process.stdout.read(65536)
        signal_file.write_text("go\n")
        # Every pipe on the way is full and the host waits on this reader:
        # the thread acts before the host can write another byte.
        time.sleep(1)
        out, err = process.communicate(timeout=120)
    finally:
        signal_file.unlink(missing_ok=True)
    out = (first + out).decode("utf-8", "replace")
    err = err.decode("utf-8", "replace").splitlines()
    faults = []
    if process.returncode != 2:
        faults.append(f"status {process.returncode}, wanted 2")
    whole = line * ((4 << 20) // 64) + "\n"  # and the line end a template argument gets
    if len(out) >= len(whole) or not whole.startswith(out):
        faults.append(f"stdout of {len(out)} characters is not a cut-off expansion")
    if len(err) != 2 or err[0] != wanted:
        faults.append(f"stderr {err!r}\n    wanted {wanted!r} and where the output ends")
    elif not (stops := STOPS.fullmatch(err[1])):
        faults.append(f"the last message {err[1]!r} does not say where the output ends")
    elif stops.group(2) is not None and (int(stops.group(2)) != out.count("\n") or not out.endswith("\n")):
        faults.append(f"{err[1]!r}, but the output has {out.count(chr(10))} lines")
    elif stops.group(3) is not None and (int(stops.group(3)) != out.count("\n") + 1 or
                                         int(stops.group(4)) != len(out) - out.rfind("\n") - 1):
        faults.append(f"{err[1]!r}, but the output ends in line {out.count(chr(10)) + 1} after "
                      f"{len(out) - out.rfind(chr(10)) - 1} characters")
    return faults


def worker_runs(session):
    """Whether a process of the session `session` is a vxqhost worker (read
    from /proc: a minimal system has no pgrep)."""
    for entry in pathlib.Path("/proc").iterdir():
        try:
            if entry.name.isdigit() and os.getsid(int(entry.name)) == session and \
                    b"vxqhost.exe\0worker" in (entry / "cmdline").read_bytes().replace(b" ", b"\0"):
                return True
        except OSError:
            pass
    return False


def interrupted_in_a_call(wrapper, folder):
    """Ctrl+C (SIGINT to the run's process group, as a terminal sends it) while
    a plug-in sleeps in VXQ_Process: the run is interrupted, status 130, and
    the host does not take the worker's end for the plug-in's doing."""
    process = subprocess.Popen([wrapper, "expand", "--plugins", "hostile", "%extrn(hostile, sleep)"],
                               cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, start_new_session=True)
    try:
        # Until the worker runs: its command line names it.
        for _ in range(200):
            if worker_runs(process.pid):
                break
            time.sleep(0.05)
        time.sleep(0.5)  # into the call
        os.killpg(process.pid, signal.SIGINT)
        out, err = process.communicate(timeout=60)
    finally:
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
    faults = []
    if process.returncode != 130:
        faults.append(f"status {process.returncode}, wanted 130")
    if out:
        faults.append(f"stdout {out!r}, wanted nothing")
    if b"ended the process" in err:
        faults.append(f"stderr {err!r} blames the plug-in")
    return faults


def session_processes(session):
    """The processes of the session `session` that still run (zombies,
    which run nothing, apart), as "PID COMMAND LINE" texts."""
    found = []
    for entry in pathlib.Path("/proc").iterdir():
        try:
            if not entry.name.isdigit() or os.getsid(int(entry.name)) != session:
                continue
            if (entry / "stat").read_text().rsplit(")", 1)[1].split()[0] == "Z":
                continue
            command = (entry / "cmdline").read_bytes().replace(b"\0", b" ").decode("utf-8", "replace")
            found.append(f"{entry.name} {command.strip()}")
        except (OSError, IndexError):
            pass
    return found


def left_running(session):
    """The processes of the session `session` still running after up to 5 s."""
    for _ in range(50):
        left = session_processes(session)
        if not left:
            break
        time.sleep(0.1)
    return left


# Ctrl+C, however it is sent, while VXQ_Process runs: whether the call
# sleeps plainly ("sleep") or behind a control handler of the plug-in's own
# that takes every event ("swallow-ctrl-c"), the run ends as interrupted in
# a moment, long before the call limit. The ways it is sent: to the
# wrapper's pid alone, with pipes for its streams ("pid": the wrapper is
# Wine itself by then) or on a terminal ("terminal pid": the wrapper's shell
# waits for the host); to its whole process group, as a terminal sends it
# ("group", "terminal ctrl-c": the key typed); and by timeout -s INT, which
# signals the group, and with --foreground the wrapper alone. Each row: the
# way, the call, the language, where the template comes from (an argument,
# or standard input), the lines said.
INTERRUPTED = "vxqhost: interrupted"
INTERRUPTED_RU = "vxqhost: \u043f\u0440\u0435\u0440\u0432\u0430\u043d\u043e"  # "прервано"
# "вывод пуст: работа остановилась до первой строки <stdin>"
EMPTY_RU = ("vxqhost: \u0432\u044b\u0432\u043e\u0434 \u043f\u0443\u0441\u0442: \u0440\u0430"
            "\u0431\u043e\u0442\u0430 \u043e\u0441\u0442\u0430\u043d\u043e\u0432\u0438"
            "\u043b\u0430\u0441\u044c \u0434\u043e \u043f\u0435\u0440\u0432\u043e\u0439 "
            "\u0441\u0442\u0440\u043e\u043a\u0438 <stdin>")
INTERRUPTS = [
    *[(way, call, "en", "arg", [INTERRUPTED])
      for way in ("pid", "group", "timeout", "timeout --foreground", "terminal pid", "terminal ctrl-c")
      for call in ("sleep", "swallow-ctrl-c")],
    # Said by the supervisor; and by the worker, which knows the template's lines.
    ("pid", "swallow-ctrl-c", "ru", "arg", [INTERRUPTED_RU]),
    ("group", "sleep", "ru", "stdin", [INTERRUPTED_RU, EMPTY_RU]),
]
# A limit the run would reach only long after the bound on its end.
INTERRUPT_LIMIT = ["--timeout", "30"]
INTERRUPT_BOUND = 5  # seconds from the signal to the end: a correctness bound, not a benchmark


def finish(process):
    """(standard output, standard error, whether it ended) once `process`
    ends, or after 60 s with its whole session killed."""
    try:
        out, err = process.communicate(timeout=60)
        return out or b"", err or b"", True
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        out, err = process.communicate()
        return out or b"", err or b"", False


def signal_when_in_call(session, send):
    """Waits until the worker of `session` runs and is in its call, then
    `send()`s; gives the moment it did, or None when no worker came."""
    for _ in range(400):
        if worker_runs(session):
            time.sleep(0.5)  # into the call
            send()
            return time.monotonic()
        time.sleep(0.05)
    return None


def interrupt_on_terminal(wrapper, folder, args, env, way):
    """The run on a new pty, interrupted as `way` says; gives (status or
    None, what the terminal shows, when the signal went, when the run
    ended, its session)."""
    pid, fd = pty.fork()
    if pid == 0:
        try:
            os.chdir(folder)
            os.execve(wrapper, [wrapper, *args], env)
        finally:
            os._exit(127)
    shown = bytearray()

    def pump(seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and select.select([fd], [], [], 0.05)[0]:
            try:
                data = os.read(fd, 4096)
            except OSError:
                return
            if not data:
                return
            shown.extend(data)

    sent = signal_when_in_call(pid, lambda: os.kill(pid, signal.SIGINT) if way == "terminal pid"
                               else os.write(fd, b"\x03"))  # the terminal signals its foreground group
    status, ended = None, None
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        done, wait_status = os.waitpid(pid, os.WNOHANG)
        if done:
            status, ended = os.waitstatus_to_exitcode(wait_status), time.monotonic()
            break
        pump(0.1)
    if status is None:
        os.killpg(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
    pump(0.5)
    os.close(fd)
    return status, shown.decode("utf-8", "replace").replace("\r", ""), sent, ended, pid


def interrupt_through_pipes(wrapper, folder, args, env, way, template=None):
    """The same, the streams pipes, `template` on standard input when given;
    what the terminal shows is standard error, and standard output must stay
    empty."""
    timeout = way.startswith("timeout")
    if timeout:
        args = ["timeout", "--preserve-status", *way.split()[1:], "-s", "INT", "6", wrapper, *args]
    else:
        args = [wrapper, *args]
    process = subprocess.Popen(args, cwd=folder, env=env,
                               stdin=subprocess.DEVNULL if template is None else subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
    if template is not None:
        process.stdin.write(template)
        process.stdin.close()
        process.stdin = None  # (communicate would flush it)
    started = time.monotonic()
    if timeout:
        # It signals 6 s after it started, by then in the call.
        in_call = signal_when_in_call(process.pid, lambda: None)
        sent = started + 6 if in_call is not None and in_call < started + 6 else None
    else:
        sent = signal_when_in_call(process.pid, lambda: os.kill(process.pid, signal.SIGINT)
                                   if way == "pid" else os.killpg(process.pid, signal.SIGINT))
    out, err, done = finish(process)
    ended = time.monotonic() if done else None
    err = err.decode("utf-8", "replace")
    if out:
        err += f"\n(and on standard output {out!r})"
    return process.returncode, err, sent, ended, process.pid


def interrupted(wrapper, folder, way, call, language, source, wanted):
    macro = f"%extrn(hostile, {call})"
    args = ["expand", *INTERRUPT_LIMIT, "--plugins", "hostile", macro if source == "arg" else "-"]
    env = dict(os.environ, VXQ_LANG=language)
    if way.startswith("terminal"):
        status, said, sent, ended, session = interrupt_on_terminal(wrapper, folder, args, env, way)
    else:
        status, said, sent, ended, session = interrupt_through_pipes(
            wrapper, folder, args, env, way, None if source == "arg" else f"{macro}\n".encode())
    faults = []
    if sent is None:
        return [f"{way}, {call}, {language}: the signal did not come in the call: status {status}, {said!r}"]
    if status != 130:
        faults.append(f"status {status}, wanted 130")
    if ended is None or ended - sent > INTERRUPT_BOUND:
        took = "no end" if ended is None else f"{ended - sent:.1f} s"
        faults.append(f"{took} after the signal, wanted at most {INTERRUPT_BOUND} s")
    # (A terminal echoes the Ctrl+C typed as "^C" before the host's line.)
    lines = [line[line.index("vxqhost:"):] for line in said.splitlines() if "vxqhost:" in line]
    if lines != wanted or (not way.startswith("terminal") and said.splitlines() != wanted):
        faults.append(f"said {said!r}, wanted {wanted!r} alone")
    # Nothing of the run lives on: no host, no worker, no cat.
    if left := left_running(session):
        faults.append(f"left running: {left}")
    return [f"{way}, {call}, {language}, {source}: {fault}" for fault in faults]


def interrupted_while_writing(wrapper, folder, way):
    """SIGINT (`way`: to the wrapper alone, "pid", or its group) while the
    host writes a long expansion of a template given as an argument, the
    reader having taken the first 64 KiB: status 130, "interrupted", and
    the last message says where the output ends, which matches what
    arrived."""
    process = subprocess.Popen([wrapper, "expand", "--plugins", "hostile", "%extrn(hostile, big)" * 40],
                               cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, start_new_session=True)
    first = process.stdout.read(65536)
    (os.kill if way == "pid" else os.killpg)(process.pid, signal.SIGINT)
    time.sleep(1.5)  # every pipe on the way is full meanwhile
    out, err, _ = finish(process)
    out = (first + out).decode("utf-8", "replace")
    err = err.decode("utf-8", "replace").splitlines()
    faults = []
    if process.returncode != 130:
        faults.append(f"status {process.returncode}, wanted 130")
    stops = STOPS.fullmatch(err[-1]) if len(err) == 2 and err[0] == INTERRUPTED else None
    if stops is None or stops.group(2) is None or int(stops.group(2)) != out.count("\n"):
        faults.append(f"stderr {err!r}, wanted {INTERRUPTED!r} and where the output ends "
                      f"(after its line {out.count(chr(10))})")
    return [f"{way}: {fault}" for fault in faults]


def interrupted_nobody_reading(wrapper, folder, way):
    """SIGINT (`way`: "pid" or "group") while the host writes to a pipe
    that nobody reads any more (a pager the user left, a reader that
    stopped): the run still ends in a moment, status 130, "interrupted"
    said first, and nothing of it is left running."""
    reader, writer = os.pipe()
    try:
        process = subprocess.Popen([wrapper, "expand", "--plugins", "hostile", "%extrn(hostile, big)" * 40],
                                   cwd=folder, stdin=subprocess.DEVNULL, stdout=writer,
                                   stderr=subprocess.PIPE, start_new_session=True)
        os.close(writer)
        time.sleep(3)  # every pipe on the way fills up
        sent = time.monotonic()
        (os.kill if way == "pid" else os.killpg)(process.pid, signal.SIGINT)
        err = finish(process)[1]
        took = time.monotonic() - sent
    finally:
        os.close(reader)
    err = err.decode("utf-8", "replace").splitlines()
    faults = []
    if process.returncode != 130 or took > INTERRUPT_BOUND:
        faults.append(f"status {process.returncode} {took:.1f} s after the signal, wanted 130 within "
                      f"{INTERRUPT_BOUND} s")
    if err[:1] != [INTERRUPTED]:
        faults.append(f"stderr {err!r}, wanted {INTERRUPTED!r} first")
    if left := left_running(process.pid):
        faults.append(f"left running: {left}")
    return [f"{way}: {fault}" for fault in faults]


def ended_by_signal(wrapper, folder, sig):
    """SIGTERM or SIGHUP to the wrapper alone (kill PID, a terminal closed)
    while a plug-in call runs: the host is asked to end too, the run ends
    at once with 128 + the signal, and nothing of it is left running."""
    process = subprocess.Popen([wrapper, "expand", *INTERRUPT_LIMIT, "--plugins", "hostile",
                                "%extrn(hostile, sleep)"], cwd=folder, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               start_new_session=True)
    sent = signal_when_in_call(process.pid, lambda: os.kill(process.pid, sig))
    out, _, done = finish(process)
    took = time.monotonic() - sent if sent is not None else None
    faults = []
    if sent is None:
        faults.append(f"the signal did not come in the call: status {process.returncode}")
    elif not done or process.returncode != 128 + sig or took > INTERRUPT_BOUND:
        faults.append(f"status {process.returncode} {took:.1f} s after the signal, wanted "
                      f"{128 + sig} within {INTERRUPT_BOUND} s")
    if out:
        faults.append(f"standard output {out!r}, wanted nothing")
    if left := left_running(process.pid):
        faults.append(f"left running: {left}")
    return [f"{signal.Signals(sig).name}: {fault}" for fault in faults]


GROUPS = {
    # Every way a plug-in can end the process, in a call and while it
    # loads, is reported as a crash is: status 2, the plug-in, the call and
    # the macro named, nothing on standard output. (abort() may first say
    # something of its own; only the host's line counts.)
    "ends": [
        *[case(f"{how} in VXQ_Process", ["expand", "--plugins", "hostile", f"a %extrn(hostile, {how}) b"],
               2, "", stderr=[f"vxqhost: hostile.vxq ended the process in VXQ_Process for the macro "
                              f"at <arg>:1:3 (exit status {status})"])
          for how, status in [("exit-process", 0), ("exit", 0), ("_exit", 0), ("abort", 3),
                              ("terminate", 0)]],
        *[case(f"{args[0]}: ExitProcess while loading", args, 2, "",
               stderr=[f"vxqhost: {name} ended the process while loading (exit status 0)"])
          for args, name in [(["expand", "--plugins", "loadexit", "no macro"], "loadexit.vxq"),
                             (["plugins", "--plugins", "loadexit"], "loadexit.vxq"),
                             (["info", "loadexit/loadexit.vxq"], "loadexit/loadexit.vxq"),
                             (["menu", "loadexit/loadexit.vxq"], "loadexit.vxq")]],
    ],
    # One limit on every call: loading (with a template that has no macro),
    # VXQ_Process, unloading (after the whole expansion was written).
    "hangs": [
        case("VXQ_Process never returns", ["expand", *QUICK, "--plugins", "hostile",
                                           "%extrn(hostile, sleep)"], 2, "",
             stderr=[f"vxqhost: hostile.vxq hung in VXQ_Process for the macro at <arg>:1:1: {LIMIT}"]),
        case("DllMain never returns", ["expand", *QUICK, "--plugins", "loadhang", "no macro"], 2, "",
             stderr=[f"vxqhost: loadhang.vxq hung while loading: {LIMIT}"]),
        case("info: DllMain never returns", ["info", "--timeout=1", "loadhang/loadhang.vxq"], 2, "",
             stderr=[f"vxqhost: loadhang/loadhang.vxq hung while loading: {LIMIT}"]),
        case("unloading never returns", ["expand", *QUICK, "--plugins", "hostile",
                                         "%extrn(hostile, hang-at-unload)"], 2,
             "[ hang-at-unload]\n",
             stderr=[f"vxqhost: hostile.vxq hung while unloading: {LIMIT}",
                     "vxqhost: the output ends after its line 1; the run stopped there"]),
        case("--timeout needs a number of seconds", ["expand", "--timeout", "0", "x"], 2, "",
             stderr=["vxqhost: --timeout needs a whole number of seconds from 1 to 86400 "
                     "(./vxq help lists the commands)"]),
    ],
    # What a plug-in writes to its standard output reaches standard error;
    # standard output holds the host's own text only. loud.vxq writes 80 KiB
    # of dots as it loads, hostile.vxq "PLUGIN-NOISE" in VXQ_Process.
    "writes": [
        case("expand: a plug-in's text in VXQ_Process", ["expand", "--plugins", "hostile",
                                                         "a %extrn(hostile, noise) b"],
             0, "a [ noise] b\n", stderr=["PLUGIN-NOISE", "PLUGIN-NOISE"]),
        case("expand: a plug-in's text while it loads", ["expand", "--plugins", "loud", "x"], 0, "x\n",
             stderr=["." * 63] * 1280),
        # Handles the host gave its worker, closed by a plug-in that closes
        # what it never opened: the expansion, more than the worker's output
        # channel holds, still comes out whole.
        case("expand: a plug-in closes every event of the process",
             ["expand", "--plugins", "hostile",
              "%extrn(hostile, close-events)" + "%extrn(hostile, big)" * 3],
             0, ("x" * 63 + "\n") * (4 * 8192)),
        case("plugins", ["plugins", "--plugins", "loud"], 0,
             "Plug-ins in loud\n  loud.vxq  Loud  Loud echo  (no version record)\n",
             stderr=["." * 63] * 1280),
        case("info", ["info", "loud/loud.vxq"], 0, lines=["Plug-in            loud/loud.vxq"],
             stderr=["." * 63] * 1280),
        case("menu", ["menu", "loud/loud.vxq"], 0, lines=["Caption            Loud"],
             stderr=["." * 63] * 1280),
    ],
    # Every way of sending Ctrl+C (INTERRUPTS above); a warm Wine first, so
    # that nothing the prefix starts lands in a run's session.
    "interrupts": [
        case("warm-up", ["expand", "x"], 0, "x\n"),
        *[Check(f"interrupted ({way}, {call}, {language}, template from {source})", interrupted,
                way, call, language, source, wanted)
          for way, call, language, source, wanted in INTERRUPTS],
        *[Check(f"interrupted while writing ({way}, {'read' if reads else 'nobody reads'})",
                interrupted_while_writing if reads else interrupted_nobody_reading, way)
          for way in ("pid", "group") for reads in (True, False)],
        *[Check(f"ended by {signal.Signals(sig).name} to the wrapper", ended_by_signal, sig)
          for sig in (signal.SIGTERM, signal.SIGHUP)],
    ],
    # A plug-in that clears the unhandled-exception filter while it loads
    # still has its crash reported by the host, and Wine's crash dump never
    # reaches standard output.
    "handlers": [
        case("the filter cleared at load, then a crash", ["expand", "--plugins", "nofilter",
                                                          "%extrn(hostile, crash)"], 2, "",
             stderr=["vxqhost: nofilter.vxq crashed in VXQ_Process for the macro at <arg>:1:1 "
                     "(exception 0xC0000005)"]),
        # A thread of the plug-in's own harms the process while the host
        # writes: a crash blames the plug-in by its file name; an exit, with
        # no call in progress, is said to be so, with who most likely did it.
        Check("a thread of the plug-in crashes while the host writes", thread_harm_while_writing,
              "crash", "vxqhost: hostile.vxq crashed in a thread of its own (exception 0xC0000005)"),
        Check("a thread of the plug-in ends the process while the host writes",
              thread_harm_while_writing, "exit",
              "vxqhost: the work stopped: the process ended (exit status 0) while no plug-in call "
              "was in progress; a plug-in's own thread may have ended it"),
        Check.of(interrupted_in_a_call),
    ],
}


if __name__ == "__main__":
    sys.exit(harness.main(GROUPS, __doc__))
