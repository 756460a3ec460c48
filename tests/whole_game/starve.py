#!/usr/bin/env python3
"""Runs a command with one program of it starved, as a slow or busy machine
starves it, while the rest of the command runs free:

  starve.py --percent P --program PATH --work FOLDER [--by cgroup|signals]
            [--limit SECONDS] -- COMMAND [ARG...]

Every ARG that is PATH is replaced by a stand-in in FOLDER (which must not
exist yet). Wherever the command puts and starts the stand-in, it links
PATH beside itself (a program that keeps its files beside itself keeps
them there) and becomes it, held to P percent of one processor (P from 1 to
100): by a cgroup cpu quota (v1 or v2, a period of 100 ms) where one can
be made, else by stopping and continuing it (SIGSTOP/SIGCONT), running it
P ms of every 100 ms in which it has not used more. Past the limit, and on SIGTERM, SIGINT or SIGHUP, the
command is ended. On every way out, each program held that is left is
continued and ended (killed when it does not end within 10 s) and the
cgroup removed; a cgroup left by a run that was killed (SIGKILL) is removed
by the next run, which knows it by its owner: a process of its pid that
started at another time is another process. Tells how it held the
program on stderr, and exits with the command's status (124 past the
limit, 128 + the signal that ended it).
"""

import argparse
import os
import select
import shlex
import signal
import subprocess
import sys
import time

PERIOD_MICROSECONDS = 100_000
GROUP_PREFIX = "merix-starved-"
HELD_SUFFIX = ".held"


class Ended(Exception):
    """The command is to be ended before it has ended by itself."""

    def __init__(self, status, why):
        super().__init__(why)
        self.status = status


def quota_microseconds(percent):
    """The cgroup quota of a period that runs a program for `percent` of one
    processor, in whole microseconds (the kernel takes no less than 1000)."""
    return round(percent * PERIOD_MICROSECONDS / 100)


def duty_cycle_seconds(percent):
    """The seconds a program runs and is stopped in each period, for
    `percent` of one processor."""
    period = PERIOD_MICROSECONDS / 1e6
    running = period * percent / 100
    return running, period - running


def cgroup_memberships():
    """(controllers, path) of each hierarchy this process belongs to."""
    with open("/proc/self/cgroup") as groups:
        return [tuple(line.rstrip("\n").split(":", 2)[1:]) for line in groups]


def cgroup_mounts():
    """(the group mounted, mount point, file system type, super options) of
    each cgroup mount."""
    mounts = []
    with open("/proc/self/mountinfo") as info:
        for line in info:
            fields = line.split()
            separator = fields.index("-")
            kind = fields[separator + 1]
            if kind in ("cgroup", "cgroup2"):
                mounts.append((fields[3], fields[4], kind, fields[separator + 3].split(",")))
    return mounts


def cgroup_parents():
    """The folders of this process's own cpu groups in which a group of its
    own may be made, with the way each is limited: ("v1", folder) for the
    cpu controller's v1 hierarchy; ("v2", folder) where the unified
    hierarchy's group has its cpu controller on for its children."""
    try:
        memberships, mounts = cgroup_memberships(), cgroup_mounts()
    except OSError:
        return []
    parents = []
    for controllers, path in memberships:
        for mounted, mount, kind, options in mounts:
            # A mount of a group below the hierarchy's root (a container's
            # own) shows that group's descendants.
            if os.path.commonpath([mounted, path]) != mounted:
                continue
            folder = os.path.normpath(mount + "/" + os.path.relpath(path, mounted))
            if controllers and kind == "cgroup" and "cpu" in controllers.split(",") and "cpu" in options:
                parents.append(("v1", folder))
            elif not controllers and kind == "cgroup2":
                try:
                    with open(os.path.join(folder, "cgroup.subtree_control")) as enabled:
                        if "cpu" in enabled.read().split():
                            parents.append(("v2", folder))
                except OSError:
                    pass
    return parents


