#!/usr/bin/env python3
"""The template host as a user runs it: ./vxq, vxqhost.exe under Wine.

Usage: cli_tests.py GROUP WRAPPER FOLDER

GROUP is one of the tables below (expand, refuse, usage, describe, check), WRAPPER
the repo's ./vxq, FOLDER the build folder of these tests, which holds the
fixture plug-ins faulty/faulty.vxq, lacking/lacking.vxq and loud/loud.vxq
(see CMakeLists.txt), and what the build makes beside them, which the
tests only read (shared_fixtures.py): junk/junk.vxq (a text file named like
a plug-in), mixed/ (copies of faulty.vxq under two names, lacking.vxq and
junk.vxq), with-nul.txt and template.txt. The cases run there, so that paths
in the output are short and the same on every machine. The real plug-in is
../../vxqaevum.vxq from there, which is also the host's default plug-in
folder.

Each case is a row of the harness (tests/harness.py): the arguments and
standard input, and what must come back; a case that needs more is a check,
a function that gives its faults.
"""

import os
import pathlib
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
import harness  # noqa: E402
from harness import Check, case  # noqa: E402

LIVED = "Я прожил"
DNEY = "дней"
DNYA = "дня"
UNTIL_BIRTHDAY = "До дня рождения"
# The menu's template, and what it gives at noon on 2 August 2007 (the day
# in progress does not count).
MENU_TEMPLATE = ("Я прожил %extrn(aevum, 19.08.1983#days), до моего дня рождения осталось "
                 "%extrn(aevum, 19.08.1983#daysleft).")
MENU_ON_2007_08_02 = MENU_TEMPLATE.replace("%extrn(aevum, 19.08.1983#days)", "8749 " + DNEY) \
    .replace("%extrn(aevum, 19.08.1983#daysleft)", "16 " + DNEY)
AUTHOR = "Тамбрин"
DESCRIPTION = ("Возвращает текст вида \"Я прожил 8749 дней, до моего следующего дня рождения "
               "осталось 42 дня.\"")
AEVUM = "../../vxqaevum.vxq"
# What check prints after its first line for a plug-in that keeps every rule.
ALL_RULES_KEPT = ("  ok    loads    LoadLibrary loads the module\n"
                  "  ok    exports  the five operations are exported by name\n"
                  "  ok    id       a macro can name the identifier\n"
                  "  ok    size     a call with a record of the wrong Size returns -1 and leaves the record as it was\n"
                  "  ok    mask     VXQ_GetVendorInfo fills exactly the texts Mask asks for\n"
                  "  ok    texts    every text is NUL-terminated UTF-16 outside the process heap\n"
                  "  ok    free     the free operations return 0\n"
                  "  ok    null     no operation crashes on a null pointer\n"
                  "All 8 rules passed.\n")
# The version the build read from res/version.h (CMakeLists.txt hands it on).
VERSION = os.environ.get("VXQ_VERSION") or sys.exit("cli_tests.py: VXQ_VERSION is not set (ctest sets it)")
HINT = " (./vxq help lists the commands)"
AT = ["--at", "2007-08-02 12:00"]


# How macros are cut out of a template, shown by the echo plug-in, which
# answers "[PARAMS]" with its parameters as the host passed them (and -1 to
# exactly "fail"). Each line is a case: nesting parentheses, identifiers in
# any case and with spaces, macros within parameters (passed as written,
# answers never expanded again), a ")" missing on its line, a missing comma,
# a failing answer, columns counted in characters after a byte-order mark,
# and an identifier that is a file's name but no plug-in's.
ECHO_TEMPLATE = (
    "\ufeff%extrn(echo, a (b) c)|%extrn(ECHO,x)|%extrn( Echo ,  y )\n"
    "%extrn(echo, %extrn(echo, z))\n"
    "%extrn(echo, (open) %extrn(echo, k)\n"
    "%extrn(echo, a\n"
    "b) %extrn(echo) %extrn(echo,fail)\n"
    "Я\U0001F600 %extrn(lacking, 1)\n")  # "Я" and an emoji, 1 + 1 characters
ECHO_EXPANDED = (
    "[ a (b) c]|[x]|[  y ]\n"
    "[ %extrn(echo, z)]\n"
    "%extrn(echo, (open) [ k]\n"
    "%extrn(echo, a\n"
    "b) %extrn(echo) %extrn(echo,fail)\n"
    "Я\U0001F600 %extrn(lacking, 1)\n")
