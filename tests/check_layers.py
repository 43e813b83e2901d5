#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own.

The layers, bottom to top, are listed in LAYERS; folders on one line share a
layer and may include each other. A folder missing from the list is an error,
so a new folder has to be placed before it can be used.
"""
import pathlib
import re
import sys

LAYERS = [
    ["base"],
    ["db"],
    ["matcher", "app", "tracker", "platforms"],
    ["commands", "data_collection"],
    ["shell"],
    ["main", "test_host"],
]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/')


def main(src: pathlib.Path) -> int:
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        folder = path.relative_to(src).parts[0]
        if folder not in RANK:
            faults.append(f"{path}: folder {folder!r} has no layer")
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match or match.group(1) not in RANK:
                continue
            if RANK[match.group(1)] > RANK[folder]:
                faults.append(f"{path}:{number}: {folder} includes {match.group(1)}, a higher layer")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} layer fault(s)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")))
