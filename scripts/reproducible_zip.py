#!/usr/bin/env python3
"""Rewrites a .zip so that it depends on its members' contents alone.

Usage: reproducible_zip.py ARCHIVE

Members in name order, each dated SOURCE_DATE_EPOCH (as UTC: a zip's times
have no time zone), owned by no one (no extra fields), with mode 755 if it
was executable or is a folder and 644 otherwise (not the umask of the
build), deflated at level 9.
"""
import os
import sys
import time
import zipfile


def main():
    if len(sys.argv) != 2 or "SOURCE_DATE_EPOCH" not in os.environ:
        sys.exit(__doc__ + "\nSOURCE_DATE_EPOCH must be set.")
    path = sys.argv[1]
    # A zip cannot date anything before 1980.
    epoch = max(int(os.environ["SOURCE_DATE_EPOCH"]), 315532800)
    date_time = time.gmtime(epoch)[:6]
    with zipfile.ZipFile(path) as source:
        members = sorted(((info, source.read(info)) for info in source.infolist()),
                         key=lambda member: member[0].filename)
    with zipfile.ZipFile(path + ".new", "w") as target:
        for info, data in members:
            folder = info.is_dir()
            executable = folder or (info.external_attr >> 16) & 0o111
            entry = zipfile.ZipInfo(info.filename, date_time)
            entry.create_system = 3  # Unix: the mode below is meant
            entry.external_attr = ((0o40755 if folder else 0o100755 if executable else 0o100644) << 16
                                   | (0x10 if folder else 0))
            entry.compress_type = zipfile.ZIP_STORED if folder else zipfile.ZIP_DEFLATED
            target.writestr(entry, data, compresslevel=9)
    os.replace(path + ".new", path)


if __name__ == "__main__":
    main()
