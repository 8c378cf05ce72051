#!/usr/bin/env python3
"""The output for programs, `--json`, as the window and scripts read it: ./vxq, vxqhost.exe under Wine.

Usage: json_tests.py GROUP WRAPPER FOLDER

GROUP is one of the tables below (expand, lists, hostile), WRAPPER the
repo's ./vxq, FOLDER the build folder of the host tests (see cli_tests.py
for what it holds: the real plug-in at ../../vxqaevum.vxq, mixed/, and the
hostile fixtures). Each check runs a command with --json and, where the
run ends by itself, the same command without it, and compares the two:
every line of standard output one JSON object with "kind" first, "end"
last with the exit status, standard error silent, the "text" records
joined equal to the plain output, and every finding the sentence the
plain run says at the same place.
"""

import json
import os
import pathlib
import signal
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
import harness  # noqa: E402
from harness import Check  # noqa: E402

AT = ["--at", "2007-08-02 12:00"]
AEVUM = "../../vxqaevum.vxq"
MENU_TEMPLATE = ("Я прожил %extrn(aevum, 19.08.1983#days), до моего дня рождения осталось "
                 "%extrn(aevum, 19.08.1983#daysleft).")
MENU_EXPANDED = "Я прожил 8749 дней, до моего дня рождения осталось 16 дней."
# Which fields each kind may carry, in their order ("kind" first).
FIELDS = {
    "text": ["text"],
    "unexpanded": ["file", "line", "column", "macro", "plugin", "message"],
    "near-miss": ["file", "line", "column", "macro", "message"],
    "note": ["file", "line", "column", "macro", "plugin", "message"],
    "warning": ["plugin", "message"],
    "waiting": ["plugin", "file", "line", "column", "macro", "limit"],
    "error": ["file", "line", "column", "message"],
    "end": ["status"],
    "plugin": ["file", "id", "name", "version", "message"],
    "menu": ["plugin", "caption", "template", "expansion"],
}


def records(out, faults):
    """The objects of standard output OUT (bytes), each line parsed alone;
    FAULTS gets what is wrong with their form."""
    if out.startswith(b"\xef\xbb\xbf"):
        faults.append("stdout starts with a byte-order mark")
    if out and not out.endswith(b"\n"):
        faults.append(f"stdout does not end with a line end: {out[-80:]!r}")
    parsed = []
    for line in out.decode("utf-8").split("\n")[:-1]:
        try:
            record = json.loads(line)
        except ValueError as error:
            faults.append(f"not one JSON object: {line!r} ({error})")
            continue
        if not isinstance(record, dict) or next(iter(record), None) != "kind":
            faults.append(f"no \"kind\" first: {line!r}")
            continue
        fields = [name for name in record if name != "kind"]
        allowed = FIELDS.get(record["kind"])
        if allowed is None or any(name not in allowed for name in fields) or \
                fields != sorted(fields, key=allowed.index):
            faults.append(f"fields out of place for its kind: {line!r}")
        if any(value is None for value in record.values()):
            faults.append(f"a null: {line!r}")
        parsed.append(record)
    return parsed


def run_json(wrapper, folder, args, stdin=b"", env=None, plain=True):
    """ARGS with --json (and, with PLAIN, without it); gives (records, the
    --json run, the plain run or None, faults of the form)."""
    environment = dict(os.environ, **(env or {}))
    done = harness.run(wrapper, folder, [*args, "--json"], stdin, env=environment)
    faults = []
    got = records(done.stdout, faults)
    if done.stderr:
        faults.append(f"stderr {done.stderr[-300:]!r}, wanted nothing")
    if not got or got[-1] != {"kind": "end", "status": done.returncode}:
        faults.append(f"the last record {got[-1:]!r} is not the end with status {done.returncode}")
    if [r for r in got if r["kind"] == "end"] != got[-1:]:
        faults.append("an end record before the last")
    text_run = harness.run(wrapper, folder, args, stdin, env=environment) if plain else None
    if text_run is not None:
        if text_run.returncode != done.returncode:
            faults.append(f"status {done.returncode}, without --json {text_run.returncode}")
        joined = "".join(r["text"] for r in got if r["kind"] == "text")
        if args[0] == "expand" and joined != text_run.stdout.decode("utf-8"):
            faults.append(f"the text records join to {joined!r}\n"
                          f"    the plain output is {text_run.stdout.decode('utf-8')!r}")
        said = text_run.stderr.decode("utf-8").splitlines()
        # (plugins shows in its rows what its warnings say.)
        for r in got if args[0] != "plugins" else []:
            if r["kind"] in ("unexpanded", "near-miss", "note", "warning", "error"):
                # A plug-in's crash names the macro's place within its sentence.
                place = f"{r['file']}:{r['line']}:{r['column']}: " if "line" in r else ""
                sentences = [place + r["message"], r["message"]]
                if not any(s in said or "vxqhost: " + s in said for s in sentences):
                    faults.append(f"{r!r}\n    says what the plain run does not: {said!r}")
    return got, done, text_run, faults


