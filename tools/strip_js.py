#!/usr/bin/env python3
"""Copies one of the page's scripts without its whole-line comments, blank
lines and indentation: web/ keeps them for readers, the browser gets them
smaller. Safe only for scripts with no template literal over several
lines, which it checks (a line with an odd number of backticks stops it).

Usage: strip_js.py IN.js OUT.js
"""
import sys


def main():
    source, target = sys.argv[1:3]
    lines = []
    with open(source, encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            if line.count("`") % 2:
                sys.exit(f"{source}:{number}: a template literal goes on over lines; not stripped")
            line = line.strip()
            if line and not line.startswith("//"):
                lines.append(line)
    with open(target, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
