#!/usr/bin/env python3
"""Prints the floor graph of the source folders and fails on an upward edge.

Every folder of code stands on a floor. A file may include headers of its own
floor and of the floors below it, never of a floor above: the emulated
machine knows nothing of the program, the program's lower units know nothing
of the ones that use them, and only the host reaches the editor's entry. The
graph is read from the quoted #include lines, so it is the code's own truth,
not a picture someone drew. A file-level include cycle among headers fails,
too, and so do an SDL header outside the host and a POSIX header in the
program or the interchange library, which reach the system only through
the platform. So does a .cpp of the machine, the program or the host without
a header of its own name beside it (one that defines only main, or stands in
for the file of a header it includes, as formats/web/Png.cpp for
formats/Png.h, needs none): a reader looks for a definition in the file
named as the header that declares it.

Usage: tools/floors.py [SOURCE_DIR]   (exit 0: clean, 1: a broken rule)
"""

import os
import re
import sys

# Bottom to top. Folders on one line share a floor.
FLOORS = [
    ["platform"],  # the emulated PC: BIOS, DOS, mouse, XMS, heap, code page
    ["common"],  # the program's helpers: allocation, short texts, fatal error
    ["formats"],  # the interchange library: pure, bytes in and bytes out
    ["storage"],  # configuration, files, swap, exit chain
    ["display"],  # the VESA mode, drawing, fonts, text
    ["input"],  # mouse, pointer, keyboard
    ["toolkit"],  # windows, controls, dialogs
    ["editor"],  # the cursor editor
    ["host", "web"],  # the SDL window, headless runs, the browser
    ["tools", "tests", "fuzz", "bench"],  # converters and checks, on top
]

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
PROGRAM = {"common", "formats", "storage", "display", "input", "toolkit", "editor"}
POSIX = re.compile(r"^(unistd|fcntl|dirent|pthread|signal|termios|dlfcn|poll|pwd|grp)\.h$|^sys/")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SKIP_DIRS = {"build", ".git", "data", "docs", "scripts", "cmake"}
# The folders whose .cpp files have headers of their names.
NAMED = PROGRAM | {"platform", "host", "web"}
MAIN = re.compile(r"^\s*int\s+main\s*\(", re.M)


def lacks_own_header(root, rel):
    """Whether a .cpp of a NAMED folder has no header of its name."""
    stem, suffix = os.path.splitext(rel)
    if suffix not in (".cpp", ".cc", ".c") or os.path.exists(os.path.join(root, stem + ".h")):
        return False
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        if MAIN.search(f.read()):
            return False
    base = os.path.basename(stem)
    for _, kind, target in read_includes(root, rel):
        if kind == '"' and base.endswith(os.path.splitext(os.path.basename(target))[0]):
            return False  # a stand-in for the file of that header
    return True


def floor_of():
    table = {}
    for level, folders in enumerate(FLOORS):
        for folder in folders:
            table[folder] = level
    return table


def source_files(root):
    for top in sorted(os.listdir(root)):
        path = os.path.join(root, top)
        if not os.path.isdir(path) or top in SKIP_DIRS or top.startswith("."):
            continue
        for here, dirs, files in os.walk(path):
            # Fixtures are data for the tests (this script's own among them).
            dirs[:] = sorted(d for d in dirs if not d.startswith(".") and d != "fixtures")
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    full = os.path.join(here, name)
                    yield top, os.path.relpath(full, root).replace(os.sep, "/")


def read_includes(root, rel):
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1), match.group(2)


def find_cycle(edges):
    """Returns one cycle of the header graph as a list of paths, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == 1:
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = 2
        return None

    for node in sorted(edges):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    floors = floor_of()
    top = len(FLOORS) - 1
    graph = {}  # folder -> {folder: count}
    problems = []
    unknown = set()
    header_edges = {}
    unnamed = []
    for folder, rel in source_files(root):
        if folder not in floors:
            unknown.add(folder)
        if folder in NAMED and lacks_own_header(root, rel):
            unnamed.append(f"{rel}: no header of its name ({os.path.splitext(rel)[0]}.h)")
        mine = floors.get(folder, top)
        for number, kind, target in read_includes(root, rel):
            if kind == "<":
                if target.startswith("SDL") and folder not in ("host", "web", "tests", "bench"):
                    problems.append(f"{rel}:{number}: <{target}> outside the host")
                elif folder in PROGRAM and POSIX.match(target):
                    problems.append(f"{rel}:{number}: <{target}> in the program")
                continue
            if "/" not in target:
                continue
            dest = target.split("/", 1)[0]
            if not os.path.isdir(os.path.join(root, dest)):
                continue
            graph.setdefault(folder, {}).setdefault(dest, 0)
            graph[folder][dest] += 1
            theirs = floors.get(dest, top)
            if theirs > mine:
                problems.append(f"{rel}:{number}: includes {target} "
                                f"({folder} is below {dest})")
            if rel.endswith((".h", ".hpp")) and target.endswith((".h", ".hpp")):
                header_edges.setdefault(rel, set()).add(target)

    for level in range(top, -1, -1):
        for folder in FLOORS[level]:
            if folder not in graph:
                continue
            uses = sorted(graph[folder].items(), key=lambda kv: (-floors.get(kv[0], top), kv[0]))
            text = ", ".join(f"{dest} {count}" for dest, count in uses if dest != folder)
            print(f"{level} {folder:<9} -> {text or '(only itself)'}")
    for folder in sorted(unknown):
        print(f"? {folder:<9} has no floor in tools/floors.py; counted as the top")

    cycle = find_cycle(header_edges)
    if cycle:
        problems.append("header include cycle: " + " -> ".join(cycle))
    problems.extend(unnamed)
    for line in problems:
        print("UPWARD " + line if "includes" in line else line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