def process_start(pid):
    """When the process `pid` started, in clock ticks since boot; None when
    there is no such process. A pid and its start name one process, however
    the pid comes to be reused."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return int(stat.read().rsplit(")", 1)[1].split()[19])
    except (OSError, IndexError, ValueError):
        return None


def group_name():
    """The name of a group of this run's own: the starver's pid and start,
    by which the next run tells whether it is gone, and a time that keeps
    the names of its groups apart."""
    return f"{GROUP_PREFIX}{os.getpid()}-{process_start(os.getpid())}-{time.monotonic_ns()}"


def owner_is_gone(name):
    """Whether the starver that made the group `name` is gone: no process
    has its pid, or the one that has it started at another time. A name not
    of this form is no group of a starver."""
    fields = name[len(GROUP_PREFIX):].split("-")
    if not name.startswith(GROUP_PREFIX) or len(fields) < 2 or not all(
            field.isdigit() for field in fields[:2]):
        return False
    return process_start(int(fields[0])) != int(fields[1])


def remove_abandoned_groups(parent):
    """Removes the empty groups of runs whose starver is gone."""
    try:
        names = os.listdir(parent)
    except OSError:
        return
    for name in names:
        if owner_is_gone(name):
            try:
                os.rmdir(os.path.join(parent, name))
            except OSError:
                pass


def make_group(percent):
    """A cgroup of this run's own with the quota for `percent`, or None where
    none can be made."""
    quota = quota_microseconds(percent)
    for version, parent in cgroup_parents():
        remove_abandoned_groups(parent)
        group = os.path.join(parent, group_name())
        try:
            os.mkdir(group)
        except OSError:
            continue
        try:
            if version == "v1":
                write(os.path.join(group, "cpu.cfs_period_us"), PERIOD_MICROSECONDS)
                write(os.path.join(group, "cpu.cfs_quota_us"), quota)
            else:
                write(os.path.join(group, "cpu.max"), f"{quota} {PERIOD_MICROSECONDS}")
            return version, group
        except OSError:
            os.rmdir(group)
    return None


def write(path, value):
    with open(path, "w") as file:
        file.write(f"{value}\n")


def write_stand_in(work, program, pids, group):
    """The stand-in for `program`: it records its process, joins the group
    (if any) and becomes the program, linked beside the stand-in."""
    stand_in = os.path.join(work, os.path.basename(program))
    target = shlex.quote(os.path.realpath(program))
    join = f'echo $$ > {shlex.quote(os.path.join(group, "cgroup.procs"))} || exit 125\n' if group else ""
    with open(stand_in, "w") as script:
        script.write(
            "#!/bin/sh\n"
            f'held="$(dirname "$0")/{os.path.basename(program)}{HELD_SUFFIX}"\n'
            f'ln -f {target} "$held" 2>/dev/null || cp {target} "$held" || exit 125\n'
            f"echo $$ >> {shlex.quote(pids)}\n"
            f"{join}"
            'exec "$held" "$@"\n')
    os.chmod(stand_in, 0o755)
    return stand_in


class HeldPrograms:
    """The processes that the stand-ins became, each by a pidfd, which
    names that process whatever pid comes to be reused."""

    def __init__(self, pids_file, name):
        self.pids_file = pids_file
        self.name = name + HELD_SUFFIX
        self.waiting = set()  # recorded, not yet seen as the program
        self.seen = set()
        self.held = {}  # pid: pidfd
        self.since = {}  # pid: when it was first held

    def update(self):
        try:
            with open(self.pids_file) as recorded:
                pids = {int(word) for word in recorded.read().split()}
        except OSError:
            pids = set()
        self.waiting |= pids - self.seen
        self.seen |= pids
        for pid in list(self.waiting):
            try:
                pidfd = os.pidfd_open(pid)
            except ProcessLookupError:
                self.waiting.discard(pid)
                continue
            # Read after the pidfd is open: the process it names is the one
            # checked. Until the stand-in has become the program, it waits.
            try:
                running = os.path.basename(os.readlink(f"/proc/{pid}/exe"))
            except OSError:
                running = None
            if running == self.name:
                self.held[pid] = pidfd
                self.since[pid] = time.monotonic()
                self.waiting.discard(pid)
            else:
                os.close(pidfd)

    def signal_all(self, number, pids=None):
        for pid, pidfd in list(self.held.items()):
            if pids is not None and pid not in pids:
                continue
            try:
                signal.pidfd_send_signal(pidfd, number)
            except ProcessLookupError:
                os.close(pidfd)
                del self.held[pid]

    def continue_within(self, share):
        """Continues each program held that has used no more than `share` of
        a processor since it was first held: a window that a late wake-up
        of this process lengthened is made up for by the next periods."""
        now = time.monotonic()
        within = set()
        for pid in self.held:
            try:
                if processor_seconds(pid) <= share * (now - self.since[pid]):
                    within.add(pid)
            except OSError:
                pass
        self.signal_all(signal.SIGCONT, within)

    def end_all(self, grace=10):
        """Continues every program held that is left and ends it: continued
        first, so that it is running when it is asked to end, and killed when
        it has not ended within `grace` seconds."""
        self.update()
        for number in (signal.SIGCONT, signal.SIGTERM, signal.SIGCONT):
            self.signal_all(number)
        deadline = time.monotonic() + grace
        while self.held and time.monotonic() < deadline:
            ended, _, _ = select.select(list(self.held.values()), [], [],
                                        max(0, deadline - time.monotonic()))
            for pid, pidfd in list(self.held.items()):
                if pidfd in ended:
                    os.close(pidfd)
                    del self.held[pid]
        self.signal_all(signal.SIGKILL)


def processor_seconds(pid):
    """The processor time a process has used, its user and system time."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while not condition() and time.monotonic() < deadline:
        time.sleep(0.05)
    return condition()


