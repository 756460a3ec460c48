#!/bin/bash
# Whole-game sessions on a starved machine: each session script runs, all at
# once, with merix alone held to <percent> of one processor (starve.py), as
# on a slow machine or one busy with other work, while the scripts, their
# checks and the display run free, so that a session that races the machine
# fails on any machine:
#   starved_sessions.sh <percent> <limit seconds> <generator> <merix> <work folder> \
#                       <source folder> <session script>...
# Each session works in <work folder>/<script's name>. A session that fails
# has its output printed. Each passing one shows that merix was held: its
# last run's pace report (which every run here makes) gives merix at most
# twice <percent> and a point of a processor, where one left free uses far
# more in space.
set -u
percent=$1 limit_seconds=$2 generator=$3 merix=$4 work=$5 source=$6
shift 6
export MX_PACE_REPORT=1
# A session's bounds on merix's pace do not hold for a merix held so.
export SESSION_HELD_PERCENT=$percent

rm -rf "$work"
mkdir -p "$work"
runners=() names=()
for script in "$@"; do
  name=${script%.sh}
  names+=("$name")
  "$source/tests/whole_game/starve.py" --percent "$percent" --limit "$limit_seconds" \
    --program "$merix" --work "$work/$name.starve" -- \
    "$source/tests/whole_game/$script" "$generator" "$merix" "$work/$name" "$source" \
    >"$work/$name.out" 2>&1 &
  runners+=($!)
done
trap 'kill -TERM "${runners[@]}" 2>/dev/null; wait; exit 143' TERM INT HUP

failed=0
for i in "${!runners[@]}"; do
  name=${names[$i]}
  wait "${runners[$i]}"
  status=$?
  used=$(sed -n 's/^pace: merix used \([0-9.]*\) of a core.*/\1/p' "$work/$name/bin/merix.log" 2>/dev/null)
  if [ "$status" -ne 0 ]; then
    echo "FAIL: $name with merix at $percent% of a processor, exit status $status:"
    sed 's/^/  /' "$work/$name.out"
    failed=1
  elif [ -z "$used" ] || ! awk -v used="$used" -v percent="$percent" \
                              'BEGIN { exit !(used <= 2 * percent / 100 + 0.01) }'; then
    echo "FAIL: $name passed, but merix was not held to $percent% of a processor" \
         "(its last run's pace report: ${used:-none})"
    failed=1
  else
    echo "PASS: $name with merix at $percent% of a processor (it used $used)," \
         "$(grep -m1 '^starve:' "$work/$name.out" | sed 's/.* by //'): $(tail -n 1 "$work/$name.out")"
  fi
done
exit "$failed"
