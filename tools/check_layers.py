#!/usr/bin/env python3
"""Checks that the program's folders include one another only downwards.

tools/layers.txt lists the layers of runtime/ and game/, lowest first: a
source file belongs to the longest listed folder its path starts with, and
may include headers of its own layer and of the layers below. An include of a
higher layer fails the check unless tools/upward_includes.txt lists it (the
ones still to remove); a listed include that is gone fails it too, so that the
list only shrinks. The folders that those listed includes still tie into
circles are printed.

Run from the top of the tree: tools/check_layers.py
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
TOPS = ("runtime", "game")
INCLUDE = re.compile(r'^\s*#\s*include\s+"((?:runtime|game)/[^"]+)"')


def read_list(name):
    lines = (ROOT / "tools" / name).read_text().splitlines()
    return [line.strip() for line in lines if line.strip() and not line.startswith("#")]


def layer_of(path, layers):
    owners = [layer for layer in layers if path == layer or path.startswith(layer + "/")]
    return max(owners, key=len) if owners else None


def strongly_connected(edges):
    """Tarjan's algorithm over {folder: set of folders}; the groups of two or more."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for after in sorted(edges.get(node, ())):
            if after not in index:
                visit(after)
                low[node] = min(low[node], low[after])
            elif after in on_stack:
                low[node] = min(low[node], index[after])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for node in sorted(edges):
        if node not in index:
            visit(node)
    return groups


def main():
    layers = read_list("layers.txt")
    rank = {layer: position for position, layer in enumerate(layers)}
    allowed = set(read_list("upward_includes.txt"))
    failures, upward, edges = [], set(), {}
    for top in TOPS:
        for source in sorted((ROOT / top).rglob("*")):
            if source.suffix not in (".cpp", ".h"):
                continue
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
                if other is None or other == own:
                    continue
                edges.setdefault(own, set()).add(other)
                if rank[other] > rank[own]:
                    entry = f"{path} -> {header}"
                    upward.add(entry)
                    if entry not in allowed:
                        failures.append(f"{entry}: {own} includes the higher layer {other}")
    for entry in sorted(allowed - upward):
        failures.append(f"{entry}: gone; remove it from tools/upward_includes.txt")
    for group in strongly_connected(edges):
        print("folders in a circle of includes:", " ".join(group))
    print(f"{len(upward)} upward includes listed to remove, {len(failures)} failures")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