def group_members(group):
    try:
        with open(os.path.join(group, "cgroup.procs")) as members:
            return [int(word) for word in members.read().split()]
    except OSError:
        return []


def end_group(group):
    """Ends what is left in the group (only the programs held) and removes it."""
    for pid in group_members(group):
        for number in (signal.SIGTERM, signal.SIGCONT):
            try:
                os.kill(pid, number)
            except ProcessLookupError:
                pass
    if not wait_for(lambda: not group_members(group), 10):
        for pid in group_members(group):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
    wait_for(lambda: not group_members(group), 10)
    # An empty group may stay busy a moment after its last process ended.
    wait_for(lambda: not os.path.isdir(group) or try_rmdir(group), 5)
    if os.path.isdir(group):
        print(f"starve: could not remove the cgroup {group}", file=sys.stderr)


def try_rmdir(folder):
    try:
        os.rmdir(folder)
        return True
    except OSError:
        return False


def end_command(command):
    """Ends the command's process group: TERM, then KILL after 10 s."""
    for number, grace in ((signal.SIGTERM, 10), (signal.SIGKILL, 5)):
        if command.poll() is not None:
            return
        try:
            os.killpg(command.pid, number)
        except ProcessLookupError:
            return
        try:
            command.wait(grace)
        except subprocess.TimeoutExpired:
            pass


def raise_ended(number, _frame):
    raise Ended(128 + number, f"ended by signal {number}")


def run(options):
    os.makedirs(options.work)
    pids_file = os.path.join(options.work, "held.pids")
    made = make_group(options.percent) if options.by != "signals" else None
    if options.by == "cgroup" and made is None:
        print("starve: no cgroup with a cpu quota can be made here", file=sys.stderr)
        return 2
    group = made[1] if made else None
    how = f"a cgroup {made[0]} cpu quota" if made else "SIGSTOP/SIGCONT"
    print(f"starve: {os.path.basename(options.program)} held to {options.percent:g}% of a "
          f"processor by {how}", file=sys.stderr)
    held = HeldPrograms(pids_file, os.path.basename(options.program))
    command = None
    try:
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(number, raise_ended)
        stand_in = write_stand_in(options.work, options.program, pids_file, group)
        arguments = [stand_in if argument == options.program else argument
                     for argument in options.command]
        command = subprocess.Popen(arguments, start_new_session=True)
        deadline = time.monotonic() + options.limit
        running, stopped = duty_cycle_seconds(options.percent)
        while command.poll() is None:
            if time.monotonic() > deadline:
                raise Ended(124, f"the command did not end within {options.limit:g} s")
            if group:
                try:
                    command.wait(0.5)
                except subprocess.TimeoutExpired:
                    pass
                continue
            held.update()
            held.continue_within(options.percent / 100)
            time.sleep(running)
            held.signal_all(signal.SIGSTOP)
            time.sleep(stopped)
        return command.returncode
    except Ended as ended:
        print(f"starve: {ended}", file=sys.stderr)
        return ended.status
    finally:
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(number, signal.SIG_IGN)
        if command is not None:
            end_command(command)
        held.end_all()
        if group:
            end_group(group)


def percent(text):
    value = float(text)
    if not 1 <= value <= 100:
        raise argparse.ArgumentTypeError(f"{text} is not a percentage from 1 to 100")
    return value


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--percent", type=percent, required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--by", choices=("any", "cgroup", "signals"), default="any")
    parser.add_argument("--limit", type=float, default=3600)
    parser.add_argument("command", nargs="+")
    options = parser.parse_args()
    options.program = os.path.abspath(options.program)
    return run(options)


if __name__ == "__main__":
    sys.exit(main())
