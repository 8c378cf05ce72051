#!/usr/bin/env python3
"""The template host against plug-ins that try to get the better of it.

Usage: rogue_tests.py GROUP WRAPPER FOLDER

GROUP is one of the tables below (check, names, clock, aevum), WRAPPER the repo's
./vxq, FOLDER the build folder of the host's tests, which holds the rogue
fixtures (rogue_plugin.cpp, one folder each) and aevum-relocale/, which the
build makes (shared_fixtures.py). The cases are rows of the harness
(tests/harness.py).
"""

import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
import harness  # noqa: E402
from harness import case  # noqa: E402

YA = "Я"
ROWS = [
    "  ok    loads    LoadLibrary loads the module",
    "  ok    exports  the five operations are exported by name",
]
# Its parameters cut after 160 bytes at a whole "Я", not in the middle of one.
LONG_CALL = f'VXQ_Process(" {YA * 79}...")'

GROUPS = {
    "check": [
        # Every call prints the old verdict lines and ends the process with
        # status 0: each row that calls the plug-in fails, naming the call.
        case("a plug-in that forges verdicts and ends the process", ["check", "forge/forge.vxq"], 1,
             "Checking forge/forge.vxq\n" + "\n".join(ROWS) + "\n"
             "  FAIL  id       a macro can name the identifier\n"
             "          - VXQ_GetVendorInfo with Mask 1 ended the process (status 0x00000000)\n"
             "  FAIL  size     a call with a record of the wrong Size returns -1 and leaves the record as it was\n"
             "          - VXQ_GetVendorInfo with Mask 1 ended the process (status 0x00000000)\n"
             "  FAIL  mask     VXQ_GetVendorInfo fills exactly the texts Mask asks for\n"
             "          - VXQ_GetVendorInfo with Mask 0 ended the process (status 0x00000000)\n"
             "  FAIL  texts    every text is NUL-terminated UTF-16 outside the process heap\n"
             "          - VXQ_GetVendorInfo with Mask 0 ended the process (status 0x00000000)\n"
             "  FAIL  free     the free operations return 0\n"
             "          - VXQ_GetVendorInfo with Mask 0 ended the process (status 0x00000000)\n"
             "  FAIL  null     no operation crashes on a null pointer\n"
             "          - VXQ_GetVendorInfo(null) ended the process (status 0x00000000)\n"
             "6 of 8 rules failed.\n"),
        # It writes the probe's closing record with the key it found in memory
        # and ends the process as it loads: what the probe's debugger saw
        # (the loading begun, never returned) counts, not the record.
        case("a plug-in that writes the probe's end from DllMain",
             ["check", "forgeprobe/forgeprobe.vxq"], 2,
             "Checking forgeprobe/forgeprobe.vxq\n"
             "  FAIL  loads    LoadLibrary loads the module\n"
             "          - loading the module ended the process (status 0x00000000)\n"
             + "".join(f"  --    {rule:9}not tried: the module does not load\n" for rule in [
                 "exports", "id", "size", "mask", "texts", "free", "null"])
             + "The module does not load; no other rule was tried.\n"),
        case("a program is refused as info refuses it", ["check", "../../vxqhost.exe"], 2, "",
             stderr=["vxqhost: ../../vxqhost.exe is a Windows program, not a DLL"]),
        # A DLL without the operations: the rules that call them have
        # nothing to try, and say so instead of "ok".
        case("a DLL that exports none of the operations", ["check", "bare/bare.vxq"], 1,
             "Checking bare/bare.vxq\n"
             "  ok    loads    LoadLibrary loads the module\n"
             "  FAIL  exports  the five operations are exported by name\n"
             + "".join(f"          - {name} is not exported by name\n" for name in [
                 "VXQ_FreeProcess_OutData", "VXQ_Process", "VXQ_GetMenuInfo",
                 "VXQ_FreeVendorInfo", "VXQ_GetVendorInfo"])
             + "".join(f"  --    {rule:9}not tried: the module exports none of the operations "
                       "it calls\n" for rule in ["id", "size", "mask", "texts", "free", "null"])
             + "1 of 8 rules failed.\n"),
        # Its probes are debugged: a crash is seen whatever the plug-in did
        # to the exception filter, and Wine says nothing of its own.
        case("a crash after the plug-in cleared the crash filter", ["check", "blind/blind.vxq"], 1,
             lines=["  FAIL  null     no operation crashes on a null pointer",
                    "          - VXQ_GetMenuInfo(null) crashed (exception 0xC0000005)",
                    "1 of 8 rules failed."]),
        case("a crash in a thread of the plug-in's own", ["check", "threaded/threaded.vxq"], 1,
             lines=["  FAIL  texts    every text is NUL-terminated UTF-16 outside the process heap",
                    '          - a thread of the plug-in crashed during VXQ_Process(" sample") '
                    "(exception 0xC0000005)"]),
        case("a call that never returns, with --timeout", ["check", "--timeout", "2", "hang/hang.vxq"],
             1, lines=[
                 "  FAIL  texts    every text is NUL-terminated UTF-16 outside the process heap",
                 '          - VXQ_Process(" sample") did not return within 2 s',
                 "  FAIL  free     the free operations return 0",
                 '          - VXQ_Process(" sample") did not return within 2 s',
                 "  FAIL  null     no operation crashes on a null pointer",
                 "          - VXQ_Process with null parameters did not return within 2 s",
                 "3 of 8 rules failed."]),
        case("a crash quoting a long Cyrillic parameter", ["check", "long/long.vxq"], 1, lines=[
            "  FAIL  texts    every text is NUL-terminated UTF-16 outside the process heap",
            f"          - {LONG_CALL} crashed (exception 0xC0000005)",
            "  FAIL  free     the free operations return 0",
            f"          - {LONG_CALL} crashed (exception 0xC0000005)"]),
    ],
    "names": [
        *[case(f"check: an identifier no macro can name, {name}", ["check", f"{name}/{name}.vxq"], 1,
               lines=[*ROWS, "  FAIL  id       a macro can name the identifier",
                      f"          - the identifier \"{ident}\" can never be named by a macro: {why}",
                      "  ok    size     a call with a record of the wrong Size returns -1 and leaves the record as it was",
                      "1 of 8 rules failed."])
          for name, ident, why in [
              ("spaced", " rogue", "it begins or ends with a space or a tab"),
              ("comma", "ro,gue", "it holds a comma"),
              ("paren", "rogue()", "it holds a parenthesis")]],
        case("plugins: an identifier no macro can name", ["plugins", "--plugins", "spaced"], 0,
             "Plug-ins in spaced\n"
             "  spaced.vxq   rogue  Rogue echo  (no version record)  (never called: the identifier "
             "\" rogue\" can never be named by a macro: it begins or ends with a space or a tab)\n"),
        case("expand warns of an identifier no macro can name",
             ["expand", "--plugins", "comma", "%extrn(ro, gue)"], 1, "%extrn(ro, gue)\n",
             stderr=["vxqhost: comma/comma.vxq: the identifier \"ro,gue\" can never be named by a "
                     "macro: it holds a comma; it is never called",
                     "<arg>:1:1: %extrn(ro, gue) was not expanded: no plug-in has the identifier "
                     "\"ro\""]),
        case("menu warns of an identifier no macro can name", ["menu", "spaced/spaced.vxq"], 1,
             "Caption            Rogue\nTemplate           %extrn(rogue, sample)\n"
             "Expands to         %extrn(rogue, sample)\n",
             stderr=["vxqhost: spaced/spaced.vxq: the identifier \" rogue\" can never be named by "
                     "a macro: it begins or ends with a space or a tab; it is never called",
                     "<menu>:1:1: %extrn(rogue, sample) was not expanded: no plug-in has the "
                     "identifier \"rogue\""]),
        # Export names are bytes: UTF-8 shown as text, the rest as \xNN.
        case("info shows export names that are no ASCII", ["info", "long/long.vxq"], 0, lines=[
            "  @5    VXQ_GetVendorInfo", "  @6    VXQ_Имя", "  @7    bad\\xFF\\xD0"]),
    ],
    "clock": [
        # early.vxq reads the clock in DllMain and answers with that year.
        case("--at reaches a clock read while the plug-in loads",
             ["expand", "--plugins", "early", "--at", "2007-08-02 12:00", "%extrn(rogue, x)"], 0,
             "[2007]\n"),
        case("menu too", ["menu", "--at", "1999-12-31", "early/early.vxq"], 0,
             "Caption            Rogue\nTemplate           %extrn(rogue, sample)\n"
             "Expands to         [1999]\n"),
    ],
    # vxqaevum.vxq's reasons go to vxqaevum.vxq alone, with the locale it
    # read as it loaded. aevum-relocale/ holds the real plug-in and, loaded after
    # it, one that sets the thread locale to en-US as it loads.
    "aevum": [
        case("the reasons use the locale vxqaevum.vxq loaded under",
             ["expand", "--plugins", "aevum-relocale", "--locale", "ru-RU", "--at", "2007-08-02 12:00",
              "%extrn(aevum, 31.02.1983#days)"], 1, "%extrn(aevum, 31.02.1983#days)\n",
             stderr=["vxqhost: zz-locale.vxq does not call GetLocalTime of kernel32; --at does "
                     "not reach its clock",
                     "<arg>:1:1: %extrn(aevum, 31.02.1983#days) was not expanded: 31.02.1983 "
                     "does not exist (February 1983 has 28 days)"]),
        case("an impostor with the identifier aevum gets the plain reason",
             ["expand", "--plugins", "impostor", "%extrn(aevum, 19.08.1983#dayz)"], 1,
             "%extrn(aevum, 19.08.1983#dayz)\n",
             stderr=["<arg>:1:1: %extrn(aevum, 19.08.1983#dayz) was not expanded: impostor.vxq "
                     "has no answer to it"]),
        case("the real one gets its own",
             ["expand", "--plugins", "aevum-relocale", "%extrn(aevum, 19.08.1983#dayz)"], 1,
             "%extrn(aevum, 19.08.1983#dayz)\n",
             stderr=["<arg>:1:1: %extrn(aevum, 19.08.1983#dayz) was not expanded: unknown command "
                     "\"dayz\"; did you mean \"days\"?"]),
    ],
}


if __name__ == "__main__":
    sys.exit(harness.main(GROUPS, __doc__))
