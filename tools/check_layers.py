#!/usr/bin/env python3
"""Checks that the program's folders include one another only downwards.

tools/layers.txt lists the layers of runtime/ and game/, lowest first: a
source file belongs to the longest listed folder its path starts with, and
may include headers of its own layer and of the layers below. An include of a
higher layer fails the check, and so does a file whose folder is not listed.
As every include leads to the same layer or a lower one, no folders can
include one another in a circle.

Run from the top of the tree: tools/check_layers.py
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
TOPS = ("runtime", "game")
INCLUDE = re.compile(r'^\s*#\s*include\s+"((?:runtime|game)/[^"]+)"')


def read_layers():
    lines = (ROOT / "tools" / "layers.txt").read_text().splitlines()
    return [line.strip() for line in lines if line.strip() and not line.startswith("#")]


def layer_of(path, layers):
    owners = [layer for layer in layers if path == layer or path.startswith(layer + "/")]
    return max(owners, key=len) if owners else None


def main():
    layers = read_layers()
    rank = {layer: position for position, layer in enumerate(layers)}
    failures, files = [], 0
    for top in TOPS:
        for source in sorted((ROOT / top).rglob("*")):
            if source.suffix not in (".cpp", ".h"):
                continue
            files += 1
            path = source.relative_to(ROOT).as_posix()
            own = layer_of(path, layers)
            if own is None:
                failures.append(f"{path}: its folder is not in tools/layers.txt")
                continue
            for line in source.read_text(errors="replace").splitlines():
                match = INCLUDE.match(line)
                if not match:
                    continue
                header = match.group(1)
                other = layer_of(header, layers)
                if other is not None and rank[other] > rank[own]:
                    failures.append(f"{path} -> {header}: {own} includes the higher layer {other}")
    print(f"{files} files in {len(layers)} layers, {len(failures)} failures")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
