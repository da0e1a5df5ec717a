#!/usr/bin/env python3
"""Runs a cold sweep and prints its wall-clock time and its process's
processor time, for builds whose cold_sweep prints only the first.

Usage: child_processor_time.py COMMAND [ARGUMENT...]

Prints the first word of the command's output (the sweep's wall-clock
milliseconds) and the user plus system time of the command's whole process
in milliseconds, from getrusage of the child: start-up and the making of
the stretch included, which a sweep's own processor time leaves out.
"""
import os
import subprocess
import sys


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    child = subprocess.Popen(sys.argv[1:], stdout=subprocess.PIPE)
    output = child.stdout.read().split()
    child.stdout.close()
    # wait4 reports this child's own usage, not that of earlier children.
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0 or not output:
        sys.exit(f"{sys.argv[1]} failed (status {child.returncode})")
    processor_ms = 1000.0 * (usage.ru_utime + usage.ru_stime)
    print(f"{output[0].decode()} {processor_ms:.3f}")


if __name__ == "__main__":
    main()