ECHO_LEFT = [
    "<stdin>:3:1: %extrn(echo, (open) %extrn(echo, k) was not expanded: "
    "the closing \")\" is missing on this line",
    "<stdin>:4:1: %extrn(echo, a was not expanded: the closing \")\" is missing on this line",
    "<stdin>:5:4: %extrn(echo) was not expanded: there is no comma after the identifier, "
    "as in %extrn(aevum, 19.08.1983#days)",
    # Another plug-in's refusal: no word of dates.
    "<stdin>:5:17: %extrn(echo,fail) was not expanded: faulty.vxq has no answer to it",
    "<stdin>:6:4: %extrn(lacking, 1) was not expanded: no plug-in has the identifier \"lacking\"",
]

# Several macros on a line and over lines, their line ends (CRLF, LF) kept.
SEVERAL = ("a %extrn(aevum, 19.08.1983#days) b %extrn(AEVUM,19.08.2007#left)\r\n"
           "c %extrn(aevum, 19.08.2007#leftex)\n")
SEVERAL_EXPANDED = f"a 8749 {DNEY} b 16\r\nc 16 {DNEY}\n"

def check_reads_while_probes_run(wrapper, folder):
    """loud.vxq writes 80 KiB to standard output as it loads, more than a pipe
    holds: the checker must read its probes' output while they run, so that
    the plug-in's chatter never blocks a probe. It keeps every rule, and the
    answer comes at once; 30 s is far above a normal run, and the checker's
    limit on a call is set to 60 s, so a probe stuck on a full pipe fails the
    case instead of passing late."""
    wanted = "Checking loud/loud.vxq\n" + ALL_RULES_KEPT
    try:
        done = subprocess.run([wrapper, "check", "--timeout", "60", "loud/loud.vxq"],
                              stdin=subprocess.DEVNULL, capture_output=True, cwd=folder, timeout=30)
    except subprocess.TimeoutExpired:
        return ["no answer within 30 s: a probe is stuck on its full output pipe"]
    out = done.stdout.decode("utf-8", "replace")
    faults = []
    if done.returncode != 0:
        faults.append(f"status {done.returncode}, wanted 0")
    if out != wanted:
        faults.append(f"stdout {out!r}\n    wanted {wanted!r}")
    return faults


