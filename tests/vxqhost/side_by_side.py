#!/usr/bin/env python3
"""./vxq beside a run of the Wine tests, in one clone.

Two loops of `./vxq expand` and a loop of Wine test runs start together. A
Wine test run is what run-tests does: it starts the tests' prefix, runs
ctest (here the Wine tests of tests/wine, in a test folder of their own)
and ends that prefix's server. Every ./vxq run must print its expanded
sentence and exit 0, every test run must pass. Bounded: a few runs each,
every one with a time limit.

Usage: side_by_side.py   (from anywhere; after the mingw build)

Run by ctest (vxqhost.side_by_side, alone), it starts the tests' prefix again
at the end, as the enclosing test run had it (VXQ_RESTART_TEST_PREFIX=1).
"""

import os
import pathlib
import subprocess
import sys
import threading

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
import harness  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
WRAPPER_RUNS = 12
TEST_RUNS = 3
ARGS = ["expand", "--at", "2007-08-02 12:00", "x %extrn(aevum, 19.08.1983#days)"]
EXPECTED = "x 8749 дней\n"
TEST_RUN = ". scripts/setup.sh && vxq_wine_tests build/mingw --test-dir build/mingw/tests/wine"
RESTART = ". scripts/setup.sh && vxq_wine_up build/mingw"


def wrapper_loop(name, results):
    for run in range(1, WRAPPER_RUNS + 1):
        try:
            done = subprocess.run([str(ROOT / "vxq"), *ARGS], capture_output=True,
                                  stdin=subprocess.DEVNULL, timeout=120)
        except subprocess.TimeoutExpired:
            results.append((f"{name} run {run}", ["no end in 120 s"]))
            continue
        out = done.stdout.decode("utf-8", "replace")
        ok = done.returncode == 0 and out == EXPECTED
        results.append((f"{name} run {run}", [] if ok else [
            f"status {done.returncode}, printed {out!r}, "
            f"stderr {done.stderr.decode('utf-8', 'replace').strip()!r}"]))


def test_loop(results):
    for run in range(1, TEST_RUNS + 1):
        try:
            done = subprocess.run(["bash", "-c", TEST_RUN], cwd=ROOT, capture_output=True,
                                  stdin=subprocess.DEVNULL, timeout=300)
        except subprocess.TimeoutExpired:
            results.append((f"Wine test run {run}", ["no end in 300 s"]))
            continue
        tail = done.stdout.decode("utf-8", "replace").strip().splitlines()[-3:]
        results.append((f"Wine test run {run}", [] if done.returncode == 0 else [
            f"status {done.returncode}, {' / '.join(tail)}"]))


def main():
    results = []
    threads = [threading.Thread(target=wrapper_loop, args=(f"./vxq {n}", results))
               for n in (1, 2)]
    threads.append(threading.Thread(target=test_loop, args=(results,)))
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    if os.environ.get("VXQ_RESTART_TEST_PREFIX") == "1":
        done = subprocess.run(["bash", "-c", RESTART], cwd=ROOT, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=300)
        results.append(("the tests' prefix started again",
                        [] if done.returncode == 0 else [f"status {done.returncode}"]))
    return harness.report("side-by-side", results)


if __name__ == "__main__":
    sys.exit(main())
