#!/usr/bin/env python3
"""Follows every relative link of an installed README.md.

Usage: check_readme_links.py [--list] FOLDER

Reads FOLDER/README.md and each Markdown page it reaches through relative
links: inline links and images "[text](target)", link definitions
"[name]: target" and HTML src= and href= attributes. Fails unless every
target (without its #anchor) is a file in FOLDER. Prints what it followed;
with --list, only the files linked, a line each.
"""
import os
import re
import sys

LINK = re.compile(r"\]\(\s*<?([^)\s>]+)"            # [text](target "title")
                  r"|^\s{0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s|$)"  # [name]: target
                  r"|\b(?:src|href)\s*=\s*[\"']([^\"']+)",      # <img src="target">
                  re.MULTILINE)


def main():
    arguments = sys.argv[1:]
    listing = arguments[:1] == ["--list"]
    if listing:
        arguments.pop(0)
    if len(arguments) != 1:
        sys.exit(__doc__)
    root = os.path.realpath(arguments[0])
    pages, seen, dead, followed = ["README.md"], {"README.md"}, [], []
    while pages:
        page = pages.pop(0)
        with open(os.path.join(root, page), encoding="utf-8") as f:
            text = f.read()
        # Code spans and blocks are not links.
        text = re.sub(r"```.*?```|`[^`\n]*`", "", text, flags=re.DOTALL)
        for match in LINK.finditer(text):
            target = next(group for group in match.groups() if group).split("#")[0]
            if not target or re.match(r"[a-zA-Z][a-zA-Z0-9+.-]*:", target):  # anchor, URL
                continue
            path = os.path.normpath(os.path.join(os.path.dirname(page), target))
            full = os.path.realpath(os.path.join(root, path))
            if not full.startswith(root + os.sep) or not os.path.isfile(full):
                dead.append(f"{page} -> {target}")
                continue
            followed.append(path)
            if path.endswith(".md") and path not in seen:
                seen.add(path)
                pages.append(path)
    if dead:
        sys.exit(f"FAILED: dead links in {root}:\n  " + "\n  ".join(dead))
    if listing:
        # The README itself (a page may link back to it) is not one of its files.
        print("\n".join(sorted(set(followed) - {"README.md"})))
        return
    print(f"{root}: {len(followed)} relative links followed, every one a file: "
          + ", ".join(sorted(set(followed))))


if __name__ == "__main__":
    main()
