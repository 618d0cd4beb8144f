#!/usr/bin/env python3
"""Fails when a top-level source folder includes a header of a folder above it.

The order of the layers is the line of docs/architecture.md that starts with
"Layers:", lowest first: folders separated by "<" stand in that order, folders
separated by "," share a rank and may not include each other. A file may
include headers of its own folder and of every folder below it; an include of
a folder at or above its own rank is reported with the file and the line.
Folders that are not layers (tests, bench, fuzz, resources, examples) are not
read, and may include anything.

Usage: check_layers.py [ROOT]   (ROOT defaults to the checkout this file is in)
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/')
SOURCES = (".h", ".cpp", ".inc", ".c")


def read_layers(root):
    path = os.path.join(root, "docs", "architecture.md")
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip().strip("`")
            if line.startswith("Layers:"):
                ranks = {}
                for rank, group in enumerate(line[len("Layers:"):].split("<")):
                    for folder in group.split(","):
                        folder = folder.strip()
                        if folder:
                            ranks[folder] = rank
                return ranks
    sys.exit(f"{path}: no line starting with 'Layers:'")


def upward_includes(root, ranks):
    for folder, rank in ranks.items():
        top = os.path.join(root, folder)
        if not os.path.isdir(top):
            continue
        for directory, _, files in sorted(os.walk(top)):
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                path = os.path.join(directory, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = match.group(1)
                        if target != folder and target in ranks and ranks[target] >= rank:
                            yield os.path.relpath(path, root), number, line.strip(), folder, target


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ranks = read_layers(root)
    missing = [folder for folder in ranks if not os.path.isdir(os.path.join(root, folder))]
    found = list(upward_includes(root, ranks))
    for path, number, line, folder, target in found:
        side = "beside" if ranks[target] == ranks[folder] else "above"
        print(f"{path}:{number}: {line}  ({folder} may not include {target}, which stands {side} it)")
    if missing:
        print("layers named in docs/architecture.md but not in the tree: " + ", ".join(missing))
    if found or missing:
        print(f"{len(found)} include(s) against the layer order of docs/architecture.md")
        return 1
    print(f"{len(ranks)} layers, no include against their order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
