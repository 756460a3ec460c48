#!/usr/bin/env python3
"""Runs clang's front end over every translation unit of a configured clang
tree, as its build would compile it, without generating code:

  tools/clang_syntax_check.py <clang tree> [jobs]

Each command of the tree's compile_commands.json (a unity batch, or a file
compiled alone) runs with -fsyntax-only in place of its object and
dependency outputs, `jobs` at a time (default: the processors). Templates
are instantiated and every warning of the build is checked (-Werror), so an
error that clang would stop the build with is found at a fraction of the
build's cost. The tree's generated sources must exist (build its
game_registry_tables target first). Prints each failing unit's diagnostics
and fails when any unit has one.
"""
import json
import os
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

# Options that name an output file (followed by it), and those that ask for
# one.
OUTPUT_OPTIONS = {"-o", "-MF", "-MT", "-MQ"}
OUTPUT_FLAGS = {"-c", "-MD", "-MMD"}


def front_end_command(command):
    """The compile command without its launcher and outputs, checking only."""
    words = shlex.split(command)
    compiler = next(i for i, word in enumerate(words)
                    if os.path.basename(word).startswith("clang") and "=" not in word)
    checked, skip = [], False
    for word in words[compiler:]:
        if skip:
            skip = False
        elif word in OUTPUT_OPTIONS:
            skip = True
        elif word not in OUTPUT_FLAGS:
            checked.append(word)
    return checked + ["-fsyntax-only"]


def check(entry):
    run = subprocess.run(front_end_command(entry["command"]), cwd=entry["directory"],
                         capture_output=True, text=True)
    return entry["file"], run.returncode, run.stderr


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    tree = sys.argv[1]
    jobs = int(sys.argv[2]) if len(sys.argv) == 3 else os.cpu_count()
    with open(os.path.join(tree, "compile_commands.json")) as listing:
        entries = json.load(listing)
    if not any("clang" in entry["command"] for entry in entries):
        sys.exit(f"{tree} is not a clang tree")
    failed = 0
    with ThreadPoolExecutor(jobs) as pool:
        for source, status, diagnostics in pool.map(check, entries):
            if status != 0 or diagnostics:
                failed += 1
                print(f"{source}:\n{diagnostics}", flush=True)
    print(f"clang checked {len(entries)} units of {tree}: {failed} with diagnostics")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
