#!/usr/bin/env python3
"""Runs clang's front end over every translation unit of a configured clang
tree, as its build would compile it, without generating code:

  tools/clang_syntax_check.py <clang tree> [jobs]

Each command of the tree's compile_commands.json (a unity batch, or a file
compiled alone) is checked with -fsyntax-only in place of its object and
dependency outputs, `jobs` at a time (default: the processors this process
may run on). Templates are instantiated and every warning of the build is
checked (-Werror), so an error that clang would stop the build with is found
at a fraction of the build's cost. Each unity batch is checked as the build
compiles it, alone: a warning that clang gives at the end of a unit (a
private field that is never used) may be silenced by another batch's code.
The tree's generated sources must exist (build its game_registry_tables
target first). Prints each failing unit's diagnostics, and the processor
time the front ends took, and fails when any unit has a diagnostic.

Reading the headers of the standard library and of the test frameworks is
most of a unit's cost, so the units compiled with the same options share a
precompiled header of those that their files include, directly or through
the project's headers, made in the tree's checked_units folder. The g++
trees compile the batches without it, so a file that leaves out an include
still fails there.
"""
import json
import math
import os
import re
import resource
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

# Options that name an output file (followed by it), and those that ask for
# one.
OUTPUT_OPTIONS = {"-o", "-MF", "-MT", "-MQ"}
OUTPUT_FLAGS = {"-c", "-MD", "-MMD"}
# Options followed by a folder that headers are looked for in.
INCLUDE_OPTIONS = {"-I", "-isystem", "-iquote"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
# The headers a shared precompiled header holds: the C++ standard library's
# (named without an extension) and the test frameworks'. They depend on no
# macro that a file defines before including them, and reading them twice
# changes nothing.
SHARED_HEADER = re.compile(r"^([a-z_]+|(gtest|gmock|benchmark)/[a-z_-]+\.h)$")
# A precompiled header costs about as much to make as it saves in two or
# three units.
UNITS_PER_SHARED_HEADER = 4


def usable_processors():
    """The processors this process may run on (its affinity, under `taskset`)
    and no more than its control groups' processor quotas allow."""
    return processors_allowed(len(os.sched_getaffinity(0)), cgroup_processor_quota())


def processors_allowed(affinity, quota):
    """As many front ends as the processors of the affinity, and no more than
    keep the quota busy: a part of a processor counts as a whole one."""
    return affinity if quota is None else min(affinity, math.ceil(quota))


def cgroup_processor_quota(root="/"):
    """The smallest processor quota of this process's control group and the
    groups above it, in processors (cgroup v2's cpu.max, or v1's CFS quota);
    None without one. `root` is the folder that proc and sys are mounted in."""
    quotas = []
    try:
        with open(os.path.join(root, "proc/self/cgroup")) as groups:
            memberships = [line.rstrip("\n").split(":", 2) for line in groups]
    except OSError:
        return None
    hierarchies = os.path.normpath(os.path.join(root, "sys/fs/cgroup"))
    for _, controllers, path in memberships:
        if controllers == "":
            mounts, read = [hierarchies, hierarchies + "/unified"], cgroup2_quota
        elif "cpu" in controllers.split(","):
            mounts = [hierarchies + "/" + controllers, hierarchies + "/cpu"]
            read = cgroup1_quota
        else:
            continue
        for mount in mounts:
            folder = os.path.normpath(mount + path)
            while folder.startswith(mount):
                quota = read(folder)
                if quota is not None:
                    quotas.append(quota)
                folder = os.path.dirname(folder)
    return min(quotas, default=None)


def cgroup2_quota(folder):
    try:
        with open(os.path.join(folder, "cpu.max")) as limit:
            quota, period = limit.read().split()
        return None if quota == "max" else int(quota) / int(period)
    except (OSError, ValueError):
        return None


def cgroup1_quota(folder):
    try:
        with open(os.path.join(folder, "cpu.cfs_quota_us")) as quota, \
             open(os.path.join(folder, "cpu.cfs_period_us")) as period:
            microseconds = int(quota.read())
            return None if microseconds < 0 else microseconds / int(period.read())
    except (OSError, ValueError):
        return None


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


class Unit:
    """What one run of the front end checks: a compile command of the tree,
    split into its options and its source."""

    def __init__(self, directory, source, options):
        self.directory = directory
        self.source = source
        self.options = options
        # The folders headers are looked for in, and the other options: those
        # that a precompiled header must be made with.
        self.include_folders, self.language_options, skip = [], [], False
        for word in options:
            if skip:
                self.include_folders.append(os.path.join(directory, word))
                skip = False
            elif word in INCLUDE_OPTIONS:
                skip = True
            elif word[:2] == "-I":
                self.include_folders.append(os.path.join(directory, word[2:]))
            else:
                self.language_options.append(word)
        self.precompiled = None

    @classmethod
    def of_entry(cls, entry):
        words = front_end_command(entry["command"])[:-1]
        return cls(entry["directory"], os.path.join(entry["directory"], entry["file"]),
                   [word for word in words if word != entry["file"]])

    def command(self):
        pch = ["-include-pch", self.precompiled] if self.precompiled else []
        return self.options + pch + [self.source, "-fsyntax-only"]

    def check(self):
        result = subprocess.run(self.command(), cwd=self.directory, capture_output=True,
                                text=True)
        return self, result.returncode == 0 and not result.stderr, result.stderr


class SharedHeaders:
    """The shared headers that files include, through the project's headers
    too; each file is read once."""

    def __init__(self):
        self.read = {}

    def of(self, unit):
        found, pending, seen = set(), [unit.source], set()
        while pending:
            path = pending.pop()
            if path in seen:
                continue
            seen.add(path)
            system, local = self.includes(path)
            found |= system
            for name in local:
                for folder in [os.path.dirname(path)] + unit.include_folders:
                    candidate = os.path.normpath(os.path.join(folder, name))
                    if os.path.isfile(candidate):
                        pending.append(candidate)
                        break
        return found

    def includes(self, path):
        if path not in self.read:
            with open(path, errors="replace") as source:
                text = source.read()
            system, local = set(), []
            for bracket, name in INCLUDE.findall(text):
                if bracket == '"':
                    local.append(name)
                elif SHARED_HEADER.match(name):
                    system.add(name)
            self.read[path] = (system, local)
        return self.read[path]


def share_precompiled_headers(units, folder, pool):
    """Gives the units that share their options, enough of them, one
    precompiled header; returns the diagnostics of any that failed."""
    groups = {}
    for unit in units:
        groups.setdefault(tuple(unit.language_options), []).append(unit)
    headers = SharedHeaders()
    made = []
    for number, members in enumerate(groups.values()):
        if len(members) < UNITS_PER_SHARED_HEADER:
            continue
        names = sorted(set().union(*(headers.of(unit) for unit in members)))
        if not names:
            continue
        header = os.path.join(folder, f"shared_{number}.hxx")
        with open(header, "w") as text:
            text.writelines(f"#include <{name}>\n" for name in names)
        pch = header + ".pch"
        command = members[0].options + ["-x", "c++-header", "-fpch-instantiate-templates",
                                        header, "-o", pch]
        made.append((members, pch, pool.submit(subprocess.run, command, capture_output=True,
                                               text=True, cwd=members[0].directory)))
    failures = []
    for members, pch, job in made:
        result = job.result()
        if result.returncode != 0 or result.stderr:
            failures.append(f"{pch}:\n{result.stderr}")
        else:
            for unit in members:
                unit.precompiled = pch
    return failures


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    tree = sys.argv[1]
    jobs = int(sys.argv[2]) if len(sys.argv) == 3 else usable_processors()
    with open(os.path.join(tree, "compile_commands.json")) as listing:
        entries = json.load(listing)
    if not any("clang" in entry["command"] for entry in entries):
        sys.exit(f"{tree} is not a clang tree")
    folder = os.path.join(os.path.abspath(tree), "checked_units")
    os.makedirs(folder, exist_ok=True)
    units = [Unit.of_entry(entry) for entry in entries]
    failed = 0
    with ThreadPoolExecutor(jobs) as pool:
        for diagnostics in share_precompiled_headers(units, folder, pool):
            failed += 1
            print(diagnostics, flush=True)
        for unit, passed, diagnostics in pool.map(Unit.check, units):
            if not passed:
                failed += 1
                print(f"{unit.source}:\n{diagnostics}", flush=True)
    front_ends = resource.getrusage(resource.RUSAGE_CHILDREN)
    print(f"clang checked {len(units)} units of {tree} in "
          f"{front_ends.ru_utime + front_ends.ru_stime:.0f} processor-seconds: "
          f"{failed} with diagnostics")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
