#!/usr/bin/env bash
# starve.py on a busy program (a copy of python3 spinning), by a cgroup quota
# where this machine lets one be made and by signals: the program, started
# from a folder the command chose, runs linked there and is held to about
# its share of a processor while the command runs free, and the command's
# exit status comes through. On each way out, the limit, a SIGTERM and a
# command that leaves the program running (as a session script that fails
# leaves merix, under `timeout` in a process group of its own), the program
# is left neither stopped nor running and the cgroup is gone. A cgroup left
# by a killed run is removed by the next.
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
# runs whose starver is gone.
parents=$(python3 -c 'import runpy, sys
for _, folder in runpy.run_path(sys.argv[1])["cgroup_parents"](): print(folder)' "$starve")
left_groups() {
  local parent group owner
  for parent in $parents; do
    for group in "$parent"/merix-starved-*; do
      [ -d "$group" ] || continue
      owner=${group##*/merix-starved-}
      [ -e "/proc/${owner%%-*}" ] || echo "$group"
    done
  done
}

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
    [ -z "$(left_groups)" ] || fail "by $by, $way: cgroups left: $(left_groups)"
  done
done

# A cgroup that a killed run left (a starver's pid that no process has).
if [ "${ways[0]}" = cgroup ]; then
  sh -c true & gone=$!
  wait "$gone"
  for parent in $parents; do mkdir "$parent/merix-starved-$gone-1"; done
  "$starve" --percent 50 --by cgroup --program /bin/true --work "$work/sweep" -- /bin/true 2>/dev/null ||
    fail "the run after a killed one failed"
  [ -z "$(left_groups)" ] || fail "a killed run's cgroup was not removed: $(left_groups)"
fi

[ "$failures" -eq 0 ] && echo "starve.py holds, passes the exit status and cleans up (${ways[*]})"
exit $((failures > 0))
