"""One vxqpreview.exe on a virtual X display, driven through its controls:
the session that preview_tests.py and bench/preview_bench.py share.

A Session starts Xvfb on a display of its own (-displayfd picks a free one,
so that runs side by side never share one) and preview_driver.exe under
Wine on it; the driver starts the program in a Wine virtual desktop of the
session's own name, so that no other test's window is in it, and Windows'
frames are drawn. ask() sends the driver one command and gives its answer,
a dict (preview_driver.cpp lists the commands).
"""

import json
import os
import pathlib
import select
import subprocess
import time

# The virtual desktop, and the screen it is drawn on (larger, so that the
# desktop fits whole).
DESKTOP_SIZE = (1600, 1000)
SCREEN = "1920x1200x24"


def windows_path(path):
    """PATH as a Windows program under Wine names it (Z: is the root)."""
    return "Z:" + str(pathlib.Path(path).resolve()).replace("/", "\\")


def escaped(text):
    """TEXT as the driver reads it in a command line."""
    return (text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")
            .replace("\r", "\\r"))


class Session:
    """Xvfb and the driver; `with Session(...) as session:` ends both."""

    def __init__(self, build, name, env=None, desktop=DESKTOP_SIZE, program=None):
        """BUILD: the mingw build folder (vxqpreview.exe, vxqhost.exe);
        NAME: the virtual desktop's name, unique among the runs at a time;
        ENV: the environment of Wine, the driver and the program (default:
        this process's); DESKTOP: the virtual desktop's width and height;
        PROGRAM: the Windows path of the folder of vxqpreview.exe (default:
        BUILD's)."""
        self.build = pathlib.Path(build)
        self.env = dict(os.environ if env is None else env)
        self.name = name
        self.desktop = desktop
        self.program = program or windows_path(self.build)
        self.xvfb = self.driver = None

    def __enter__(self):
        reader, writer = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(writer), "-screen", "0", SCREEN,
                                      "-nolisten", "tcp"], pass_fds=[writer],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(writer)
        display = b""
        deadline = time.monotonic() + 20
        while not display.endswith(b"\n") and time.monotonic() < deadline:
            if select.select([reader], [], [], 0.5)[0]:
                piece = os.read(reader, 64)
                if not piece:
                    break
                display += piece
        os.close(reader)
        if not display.strip():
            self.__exit__()
            raise RuntimeError("Xvfb gave no display number within 20 s")
        self.env["DISPLAY"] = ":" + display.decode().strip()
        driver = self.build / "tests" / "vxqpreview" / "preview_driver.exe"
        width, height = self.desktop
        self.driver = subprocess.Popen(
            ["wine", str(driver), "--program", self.program,
             "--desktop", f"{self.name},{width}x{height}"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            env=self.env, cwd=self.build)
        return self

    def ask(self, *words, timeout=60):
        """The driver's answer to the command WORDS (the last one escaped,
        so that it may hold tabs and line ends), or {"error": ...} when it
        gives none within TIMEOUT seconds."""
        line = " ".join([*map(str, words[:-1]), escaped(str(words[-1]))]) if words else ""
        try:
            self.driver.stdin.write(line.encode("utf-8") + b"\n")
            self.driver.stdin.flush()
        except OSError as error:
            return {"error": f"the driver takes no command ({error})"}
        deadline = time.monotonic() + timeout
        answer = b""
        while not answer.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.driver.stdout], [], [], left)[0]:
                return {"error": f"no answer to {line!r} within {timeout} s"}
            piece = self.driver.stdout.read1(65536)
            if not piece:
                return {"error": f"the driver ended at {line!r}"}
            answer += piece
        return json.loads(answer.decode("utf-8"))

    def screenshot(self, out):
        """The virtual desktop as the display shows it, to the PNG file OUT
        (xwd, then ImageMagick's convert); gives the faults."""
        width, height = self.desktop
        shot = subprocess.run(["xwd", "-root", "-silent", "-display", self.env["DISPLAY"]],
                              capture_output=True)
        if shot.returncode != 0 or not shot.stdout:
            return [f"xwd: status {shot.returncode}: {shot.stderr.decode(errors='replace')}"]
        png = subprocess.run(["convert", "xwd:-", "-crop", f"{width}x{height}+0+0", "+repage",
                              f"png:{out}"], input=shot.stdout, capture_output=True)
        if png.returncode != 0:
            return [f"convert: status {png.returncode}: {png.stderr.decode(errors='replace')}"]
        return []

    def __exit__(self, *_):
        if self.driver is not None:
            try:
                self.driver.stdin.close()
                self.driver.wait(timeout=30)
            except (OSError, subprocess.TimeoutExpired):
                self.driver.kill()
        if self.xvfb is not None:
            self.xvfb.terminate()
            self.xvfb.wait(timeout=10)
