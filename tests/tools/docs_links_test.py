#!/usr/bin/env python3
"""The README and the files under docs/ hold together: every relative link of README.md,
docs/*.md, tests/whole_game/README.md and fuzz/README.md leads to a file that
exists (and to a heading of it, where the link names one); the sessions'
table names every whole-game session that tests/whole_game/CMakeLists.txt
registers; the fuzz targets' table names every target of fuzz/CMakeLists.txt.

  docs_links_test.py <source folder>
"""
import pathlib
import re
import sys

LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")
FENCE = re.compile(r"^```.*?^```", re.MULTILINE | re.DOTALL)
INLINE_CODE = re.compile(r"`[^`\n]*`")


def prose(text):
    """The text without its code blocks and inline code."""
    return INLINE_CODE.sub("", FENCE.sub("", text))


def anchor(heading):
    """The anchor that a Markdown renderer gives a heading."""
    words = INLINE_CODE.sub(lambda m: m.group(0)[1:-1], heading.strip().lower())
    words = re.sub(r"[^\w\- ]", "", words)
    return words.replace(" ", "-")


def anchors(path):
    text = FENCE.sub("", path.read_text(encoding="utf-8"))
    return {anchor(m.group(1)) for m in re.finditer(r"^#+\s+(.*)$", text, re.MULTILINE)}


def broken_links(document):
    problems = []
    for target in LINK.findall(prose(document.read_text(encoding="utf-8"))):
        if re.match(r"[a-z]+:", target):
            continue
        file_part, _, fragment = target.partition("#")
        linked = (document.parent / file_part).resolve() if file_part else document
        if not linked.exists():
            problems.append(f"{document}: the link {target} leads to no file")
        elif fragment and linked.suffix == ".md" and fragment not in anchors(linked):
            problems.append(f"{document}: the link {target} leads to no heading of {linked.name}")
    return problems


def table_names(document):
    """The names in backquotes in the first cell of each table row."""
    names = set()
    for line in document.read_text(encoding="utf-8").splitlines():
        cells = line.split("|")
        if line.startswith("|") and len(cells) > 2:
            names.update(re.findall(r"`([^`]+)`", cells[1]))
    return names


def unnamed(document, cmake_file, pattern):
    registered = re.findall(pattern, cmake_file.read_text(encoding="utf-8"), re.MULTILINE)
    if not registered:
        return [f"{cmake_file}: nothing registered found (pattern {pattern})"]
    named = table_names(document)
    return [f"{document}: the table does not name {name}, registered in {cmake_file}"
            for name in registered if name not in named]


def main():
    source = pathlib.Path(sys.argv[1]).resolve()
    documents = [source / "README.md", source / "tests/whole_game/README.md",
                 source / "fuzz/README.md", *sorted((source / "docs").glob("*.md"))]
    problems = []
    for document in documents:
        if not document.exists():
            problems.append(f"{document} is missing")
            continue
        problems += broken_links(document)
    problems += unnamed(source / "tests/whole_game/README.md",
                        source / "tests/whole_game/CMakeLists.txt",
                        r"(?:merix_add_session\(|add_test\(NAME )(\w+_on_synthetic_install)\b")
    problems += unnamed(source / "fuzz/README.md", source / "fuzz/CMakeLists.txt",
                        r"^merix_add_fuzzer\((\w+)")
    for problem in problems:
        print("FAILED:", problem)
    if problems:
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