GROUPS = {
    "expand": [
        case("days, the sample sentence",
             ["expand", *AT, f"{LIVED} %extrn(aevum, 19.08.1983#days)."], 0,
             f"{LIVED} 8749 {DNEY}.\n"),
        case("daysleft, the sample sentence at midnight",
             ["expand", "--at", "2007-07-08 00:00", f"{UNTIL_BIRTHDAY} %extrn(aevum, 19.08.1983#daysleft)."],
             0, f"{UNTIL_BIRTHDAY} 42 {DNYA}.\n"),
        case("several macros from standard input, no TEXT", ["expand", *AT], 0, SEVERAL_EXPANDED,
             stdin=SEVERAL.encode()),
        case("several macros from standard input, TEXT -", ["expand", *AT, "-"], 0,
             SEVERAL_EXPANDED, stdin=SEVERAL.encode()),
        case("a macro without an answer stays, with its place",
             ["expand", *AT],
             1, f"ok 8749 {DNEY}\n  %extrn(aevum, 31.02.2000#days) end\n",
             stderr=["<stdin>:2:3: %extrn(aevum, 31.02.2000#days) was not expanded: "
                     "31.02.2000 does not exist (February 2000 has 29 days)"],
             stdin=b"ok %extrn(aevum, 19.08.1983#days)\n  %extrn(aevum, 31.02.2000#days) end\n"),
        case("an unknown identifier", ["expand", *AT, "x %extrn(nosuch, 1) y"], 1,
             "x %extrn(nosuch, 1) y\n",
             stderr=["<arg>:1:3: %extrn(nosuch, 1) was not expanded: "
                     "no plug-in has the identifier \"nosuch\""]),
        # Month first, under the ANSI code page 1252: the day word is still
        # Russian, since the plug-in's texts do not depend on the code page.
        case("en-US", ["expand", "--locale=en-US", *AT,
                       "%extrn(aevum, 8/19/2007#leftex) %extrn(aevum, 19.08.2007#left)"],
             1, "16 дней %extrn(aevum, 19.08.2007#left)\n",
             stderr=["<arg>:1:33: %extrn(aevum, 19.08.2007#left) was not expanded: "
                     "\"19.08.2007\" is not a date in the short date form of en-US, M/d/yyyy "
                     "with \"/\"; today is 8/2/2007"]),
        case("--at does not reach a plug-in that does not call GetLocalTime",
             ["expand", "--plugins=faulty", "--at=2007-08-02", "%extrn(echo, x)"], 0, "[ x]\n",
             stderr=["vxqhost: faulty.vxq does not call GetLocalTime of kernel32; "
                     "--at does not reach its clock"]),
        case("how macros are cut out", ["expand", "--plugins", "faulty"], 1, ECHO_EXPANDED,
             stderr=ECHO_LEFT, stdin=ECHO_TEMPLATE.encode()),
        case("arguments reach the host unchanged",
             ["expand", "--plugins", "faulty", "--", "--%extrn(echo,\"q\" \\\"b\\\\ \t)"], 0,
             "--[\"q\" \\\"b\\\\ \t]\n"),
    ],
    "refuse": [
        case("no command", [], 2, "",
             stderr=["vxqhost: no command given" + HINT]),
        case("an unknown option", ["expand", "--when", "x"], 2, "",
             stderr=["vxqhost: unknown option --when" + HINT]),
        case("an option of another command", ["info", "--at", "2007-08-02", AEVUM], 2, "",
             stderr=["vxqhost: info does not accept the option --at" + HINT]),
        *[case(f"no such moment: {moment!r}", ["expand", "--at", moment, "x"], 2, "",
               stderr=[f"vxqhost: --at \"{moment}\" is not a valid moment: write yyyy-MM-dd[ HH:mm[:ss[.fff]]], "
                       "a day that exists, in the years 1601 to 9999"])
          for moment in ["2007-02-29 12:00", "2007-02-30 10:00", "2007-08-0212:00", "2007-8-2 1:5",
                         "2007-08-02 12:-0", " 2007-08-02 12:00", "1600-12-31 23:59"]],
        # Locales that exist as names but that no thread can take: the
        # plug-ins would silently read dates under another one.
        *[case(f"a locale no thread can take: {name}", ["expand", "--locale", name, "x"], 2, "",
               stderr=[f"vxqhost: the locale \"{name}\" cannot be set as a thread locale "
                       "on this system"])
          for name in ["ko-KP", "en-DE", "sr-Latn-XK"]],
        case("an empty --locale=", ["expand", "--locale=", "x"], 2, "",
             stderr=["vxqhost: --locale needs a locale name such as ru-RU or en-US" + HINT]),
        case("an empty --plugins=", ["expand", "--plugins=", "x"], 2, "",
             stderr=["vxqhost: --plugins needs a folder" + HINT]),
        case("a NUL in a template", ["expand"], 2, "",
             stderr=["vxqhost: <stdin>:1:30: the template contains a NUL character (byte 29)",
                     "vxqhost: the output is empty: the run stopped before line 1 of <stdin>"],
             stdin=b"%extrn(aevum, 19.08.1983#days\0junk)\n"),
        *[case(f"a plug-in that crashes in {call}: nothing half-expanded, the call and the "
               "macro named", ["expand", "--plugins", "faulty"], 2, "",
               stderr=[f"vxqhost: faulty.vxq crashed in {call} for the macro at <stdin>:2:3 "
                       "(exception 0xC0000005)"],
               stdin=b"ok %extrn(echo, x)\n  %extrn(echo," + params + b") %extrn(echo, y)\n")
          for call, params in [("VXQ_Process", b"crash"),
                               ("VXQ_FreeProcess_OutData", b"crash in free")]],
        case("a text file passed as a plug-in", ["info", "junk/junk.vxq"], 2, "",
             stderr=["vxqhost: junk/junk.vxq is not a Windows DLL (no MZ header)"]),
        case("a program passed as a plug-in", ["info", "../../vxqhost.exe"], 2, "",
             stderr=["vxqhost: ../../vxqhost.exe is a Windows program, not a DLL"]),
        case("a folder passed as a plug-in", ["menu", "faulty"], 2, "",
             stderr=["vxqhost: faulty is a folder, not a plug-in"]),
        case("a DLL without the five exports", ["menu", "lacking/lacking.vxq"], 2, "",
             stderr=["vxqhost: lacking/lacking.vxq is not a plug-in: it does not export "
                     "VXQ_GetMenuInfo (see ./vxq check)"]),
        case("a template file that is missing", ["expand", "-f", "nowhere.txt"], 2, "",
             stderr=["vxqhost: nowhere.txt: cannot be opened (error 2: File not found.)"]),
        case("a template file with a NUL, named as given", ["expand", "--file", "with-nul.txt"], 2,
             "line\n",
             stderr=["vxqhost: with-nul.txt:2:5: the template contains a NUL character (byte 9)",
                     "vxqhost: the output ends after line 1 of with-nul.txt"]),
        case("no such locale", ["expand", "--locale", "xx-YY", "x"], 2, "",
             stderr=["vxqhost: unknown locale \"xx-YY\" (a name such as ru-RU or en-US)"]),
        case("a template that is not UTF-8", ["expand"], 2, "",
             stderr=["vxqhost: <stdin>:1:4: invalid UTF-8 (byte 3); a text in the ANSI code page "
                     "(1251) is read with --encoding ansi",
                     "vxqhost: the output is empty: the run stopped before line 1 of <stdin>"],
             stdin=b"ok \xe4\xed\xe5\xe9"),
        case("no plug-in folder", ["expand", "--plugins", "nowhere", "x"], 2, "",
             stderr=["vxqhost: no folder nowhere"]),
        # A folder's files that are no plug-ins are set aside, with a
        # warning each; the others answer. Of two plug-ins with one
        # identifier the first by name answers.
        case("a folder with files that are no plug-ins and a shared identifier",
             ["expand", "--plugins", "mixed", "%extrn(echo, x) %extrn(nosuch, 1)"], 1,
             "[ x] %extrn(nosuch, 1)\n",
             stderr=["vxqhost: mixed/junk.vxq is not a Windows DLL (no MZ header); "
                     "the other plug-ins carry on",
                     "vxqhost: mixed/lacking.vxq is not a plug-in: it does not export "
                     "VXQ_GetMenuInfo (see ./vxq check); the other plug-ins carry on",
                     "vxqhost: mixed/echo-a.vxq and mixed/echo-b.vxq both have the "
                     "identifier \"Echo\"; echo-a.vxq answers",
                     "<arg>:1:17: %extrn(nosuch, 1) was not expanded: "
                     "no plug-in has the identifier \"nosuch\""]),
    ],
    "usage": [
        *[case(f"{' '.join(args)} prints the usage", args, 0,
               lines=["Usage:", "  ./vxq expand [--plugins DIR] [--locale NAME] [--at MOMENT]",
                      "               [--timeout SECONDS] [--encoding NAME] [--json]",
                      "               [TEXT | -f FILE | -]",
                      "  130  interrupted by Ctrl+C"])
          for args in (["--help"], ["-h"], ["help"], ["expand", "--help"], ["check", "-h"],
                       ["plugins", "--help"])],
        case("--version", ["--version"], 0, f"vxqhost {VERSION}\n"),
        case("expand -f FILE", ["expand", *AT, "-f", "template.txt"], 0,
             f"{LIVED} 8749 {DNEY}.\n"),
        case("expand --file=FILE", ["expand", *AT, "--file=template.txt"], 0,
             f"{LIVED} 8749 {DNEY}.\n"),
        case("plugins lists what loads and why the rest does not", ["plugins", "--plugins", "mixed"],
             0, "Plug-ins in mixed\n"
             "  echo-a.vxq  Echo  Faulty echo  (no version record)\n"
             "  echo-b.vxq  Echo  Faulty echo  (no version record)  "
             "(not used: echo-a.vxq has its identifier)\n"
             "  junk.vxq  is not a Windows DLL (no MZ header)\n"
             "  lacking.vxq  is not a plug-in: it does not export VXQ_GetMenuInfo "
             "(see ./vxq check)\n"),
        case("plugins of the host's own folder", ["plugins"], 0,
             lines=[f"  vxqaevum.vxq  aevum  Lifespan  {VERSION}"]),
    ],
    "describe": [
        case("info: the texts, the version record, the export table", ["info", AEVUM], 0, lines=[
            f"Plug-in            {AEVUM}",
            "Identifier         aevum",
            "Name               Lifespan",
            f"Author             {AUTHOR}",
            f"Description        {DESCRIPTION}",
            "Menu caption       Lifespan",
            f"Menu template      {MENU_TEMPLATE}",
            "Version record",
            f"  File version     {VERSION}",
            f"  Product version  {VERSION}",
            "  File OS          0x00000004 (Win32)",
            "  File type        0x00000002 (DLL)",
            "  Strings 041904E3",
            f"    FileVersion         {VERSION}",
            "    InternalName        vxqaevum",
            "    LegalTrademarks",
            "    OriginalFilename    vxqaevum.vxq",
            "    ProductName         VXQ Aevum",
            "    ProductVersion      1.0.0.0",
            "  Translation      language 0x0419, code page 1251",
            "Export table       vxqaevum.vxq, ordinals from 1",
            "  @1    VXQ_FreeProcess_OutData",
            "  @2    VXQ_Process",
            "  @3    VXQ_GetMenuInfo",
            "  @4    VXQ_FreeVendorInfo",
            "  @5    VXQ_GetVendorInfo",
        ]),
        case("info shows a text without its NUL as such", ["info", "faulty/faulty.vxq"], 0, lines=[
            "Identifier         Echo",
            "Menu caption       Echo",
            "Menu template      (no NUL before unreadable memory after 20 units)",
            "Version record     (none)",
        ]),
        case("menu: the template and what it expands to", ["menu", *AT, AEVUM], 0,
             "Caption            Lifespan\n"
             f"Template           {MENU_TEMPLATE}\n"
             f"Expands to         {MENU_ON_2007_08_02}\n"),
        case("menu of a template without its NUL", ["menu", "faulty/faulty.vxq"], 1,
             "Caption            Echo\n"
             "Template           (no NUL before unreadable memory after 20 units)\n"),
    ],
    "check": [
        case("our plug-in keeps every rule", ["check", AEVUM], 0,
             f"Checking {AEVUM}\n" + ALL_RULES_KEPT),
        case("the faulty plug-in fails the rules it breaks", ["check", "faulty/faulty.vxq"], 1,
             "Checking faulty/faulty.vxq\n"
             "  ok    loads    LoadLibrary loads the module\n"
             "  ok    exports  the five operations are exported by name\n"
             "  ok    id       a macro can name the identifier\n"
             "  FAIL  size     a call with a record of the wrong Size returns -1 and leaves the record as it was\n"
             "          - VXQ_GetVendorInfo with Size 23 returned 0 and wrote into the record\n"
             "  ok    mask     VXQ_GetVendorInfo fills exactly the texts Mask asks for\n"
             "  FAIL  texts    every text is NUL-terminated UTF-16 outside the process heap\n"
             "          - VXQ_GetVendorInfo Id: lies in the process heap\n"
             "          - VXQ_GetVendorInfo Name: lies in the process heap\n"
             "          - VXQ_GetVendorInfo Author: lies in the process heap\n"
             "          - VXQ_GetVendorInfo Description: lies in the process heap\n"
             "          - VXQ_GetMenuInfo Text: no NUL before unreadable memory after 20 units\n"
             "  ok    free     the free operations return 0\n"
             "  FAIL  null     no operation crashes on a null pointer\n"
             "          - VXQ_GetMenuInfo(null) crashed (exception 0xC0000005)\n"
             "3 of 8 rules failed.\n"),
        case("a missing export", ["check", "lacking/lacking.vxq"], 1, lines=[
            "  FAIL  exports  the five operations are exported by name",
            "          - VXQ_GetMenuInfo is not exported by name",
            "  ok    null     no operation crashes on a null pointer",
        ]),
        case("a file that is no module is refused as info refuses it", ["check", "junk/junk.vxq"],
             2, "", stderr=["vxqhost: junk/junk.vxq is not a Windows DLL (no MZ header)"]),
        Check.of(check_reads_while_probes_run),
    ],
}


if __name__ == "__main__":
    sys.exit(harness.main(GROUPS, __doc__))