def of_kind(got, *kinds):
    return [r for r in got if r["kind"] in kinds]


def refusals_of_aevum(wrapper, folder, language):
    """vxqaevum.vxq refuses a date that does not exist and a misspelt
    command, after a surrogate pair (one column) and on a second line; an
    identifier no plug-in has is a near miss, and a two-digit year a note:
    in LANGUAGE, each record the plain run's sentence."""
    template = ("\U0001F600 %extrn(aevum, 31.02.2000#days)\n"
                "Я %extrn(aevum, 19.08.1983#dayleft) %extrn(nosuch, 1) %EXTRN(aevum, x)\n"
                "%extrn(aevum, 19.08.25#days)\n")
    got, _, _, faults = run_json(wrapper, folder, ["expand", *AT, template],
                                 env={"VXQ_LANG": language})
    wanted = [("unexpanded", 1, 3, "%extrn(aevum, 31.02.2000#days)", "vxqaevum.vxq"),
              ("unexpanded", 2, 3, "%extrn(aevum, 19.08.1983#dayleft)", "vxqaevum.vxq"),
              ("near-miss", 2, 37, "%extrn(nosuch, 1)", None),
              ("near-miss", 2, 55, "%EXTRN(aevum, x)", None),
              ("note", 3, 1, "%extrn(aevum, 19.08.25#days)", "vxqaevum.vxq")]
    findings = [(r["kind"], r["line"], r["column"], r["macro"], r.get("plugin"))
                for r in of_kind(got, "unexpanded", "near-miss", "note")]
    if findings != wanted:
        faults.append(f"findings {findings!r}\n    wanted {wanted!r}")
    words = {"en": ["31.02.2000 does not exist", "daysleft", "no plug-in has", "lower case", "note:"],
             "ru": ["31.02.2000", "daysleft", "нет модуля", "строчными", "примечание"]}[language]
    for record, word in zip(of_kind(got, "unexpanded", "near-miss", "note"), words):
        if word not in record["message"] or "vxqhost" in record["message"]:
            faults.append(f"{record['message']!r} does not say {word!r}")
    if [r["text"] for r in of_kind(got, "text")] != [
            "\U0001F600 %extrn(aevum, 31.02.2000#days)\n",
            "Я %extrn(aevum, 19.08.1983#dayleft) %extrn(nosuch, 1) %EXTRN(aevum, x)\n",
            "0 дней\n"]:
        faults.append(f"text records {of_kind(got, 'text')!r}")
    return faults


def stream_with_line_ends_and_a_fault(wrapper, folder):
    """A template on standard input with \\r\\n and a lone \\r, a macro left
    as written, then a byte that is no UTF-8: the lines before it as text
    records, each with its line end, the fault an error at its place, and
    no text after it."""
    template = ("один %extrn(aevum, 19.08.1983#days)\r\nдва\rтри %extrn(aevum, x#days)\n"
                "четыре \xff\n").encode("utf-8").replace(b"\xc3\xbf", b"\xff")
    got, _, _, faults = run_json(wrapper, folder, ["expand", *AT, "-"], stdin=template)
    texts = [r["text"] for r in of_kind(got, "text")]
    if texts != ["один 8749 дней\r\n", "два\r", "три %extrn(aevum, x#days)\n"]:
        faults.append(f"text records {texts!r}")
    errors = of_kind(got, "error")
    if [(e.get("file"), e.get("line"), e.get("column")) for e in errors] != [("<stdin>", 4, 8)]:
        faults.append(f"errors {errors!r}, wanted one at <stdin>:4:8")
    if got[-2:-1] != errors[-1:]:
        faults.append("the error is not the record before the end")
    return faults


def plugins_of_a_folder(wrapper, folder):
    """plugins --json: a record per file, loaded or not, in the order of
    their names, a warning for the identifier two share, then the end."""
    got, _, _, faults = run_json(wrapper, folder, ["plugins", "--plugins", "mixed"])
    shown = [(r["kind"], r.get("file"), r.get("id"), "message" in r) for r in got]
    wanted = [("plugin", "echo-a.vxq", "Echo", False), ("plugin", "echo-b.vxq", "Echo", False),
              ("plugin", "junk.vxq", None, True), ("plugin", "lacking.vxq", None, True),
              ("warning", None, None, True), ("end", None, None, False)]
    if shown != wanted:
        faults.append(f"records {shown!r}\n    wanted {wanted!r}")
    real, _, _, more = run_json(wrapper, folder, ["plugins", "--plugins", "../.."])
    faults += more
    aevum = [r for r in real if r.get("file") == "vxqaevum.vxq"]
    if len(aevum) != 1 or aevum[0].get("id") != "aevum" or aevum[0].get("name") != "Lifespan" or \
            aevum[0].get("version") != os.environ.get("VXQ_VERSION"):
        faults.append(f"vxqaevum.vxq as {aevum!r}, wanted aevum, Lifespan, "
                      f"{os.environ.get('VXQ_VERSION')}")
    return faults


