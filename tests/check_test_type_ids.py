#!/usr/bin/env python3
"""Fails when two test components of one test program claim one type id.

The symbol table and the component factory belong to the process: in a
program that runs all its tests in one process, the first test that
registers a type id decides what that id makes for every later test, so two
classes under one id break each other in some orders only. A test program is
one folder under tests/ (its .cpp and .h files, not its subfolders) with the
headers of tests/support that they include. A type id is claimed where it is
passed to CreatePrimitiveSymbol or RegisterComponentCreator, as a number or
as a constant defined in those files; the same constant of the same file
seen twice is one claim.

Usage: check_test_type_ids.py [ROOT]   (ROOT defaults to the checkout this file is in)
"""

import os
import re
import sys

CONSTANT = re.compile(r"\bconstexpr\s+short\s+(k\w+)\s*=\s*(\d+)\s*;")
CLAIM = re.compile(r"\b(?:CreatePrimitiveSymbol|RegisterComponentCreator)\(\s*(\w+)")
SUPPORT_INCLUDE = re.compile(r'#\s*include\s*"(?:[./]*tests/)?(?:\.\./)*support/([^"]+)"')
NOT_PROGRAMS = ("support", "fixtures", "plugins", "reference", "output")


def program_files(tests, folder):
    files = [os.path.join(folder, n) for n in sorted(os.listdir(folder)) if n.endswith((".cpp", ".h"))]
    support = set()
    for path in files:
        with open(path, encoding="utf-8", errors="replace") as f:
            for name in SUPPORT_INCLUDE.findall(f.read()):
                support.add(os.path.join(tests, "support", name))
    return files + sorted(p for p in support if os.path.isfile(p))


def claims(root, files):
    """(type id, where) for every claim; where names the file and the constant."""
    texts = {}
    constants = {}  # name -> [(file, value)]
    for path in files:
        with open(path, encoding="utf-8", errors="replace") as f:
            texts[path] = f.read()
        for name, value in CONSTANT.findall(texts[path]):
            constants.setdefault(name, []).append((path, int(value)))
    found = set()
    for path, text in texts.items():
        for word in CLAIM.findall(text):
            if word.isdigit():
                found.add((int(word), f"{os.path.relpath(path, root)}: {word}"))
                continue
            # The constant of this file, else the one other file defines.
            defined = [d for d in constants.get(word, []) if d[0] == path] or constants.get(word, [])
            for where, value in defined[:1]:
                found.add((value, f"{os.path.relpath(where, root)}: {word}"))
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    tests = os.path.join(root, "tests")
    failed = False
    for folder, subfolders, _ in os.walk(tests):
        subfolders[:] = sorted(s for s in subfolders if s not in NOT_PROGRAMS)
        if folder == tests:
            continue
        by_id = {}
        for type_id, where in claims(root, program_files(tests, folder)):
            by_id.setdefault(type_id, set()).add(where)
        for type_id, places in sorted(by_id.items()):
            if len(places) > 1:
                failed = True
                rel = os.path.relpath(folder, root)
                print(f"{rel}: type id {type_id} is claimed by " + " and ".join(sorted(places)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
