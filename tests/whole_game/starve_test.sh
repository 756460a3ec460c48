#!/usr/bin/env bash
# starve.py on a busy program (a copy of python3 spinning), by a cgroup quota
# where this machine lets one be made and by signals: the program, started
# from a folder the command chose, runs linked there and is held to about
# its share of a processor while the command runs free, and the command's
# exit status comes through. On each way out, the limit, a SIGTERM and a
# command that leaves the program running (as a session script that fails
# leaves merix, under `timeout` in a process group of its own), the program
# is left neither stopped nor running and the cgroup is gone. A cgroup left
# by a killed run is removed by the next, and only such a one. The signals'
# own rules besides: a program is continued only while within its share,
# continued before it is asked to end, and killed when it does not end.
#   starve_test.sh <starve.py>
set -uo pipefail
starve=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python=$(python3 -c 'import os, sys; print(os.path.realpath(sys.executable))')

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# Spins for <seconds> and prints its share of a processor over them.
cat >"$work/spin.py" <<'PY'
import sys, time
seconds = float(sys.argv[1])
wall, processor = time.monotonic(), time.process_time()
while time.monotonic() - wall < seconds:
    pass
print(f"{(time.process_time() - processor) / (time.monotonic() - wall):.3f}")
PY

# The command's part: the stand-in linked into a folder of its own and run
# there, as a session does with merix; its output and then exit 3.
cat >"$work/command.sh" <<'SH'
#!/bin/sh
mkdir -p "$2/bin" && ln "$1" "$2/bin/python3" && cd "$2/bin" && ./python3 "$3" "$4" >"$2/share.txt"
exit 3
SH
chmod +x "$work/command.sh"

