#!/usr/bin/env python3
"""The template host against plug-ins that turn on it: ./vxq, vxqhost.exe under Wine.

Usage: hostile_tests.py GROUP WRAPPER FOLDER

GROUP is one of the tables below, WRAPPER the repo's ./vxq, FOLDER the build
folder of the host tests, which holds hostile/hostile.vxq and its variants
loadexit, loadhang and nofilter (see hostile_plugin.cpp), and loud/loud.vxq.
Whatever a plug-in does, the exit status and the messages say what happened,
and standard output holds the expansion and nothing else. The cases are
written as in cli_tests.py, whose runner they share.
"""

import os
import pathlib
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from cli_tests import case, run_group  # noqa: E402

# A limit far below the default, so that a hang costs the tests a second.
QUICK = ["--timeout", "1"]
LIMIT = "it did not return within 1 s (--timeout sets the limit)"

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
        case("plugins", ["plugins", "--plugins", "loud"], 0,
             "Plug-ins in loud\n  loud.vxq  Loud  Loud echo  (no version record)\n",
             stderr=["." * 63] * 1280),
        case("info", ["info", "loud/loud.vxq"], 0, lines=["Plug-in            loud/loud.vxq"],
             stderr=["." * 63] * 1280),
        case("menu", ["menu", "loud/loud.vxq"], 0, lines=["Caption            Loud"],
             stderr=["." * 63] * 1280),
    ],
    # A plug-in that clears the unhandled-exception filter while it loads
    # still has its crash reported by the host, and Wine's crash dump never
    # reaches standard output.
    "handlers": [
        case("the filter cleared at load, then a crash", ["expand", "--plugins", "nofilter",
                                                          "%extrn(hostile, crash)"], 2, "",
             stderr=["vxqhost: nofilter.vxq crashed in VXQ_Process for the macro at <arg>:1:1 "
                     "(exception 0xC0000005)"]),
    ],
}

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


def thread_crash_while_writing(wrapper, folder):
    """The plug-in is blamed by its file name."""
    return thread_harm_while_writing(
        wrapper, folder, "crash",
        "vxqhost: hostile.vxq crashed in a thread of its own (exception 0xC0000005)")


def thread_exit_while_writing(wrapper, folder):
    """No call was in progress: the host says so, and who most likely did it."""
    return thread_harm_while_writing(
        wrapper, folder, "exit",
        "vxqhost: the work stopped: the process ended (exit status 0) while no plug-in call "
        "was in progress; a plug-in's own thread may have ended it")


FUNCTIONS = {
    "handlers": [thread_crash_while_writing, thread_exit_while_writing, interrupted_in_a_call],
}


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in GROUPS:
        sys.exit(__doc__)
    group, wrapper, folder = sys.argv[1], sys.argv[2], pathlib.Path(sys.argv[3])
    return run_group(group, GROUPS[group], FUNCTIONS.get(group, []), wrapper, folder)

if __name__ == "__main__":
    sys.exit(main())
