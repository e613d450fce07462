#!/usr/bin/env python3
"""Lists every #include that runs against korvid's layering and exits 1 when there is one.

Each source file belongs to the room (folder) named by the longest prefix below that matches its
path. Rooms are listed lowest first, in layers: a file may include files of its own room and of
rooms in lower layers only. Rooms of one layer know nothing of each other. Includes are written
from a library root ("vt/...", "core/...", "terminal-view/...") or, inside the program, from src/
("state/...", "ui/parts/..."); anything else (a system or Qt header, a generated one) is not
checked. docs/architecture.md draws the same picture.
"""
import os
import re
import sys

LAYERS = [
    ["vt"],
    ["core"],
    ["terminal-view/pty", "terminal-view/emulator", "terminal-view/input"],
    ["terminal-view/paint"],
    ["terminal-view/widgets"],
    ["src/model"],
    ["src/assets", "src/layout", "src/resources"],
    ["src/theme"],
    ["src/shell", "src/updater"],
    ["src/state"],
    ["src/ui/glue"],
    ["src/ui/parts"],
    ["src/ui/text_input"],
    ["src/ui/monitors"],
    ["src/ui/panes"],
    ["src/ui/settings", "src/ui/sidebar"],
    ["src/ui/root"],
    ["src/main.cpp"],
]
SOURCE_ROOTS = ["vt", "core", "terminal-view", "src"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')

rank = {room: i for i, layer in enumerate(LAYERS) for room in layer}


def room_of(path):
    best = None
    for room in rank:
        if path == room or path.startswith(room + "/"):
            if best is None or len(room) > len(best):
                best = room
    return best


def target_of(include, top):
    for candidate in (include, os.path.join("src", include)):
        if os.path.isfile(os.path.join(top, candidate)):
            return candidate
    return None


def main():
    top = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    problems = []
    for root in SOURCE_ROOTS:
        for folder, _, names in os.walk(os.path.join(top, root)):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp", ".inc")):
                    continue
                path = os.path.relpath(os.path.join(folder, name), top)
                here = room_of(path)
                if here is None:
                    problems.append(f"{path}: in no room of the layering")
                    continue
                with open(os.path.join(top, path), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        include = m.group(1)
                        if include.startswith("src/"):
                            problems.append(f"{path}:{number}: \"{include}\": write program paths from src/")
                            continue
                        target = target_of(include, top)
                        if target is None:
                            continue
                        there = room_of(target)
                        if there is None or there == here:
                            continue
                        if rank[there] >= rank[here]:
                            problems.append(f"{path}:{number}: {here} includes {target} ({there}), "
                                            f"which is not below it")
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) against the layering", file=sys.stderr)
        return 1
    print("includes: every one points downwards")
    return 0


if __name__ == "__main__":
    sys.exit(main())
