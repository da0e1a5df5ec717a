#!/usr/bin/env python3
"""One line per CTest run: how many tests ran, passed and were skipped, and why,
and the notes tests print ("note: ...") where they could check less than usual.

Usage: test_summary.py LABEL JUNIT_XML [LABEL JUNIT_XML ...]
"""
import re
import sys
import xml.etree.ElementTree as ElementTree


def skip_reason(output):
    # GoogleTest prints "file:line: Skipped" and the message on the next line.
    match = re.search(r": Skipped\n(.*)", output or "")
    return match.group(1).strip() if match and match.group(1).strip() else "no reason given"


def summarise(label, path):
    cases = ElementTree.parse(path).getroot().iter("testcase")
    passed, failed, skipped, notes = 0, 0, [], []
    for case in cases:
        for note in re.findall(r"^note: (.*)$", case.findtext("system-out") or "", re.MULTILINE):
            if (case.get("name"), note) not in notes:
                notes.append((case.get("name"), note))
        if case.find("skipped") is not None or case.get("status") in ("notrun", "disabled"):
            skipped.append((case.get("name"), skip_reason(case.findtext("system-out"))))
        elif case.find("failure") is not None or case.find("error") is not None:
            failed += 1
        else:
            passed += 1
    line = f"{label}: {passed + failed + len(skipped)} tests, {passed} passed"
    if failed:
        line += f", {failed} failed"
    line += f", {len(skipped)} skipped"
    print(line)
    for name, reason in skipped:
        print(f"  skipped {name.split('  #')[0]}: {reason}")
    for name, note in notes:
        print(f"  note from {name.split('  #')[0]}: {note}")


def main(args):
    for label, path in zip(args[0::2], args[1::2]):
        summarise(label, path)


if __name__ == "__main__":
    main(sys.argv[1:])
