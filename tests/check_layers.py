#!/usr/bin/env python3
"""Checks that the source tree keeps the shape ARCHITECTURE.md describes.

  check_layers.py SRC            a source file includes a header of a layer
                                 above its own, or folders include each
                                 other in a cycle (a includes b, which
                                 includes a, directly or through others)
  check_layers.py --paths ROOT DOC...
                                 a document names a path (text in backticks
                                 that holds a "/" or ends in a file
                                 extension) that does not exist below ROOT,
                                 or the documents' tables leave out a
                                 command the router knows

The layers, bottom to top, are listed in LAYERS; folders on one line share a
layer and may include each other, but not in a cycle: then no folder of the
layer could be understood, built or tested without the others. A folder
missing from the list is an error, so a new folder has to be placed before
it can be used.
"""
import pathlib
import re
import sys

LAYERS = [
    ["base"],
    ["db", "search"],
    ["app"],
    ["matcher", "tracker", "platforms"],
    ["commands", "data_collection"],
    ["shell"],
    ["main", "test_host"],
]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/')
TICKED = re.compile(r"`([^`\s]+)`")
LOOKS_LIKE_PATH = re.compile(r"/|\.(h|cpp|py|md|cmake|txt|sql|ts|js|svelte|json|sh)$")


def layer_faults(src: pathlib.Path) -> list[str]:
    faults = []
    # folder -> included folder -> the first include that makes the edge
    edges: dict[str, dict[str, str]] = {}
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
            if match.group(1) != folder:
                edges.setdefault(folder, {}).setdefault(match.group(1), f"{path}:{number}")
    return faults + cycle_faults(edges)


def cycle_faults(edges: dict[str, dict[str, str]]) -> list[str]:
    """One fault per folder cycle, each edge with an include that makes it."""
    faults, seen = [], set()
    for start in sorted(edges):
        # Depth-first from `start`, through folders sorted after it only, so
        # each cycle is found once, from its smallest folder.
        stack = [(start, [start])]
        while stack:
            folder, trail = stack.pop()
            for target in sorted(edges.get(folder, {}), reverse=True):
                if target == start:
                    cycle = trail + [start]
                    if tuple(cycle) not in seen:
                        seen.add(tuple(cycle))
                        steps = "; ".join(f"{a} -> {b} ({edges[a][b]})" for a, b in zip(cycle, cycle[1:]))
                        faults.append(f"folder cycle {' -> '.join(cycle)}: {steps}")
                elif target > start and target not in trail:
                    stack.append((target, trail + [target]))
    return faults


def path_faults(root: pathlib.Path, documents: list[str]) -> list[str]:
    faults = []
    for name in documents:
        for number, line in enumerate((root / name).read_text().splitlines(), 1):
            for path in TICKED.findall(line):
                if LOOKS_LIKE_PATH.search(path) and not (root / path).exists():
                    faults.append(f"{name}:{number}: `{path}` does not exist")
    return faults + command_faults(root, documents)


ROUTED = re.compile(r'\{\s*"([a-z_]+)",')


def command_faults(root: pathlib.Path, documents: list[str]) -> list[str]:
    """A command the router knows that no document's "where to look" table
    names: the table would send a newcomer nowhere for it."""
    router = root / "src" / "commands" / "router.cpp"
    named = set()
    for name in documents:
        for line in (root / name).read_text().splitlines():
            if line.startswith("|"):
                named.update(TICKED.findall(line))
    return [f"{router}: command `{command}` has no row in {', '.join(documents)}"
            for command in ROUTED.findall(router.read_text()) if command not in named]


def main(args: list[str]) -> int:
    if args[:1] == ["--paths"]:
        faults, what = path_faults(pathlib.Path(args[1]), args[2:]), "missing path(s) or command row(s)"
    else:
        faults, what = layer_faults(pathlib.Path(args[0] if args else "src")), "layer fault(s)"
    for fault in faults:
        print(fault)
    print(f"{len(faults)} {what}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
