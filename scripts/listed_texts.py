"""The texts that the list checks (scripts/check-coverages,
scripts/check-colour-names) read: the documents as a reader sees them and
the string literals of the sources, each with the lines they came from."""

import glob
import os
import re

# What stands between the items of a list: "A|P|S", "red, blue", "A, P or S".
SEPARATOR = r"(?:\s*\|\s*|\s*,\s*(?:or\s+|and\s+)?|\s+(?:or|and)\s+)"


def roff_plain(text):
    """A manual page's text as it reads, with the line each line came from."""
    lines = []
    for number, line in enumerate(text.split("\n"), 1):
        if line.startswith(".\\\"") or line.startswith("'\\\""):
            continue
        if line.startswith("."):
            line = line.split(" ", 1)[1].replace('"', "") if " " in line else ""
            # Font-alternating requests run their arguments together.
            line = re.sub(r"(?<=\S) (?=[|,.;:)\]])|(?<=[|(\[]) ", "", line)
        for escape, character in ((r"\-", "-"), (r"\(aq", "'"), (r"\(em", "-"), (r"\('e", "e"),
                                  (r"\&", "")):
            line = line.replace(escape, character)
        lines.append((number, re.sub(r"\\f[BIRP]", "", line)))
    return lines


def markdown_plain(text):
    return [(number, line.replace("`", "")) for number, line in enumerate(text.split("\n"), 1)]


def literals(text):
    """The string literals of a C++ source, adjacent ones joined, with their lines."""
    out = []
    pattern = re.compile(r'"((?:[^"\\\n]|\\.)*)"((?:\s*"(?:[^"\\\n]|\\.)*")*)')
    for match in pattern.finditer(text):
        whole = match.group(1) + "".join(re.findall(r'"((?:[^"\\\n]|\\.)*)"', match.group(2)))
        out.append((text.count("\n", 0, match.start()) + 1, whole.replace("\\n", " ")))
    return out


def joined(lines):
    """The lines as one text, and a function from an offset to its line."""
    starts, parts, offset = [], [], 0
    for number, line in lines:
        starts.append((offset, number))
        parts.append(line)
        offset += len(line) + 1
    text = " ".join(parts)

    def line_of(position):
        found = starts[0][1] if starts else 1
        for start, number in starts:
            if start > position:
                break
            found = number
        return found

    return text, line_of



def documents(root):
    """(label, lines as read, source) of the manual pages, README.md and
    HACKING.md."""
    for name in sorted(glob.glob(os.path.join(root, "docs", "*.6"))):
        with open(name, encoding="utf-8") as f:
            source = f.read()
        yield os.path.relpath(name, root), roff_plain(source), source
    for name in ("README.md", "HACKING.md"):
        with open(os.path.join(root, name), encoding="utf-8") as f:
            source = f.read()
        yield name, markdown_plain(source), source


def source_literals(root, folders):
    """(label, line, literal) of the string literals of the sources in
    `folders`, tests left out."""
    sources = []
    for folder in folders:
        sources += glob.glob(os.path.join(root, folder, "**", "*.cc"), recursive=True)
    for name in sorted(sources):
        if name.endswith("_test.cc"):
            continue
        with open(name, encoding="utf-8") as f:
            for line, literal in literals(f.read()):
                yield os.path.relpath(name, root), line, literal