# The folders in which starve.py makes its cgroups, and its groups there of
# the runs whose starvers' pids are given that are gone (the test's own: the
# suite's held sessions may make and remove theirs meanwhile).
parents=$(python3 -c 'import runpy, sys
for _, folder in runpy.run_path(sys.argv[1])["cgroup_parents"](): print(folder)' "$starve")
left_groups() {
  local parent group pid
  for parent in $parents; do
    for pid in "$@"; do
      for group in "$parent"/merix-starved-"$pid"-*; do
        [ -d "$group" ] || continue
        python3 -c 'import os, runpy, sys
sys.exit(not runpy.run_path(sys.argv[1])["owner_is_gone"](os.path.basename(sys.argv[2])))' \
          "$starve" "$group" && echo "$group"
      done
    done
  done
}

# The rules of the signals, on processes of the test's own: a program that
# has used more than its share since it was first held stays stopped, one
# within it is continued; the wind-down continues a program before it asks
# it to end and kills one that ignores the asking; a group is judged by its
# owner's pid and start, so that a reused pid neither keeps a dead run's
# group nor loses a live run's.
python3 - "$starve" "$work/rules" <<'PY' || fail "the signals' rules: see above"
import os, runpy, signal, subprocess, sys, time
starve = runpy.run_path(sys.argv[1])
work = sys.argv[2]
os.makedirs(work)
failed = []

def state(pid):
    with open(f"/proc/{pid}/stat") as stat:
        return stat.read().rsplit(")", 1)[1].split()[0]

def hold(held, process, since):
    held.held[process.pid] = os.pidfd_open(process.pid)
    held.since[process.pid] = since

spinner = subprocess.Popen([sys.executable, "-c", "while True: pass"])
sleeper = subprocess.Popen([sys.executable, "-c", "import time; time.sleep(60)"])
time.sleep(1)
for process in (spinner, sleeper):
    os.kill(process.pid, signal.SIGSTOP)
held = starve["HeldPrograms"](os.path.join(work, "none.pids"), "none")
now = time.monotonic()
hold(held, spinner, now - 1)   # about all of a processor since it was held
hold(held, sleeper, now - 60)  # its start-up's share of a minute
held.continue_within(0.05)
time.sleep(0.2)
if state(spinner.pid) != "T":
    failed.append(f"a program over its share was continued (state {state(spinner.pid)})")
if state(sleeper.pid) == "T":
    failed.append("a program within its share stayed stopped")

stubborn = subprocess.Popen([sys.executable, "-c",
                             "import signal, time; signal.signal(signal.SIGTERM, signal.SIG_IGN); "
                             "print(flush=True); time.sleep(60)"], stdout=subprocess.PIPE)
stubborn.stdout.readline()  # its SIGTERM ignored
os.kill(stubborn.pid, signal.SIGSTOP)
sent = []
held = starve["HeldPrograms"](os.path.join(work, "none.pids"), "none")
hold(held, stubborn, time.monotonic())
signal_all = held.signal_all
def noting(number, pids=None):
    sent.append(signal.Signals(number).name)
    signal_all(number, pids)
held.signal_all = noting
held.end_all(grace=1)
if sent[:2] != ["SIGCONT", "SIGTERM"] or sent[-1] != "SIGKILL":
    failed.append(f"the wind-down sent {sent}, not SIGCONT, SIGTERM ... SIGKILL")
try:
    stubborn.wait(5)
except subprocess.TimeoutExpired:
    failed.append("a program that ignores SIGTERM is left after the wind-down")
for process in (spinner, sleeper, stubborn):
    process.kill()
    process.wait()

own = f"{os.getpid()}-{starve['process_start'](os.getpid())}"
groups = {"merix-starved-" + own + "-1": True,                     # this process's own
          "merix-starved-" + own.split("-")[0] + "-1-1": False,    # its pid, another start
          f"merix-starved-{spinner.pid}-{starve['process_start'](os.getpid())}-1": False,  # gone
          "merix-starved-1": True,                                 # not a starver's name
          "other": True}
for name in groups:
    os.mkdir(os.path.join(work, name))
starve["remove_abandoned_groups"](work)
for name, kept in groups.items():
    if os.path.isdir(os.path.join(work, name)) != kept:
        failed.append(f"the group {name} was {'removed' if kept else 'kept'}")
for line in failed:
    print("starve.py:", line)
sys.exit(bool(failed))
PY

ways=(signals)
if "$starve" --percent 50 --by cgroup --program /bin/true --work "$work/probe" -- /bin/true 2>/dev/null; then
  ways=(cgroup signals)
else
  echo "No cgroup with a cpu quota can be made here: only the signals are checked"
fi

for by in "${ways[@]}"; do
  out="$work/$by-held"
  "$starve" --percent 5 --by "$by" --program "$python" --work "$out.starve" -- \
    "$work/command.sh" "$python" "$out" "$work/spin.py" 3 2>"$out.err"
  status=$?
  [ "$status" -eq 3 ] || fail "by $by: the command's exit 3 came out as $status: $(cat "$out.err")"
  [ -f "$out/bin/$(basename "$python").held" ] || fail "by $by: the program was not linked where the command ran it"
  share=$(cat "$out/share.txt" 2>/dev/null)
  awk -v share="${share:-1}" 'BEGIN { exit !(share > 0.01 && share < 0.08) }' ||
    fail "by $by: the program at 5% of a processor took ${share:-nothing}"
  grep -q "held to 5% of a processor by .*${by/signals/SIGSTOP}" "$out.err" ||
    fail "by $by: it told no hold by $by: $(cat "$out.err")"
done

# The ways out, each with the program held under `timeout`, which puts it in
# a process group of its own: the limit (exit 124), a SIGTERM to starve.py
# (143) and a command that ends at once, leaving the program spinning (0).
for by in "${ways[@]}"; do
  for way in limit term left; do
    out="$work/$by-$way"
    limit=60 then=wait expected=0
    case $way in
      limit) limit=5 expected=124 ;;
      term) expected=143 ;;
      left) then="sleep 2" ;;
    esac
    "$starve" --percent 5 --by "$by" --limit "$limit" --program "$python" --work "$out.starve" \
      -- sh -c "timeout 60 \"\$0\" \"\$1\" 60 & $then" "$python" "$work/spin.py" 2>"$out.err" &
    starver=$!
    if [ "$way" = term ]; then
      for _ in $(seq 300); do [ -s "$out.starve/held.pids" ] && break; sleep 0.1; done
      sleep 1
      kill -TERM "$starver"
    fi
    wait "$starver"
    status=$?
    [ "$status" -eq "$expected" ] || fail "by $by, $way: exit status $status, not $expected: $(cat "$out.err")"
    pids=$(cat "$out.starve/held.pids" 2>/dev/null)
    [ -n "$pids" ] || fail "by $by, $way: the program never started"
    for pid in $pids; do
      for _ in $(seq 50); do [ -e "/proc/$pid" ] || break; sleep 0.1; done
      [ -e "/proc/$pid" ] && fail "by $by, $way: the program is left: $(ps -o pid=,stat=,args= -p "$pid")" &&
        kill -KILL "$pid"
    done
    [ -z "$(left_groups "$starver")" ] || fail "by $by, $way: cgroups left: $(left_groups "$starver")"
  done
done

# A cgroup that a killed run left (a starver's pid that no process has).
if [ "${ways[0]}" = cgroup ]; then
  sh -c true & gone=$!
  wait "$gone"
  for parent in $parents; do mkdir "$parent/merix-starved-$gone-1-1"; done
  "$starve" --percent 50 --by cgroup --program /bin/true --work "$work/sweep" -- /bin/true 2>/dev/null ||
    fail "the run after a killed one failed"
  [ -z "$(left_groups "$gone")" ] || fail "a killed run's cgroup was not removed: $(left_groups "$gone")"
fi

[ "$failures" -eq 0 ] && echo "starve.py holds, passes the exit status and cleans up (${ways[*]})"
exit $((failures > 0))