def menu_of_aevum(wrapper, folder):
    """menu --json: the menu record with the template and its expansion,
    then the end, status 0."""
    got, _, _, faults = run_json(wrapper, folder, ["menu", *AT, AEVUM])
    wanted = [{"kind": "menu", "plugin": "vxqaevum.vxq", "caption": "Lifespan",
               "template": MENU_TEMPLATE, "expansion": MENU_EXPANDED},
              {"kind": "end", "status": 0}]
    if got != wanted:
        faults.append(f"records {got!r}\n    wanted {wanted!r}")
    return faults


def a_usage_error_stays_text(wrapper, folder):
    """An unknown option with --json is still a message on standard error,
    status 2, and standard output stays empty."""
    done = harness.run(wrapper, folder, ["expand", "--json", "--nope", "x"])
    if done.returncode != 2 or done.stdout or b"--nope" not in done.stderr:
        return [f"status {done.returncode}, stdout {done.stdout!r}, stderr {done.stderr!r}"]
    return []


def waited_for_then(wrapper, folder, command, error, status, interrupt=False, limit=2):
    """hostile.vxq's COMMAND on line 2, after a line of text: a "waiting"
    record comes at once after a second, while the call still runs; then
    an "error" that says ERROR (a hang past the LIMIT, a crash after the
    second, or, with INTERRUPT, Ctrl+C to the run's process group once the
    waiting record came) and the end with STATUS."""
    args = [wrapper, "expand", "--json", "--timeout", str(limit), "--plugins", "hostile",
            "before\n\U0001F600%extrn(hostile, " + command + ")\n"]
    process = subprocess.Popen(args, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, start_new_session=True)
    faults = []
    try:
        first = process.stdout.readline()
        running = process.poll() is None
        if interrupt:
            os.killpg(process.pid, signal.SIGINT)
        rest, err = process.communicate(timeout=60)
    finally:
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
    got = records(first + rest, faults)
    waiting = {"kind": "waiting", "plugin": "hostile.vxq", "file": "<arg>", "line": 2,
               "column": 2, "macro": "%extrn(hostile, " + command + ")", "limit": limit}
    if not got or got[0] != waiting or not running:
        faults.append(f"the first record {got[:1]!r} (the run still going: {running}), "
                      f"wanted {waiting!r} while it runs")
    kinds = [r["kind"] for r in got]
    if kinds != ["waiting", "error", "end"]:
        faults.append(f"records {got!r}\n    wanted waiting, error, end")
    elif error not in got[1]["message"] or got[2]["status"] != status or \
            process.returncode != status:
        faults.append(f"{got[1:]!r}, status {process.returncode}: wanted {error!r}, {status}")
    if err:
        faults.append(f"stderr {err!r}, wanted nothing")
    return faults


def ends_in_an_error_at_its_macro(wrapper, folder):
    """A plug-in that crashes, or ends the process, in the call for the
    macro on line 2: the error at the macro's place, then the end, status
    2, as the plain run says it."""
    faults = []
    for command, said in (("crash", "hostile.vxq crashed in VXQ_Process"),
                          ("exit-process", "hostile.vxq ended the process in VXQ_Process")):
        got, _, _, more = run_json(wrapper, folder, ["expand", "--plugins", "hostile",
                                                     f"a\n%extrn(hostile, {command})"])
        faults += more
        kinds = [(r["kind"], r.get("line"), r.get("column")) for r in got]
        if kinds != [("error", 2, 1), ("end", None, None)] or got[-1]["status"] != 2 or \
                not got[0]["message"].startswith(said):
            faults.append(f"{command}: records {got!r}")
    return faults


GROUPS = {
    "expand": [
        Check("refusals of vxqaevum.vxq in English", refusals_of_aevum, "en"),
        Check("refusals of vxqaevum.vxq in Russian", refusals_of_aevum, "ru"),
        Check.of(stream_with_line_ends_and_a_fault),
        Check.of(a_usage_error_stays_text),
    ],
    "lists": [
        Check.of(plugins_of_a_folder),
        Check.of(menu_of_aevum),
    ],
    "hostile": [
        Check("a hang: waiting, then the error past the limit", waited_for_then, "sleep",
              "it did not return within 2 s", 2),
        Check("a crash after a second: waiting, then the crash", waited_for_then, "late-crash",
              "hostile.vxq crashed in VXQ_Process for the macro at <arg>:2:2 (exception 0xC0000005)",
              2, False, 10),
        Check("Ctrl+C while waiting", waited_for_then, "sleep", "interrupted", 130, True),
        Check.of(ends_in_an_error_at_its_macro),
    ],
}

if __name__ == "__main__":
    sys.exit(harness.main(GROUPS, __doc__))
