#!/usr/bin/env python3
"""Fails when a document names a file or folder that does not exist.

Every text in backticks that looks like a path (it holds a "/" or ends in a
file extension) is taken from the repository's root and must exist, so the
document cannot drift from the tree it describes.
"""
import pathlib
import re
import sys

TICKED = re.compile(r"`([^`\s]+)`")
LOOKS_LIKE_PATH = re.compile(r"/|\.(h|cpp|py|md|cmake|txt|sql|ts|js|svelte|json|sh)$")


def main(root: pathlib.Path, documents: list[str]) -> int:
    faults = []
    for name in documents:
        document = root / name
        for number, line in enumerate(document.read_text().splitlines(), 1):
            for path in TICKED.findall(line):
                if LOOKS_LIKE_PATH.search(path) and not (root / path).exists():
                    faults.append(f"{name}:{number}: `{path}` does not exist")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} missing path(s)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1]), sys.argv[2:] or ["ARCHITECTURE.md"]))
