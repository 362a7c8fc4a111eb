#!/usr/bin/env python3
"""Checks that every #include under a source tree goes only down the floors of the program.

Usage: check-includes.py <src folder>
Prints each include that climbs (or names a folder that has no floor) and exits with 1.
"""
import pathlib
import re
import sys

# Each floor may include itself and the floors below it; commandline and files share a floor.
FLOORS = {
    "base": 0,
    "platform": 1,
    "CommonUtils": 2,
    "run": 3,
    "changes": 4,
    "commandline": 5,
    "files": 5,
    "driver": 6,
}
# The operating system's headers stay behind the platform boundary.
SYSTEM_HEADERS = {"windows.h", "unistd.h", "sys/stat.h", "dirent.h", "termios.h"}

QUOTED = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
ANGLED = re.compile(r'^\s*#\s*include\s+<([^>]+)>')


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = pathlib.Path(argv[1])
    faults = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        rel = path.relative_to(root)
        floor = rel.parts[0]
        if floor not in FLOORS:
            faults.append(f"{rel}: folder {floor} has no floor; add it to {pathlib.Path(__file__).name}")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            angled = ANGLED.match(line)
            if angled and floor != "platform" and angled.group(1).lower() in SYSTEM_HEADERS:
                faults.append(f"{rel}:{number}: <{angled.group(1)}> belongs behind the platform boundary")
            quoted = QUOTED.match(line)
            if not quoted or "/" not in quoted.group(1):
                continue
            target = quoted.group(1).split("/")[0]
            if target not in FLOORS:
                faults.append(f"{rel}:{number}: \"{quoted.group(1)}\" is in no floor")
            elif FLOORS[target] > FLOORS[floor]:
                faults.append(f"{rel}:{number}: {floor} may not include \"{quoted.group(1)}\" (a floor above it)")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
