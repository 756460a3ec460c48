#!/bin/bash
# Random play of the real merix on fresh synthetic installs:
#   random_play_session.sh <generator> <merix> <work folder> <source folder>
# Three runs, one after the other, each playing random input from one fixed
# seed (MX_RANDOM) for about half a minute: clicks and drags over the whole
# picture, half of them on the places that the sessions' scripts click, and
# keys (Esc, Enter, the function keys, letters, digits, arrows), each step
# some passes of the game's loops after the one before. The hub run plays
# from the start, through the intro. The yard run first takes the scripted
# way from the hub into the yard and chooses its use mode, and plays on the
# places that the location sessions click. The space run takes the hub's
# way to the space screens, on an install whose panels show their controls.
# A game that quits early is started again, from the seed's next number.
# A start fails on a fatal error of the game or of merix, an end of merix
# that is neither the game's own exit nor the end of the play, a
# sanitizer's report, and a hang: no step of the random input, whose steps
# come only while the game's loops pass, for twice the longest wait of a
# step (the plays that merix names) at the slowest pace of the run's loops
# (the milliseconds of each step's plays in its log), 20 s at least. The
# seed is printed
# with each start, and a failure tells how to play its start again:
#   MERIX_RANDOM_SEED=<seed> MERIX_RANDOM_RUNS=<run> ctest -R random_play ...
# The same seed gives the same input, step for step, though the game's
# clock, which follows the host's, may take it otherwise.
set -u
generator=$1 merix=$2 work=$3 source=$4
source "$source/tests/whole_game/session.sh"

seed=${MERIX_RANDOM_SEED:-22}
runs=(${MERIX_RANDOM_RUNS:-hub yard space})
play_seconds=28
# A game that quits is started again when this much of its run's play is
# left: a start costs ten seconds or more before its play.
least_restart_seconds=10
# The least time without a step that is a hang.
hang_seconds=20
# The scripted way into a run's screen, to the first random step.
way_in_limit_seconds=90

# The places that the sessions' scripts click (at moments), separated by ';'.
spots_of() {
  local scripts=("$@")
  grep -ohE '\b[0-9]{1,3},[0-9]{1,3},[a-z_0-9]+(:[0-9]+)?\+' \
       "${scripts[@]/#/$source/tests/whole_game/}" | cut -d, -f1,2 | sort -u | paste -sd';'
}
every_spot=$(cd "$source/tests/whole_game" && spots_of *.sh)
# The yard run's spots: the places that the location sessions click.
yard_spots=$(spots_of location_session.sh location_play_session.sh yard_scripts_session.sh)
[ -n "$every_spot" ] && [ -n "$yard_spots" ] || fail "no clicks found in the sessions' scripts"

base_work=$work
echo "random play from seed $seed, runs: ${runs[*]}"

# The count of the random input's steps in the log (0 before there is one),
# and the host milliseconds that the longest wait of a step takes at the pace
# of the latest steps: the time of the trailing steps that make up that many
# plays of the game's loops, over their plays, times the wait (0 before the
# first step).
random_steps_and_pace() {
  awk '/^test: random input from / { for (i = 1; i < NF; ++i) if ($i == "most") longest = $(i + 1) }
       /^test: random (press|release|mouse|key)/ {
         split($0, after, " after ")
         split(after[2], counts, " ")
         plays[++steps] = counts[1]
         ms[steps] = counts[3]
       }
       END {
         for (i = steps; i > 0 && played < longest; --i) { played += plays[i]; took += ms[i] }
         print steps + 0, (played > 0 ? int(took * longest / played) : 0)
       }' "$work/bin/merix.log" 2>/dev/null || echo "0 0"
}

# Ends the session with a failure of the start of run <run> from seed <seed>,
# with the line that plays it again.
fail_start() {
  local run=$1 seed=$2
  shift 2
  fail "$* (run $run from seed $seed; played again by the session's ctest line with" \
       "MERIX_RANDOM_SEED=$seed MERIX_RANDOM_RUNS=$run before it)"
}

# play_start <run> <seed> <seconds>: a fresh install for the run, merix
# started on it with the run's way in and random input from the seed, ended
# when its play has lasted the seconds (unless the game ends first), and
# checked; the seconds it played in `played_seconds`.
play_start() {
  local run=$1 seed=$2 seconds=$3 steps last_steps=0 last_step_at play_started="" ended_at_play=""
  local wait_ms slowest_wait_ms=0 overdue_seconds=$hang_seconds
  work="$base_work/$run"
  unset MX_CLICK MX_KEYS MX_MOUSE MX_SHOT MX_SHOT_AT
  session_generator_options=()
  local spots=$every_spot
  case $run in
    hub) ;;
    yard)
      # Into the yard, and its use mode chosen by the panel's button: the
      # gate, the crate and the bird are there to be taken and dragged.
      local way_in=("${session_hub_to_yard_steps[@]}" "168,437,location_tick:20+300")
      export MX_CLICK=$(IFS=';'; echo "${way_in[*]}")
      spots=$yard_spots ;;
    space)
      session_generator_options=(--space-controls)
      export MX_CLICK="570,50,mode0_pass_handler:5+500" ;;
    *) fail "no run $run" ;;
  esac
  session_prepare
  # The 3D view at the game's own resolution, as the space controls
  # session has it: the checked tree's frames come faster.
  [ "$run" = space ] && echo "RenderScale=1" >> "$work/bin/merix_pc.ini"
  export MX_RANDOM="$seed;$spots"
  # timeout's TERM is a backstop far past the way in, the play and a hang's
  # bound on a slow machine: the play's end and a hang end merix first.
  session_start $((way_in_limit_seconds + seconds + 10 * hang_seconds))
  last_step_at=$SECONDS
  while kill -0 "$session_runner" 2>/dev/null; do
    sleep 1
    read -r steps wait_ms < <(random_steps_and_pace)
    if [ "$steps" -ne "$last_steps" ]; then
      last_steps=$steps
      last_step_at=$SECONDS
      [ -n "$play_started" ] || play_started=$SECONDS
    fi
    if [ "$wait_ms" -gt "$slowest_wait_ms" ]; then
      slowest_wait_ms=$wait_ms
      overdue_seconds=$(((2 * slowest_wait_ms + 999) / 1000))
      [ "$overdue_seconds" -ge "$hang_seconds" ] || overdue_seconds=$hang_seconds
    fi
    if [ -z "$play_started" ]; then
      [ $((SECONDS - session_started)) -lt "$way_in_limit_seconds" ] ||
        fail_start "$run" "$seed" "no random step within $way_in_limit_seconds s: the way in" \
                   "did not finish ($(session_input_standing))"
    elif [ $((SECONDS - last_step_at)) -ge "$overdue_seconds" ]; then
      kill -TERM "$session_runner"
      fail_start "$run" "$seed" "a hang: no random step for $overdue_seconds s, where the" \
                 "longest wait of a step took $((slowest_wait_ms / 1000)) s at the run's slowest pace"
    elif [ $((SECONDS - play_started)) -ge "$seconds" ] && [ "$last_step_at" -eq "$SECONDS" ]; then
      # The play ends at a step that came within the last second, so that a
      # hang near its end is not ended with it.
      kill -TERM "$session_runner"
      ended_at_play=1
      break
    fi
  done
  wait "$session_runner"
  session_status=$?
  played_seconds=$((SECONDS - ${play_started:-$SECONDS}))
  local log="$work/bin/merix.log"
  grep -q "^FATAL:\|^game fatal:" "$log" &&
    fail_start "$run" "$seed" "a fatal error: $(grep -m1 '^FATAL:\|^game fatal:' "$log")"
  grep -q "Sanitizer\|runtime error" "$work/told.txt" &&
    fail_start "$run" "$seed" \
               "a sanitizer's report: $(grep -m1 'Sanitizer\|runtime error' "$work/told.txt")"
  case $session_status in
    143) [ -n "$ended_at_play" ] ||
           fail_start "$run" "$seed" "merix was ended by the session's time limit"
         grep -q "^ended by signal 15$" "$log" ||
           fail_start "$run" "$seed" "merix ended by TERM without its log's last line" ;;
    0) grep -q "^game finished$" "$log" ||
         fail_start "$run" "$seed" "merix ended with 0 without its shutdown" ;;
    *) fail_start "$run" "$seed" "merix ended with exit status $session_status" ;;
  esac
  read -r steps wait_ms < <(random_steps_and_pace)
  echo "run $run from seed $seed: $steps random steps over $played_seconds s" \
       "$([ "$session_status" -eq 0 ] && echo "(the game quit)")"
}

# play_run <run>: starts of the run until they have played play_seconds,
# from the session's seed and, after a game that quit with a while of the
# play left, from the next one.
play_run() {
  local run=$1 played=0 start_seed=$seed
  while [ $((play_seconds - played)) -ge "$least_restart_seconds" ]; do
    play_start "$run" "$start_seed" $((play_seconds - played))
    played=$((played + (played_seconds > 0 ? played_seconds : 1)))
    start_seed=$((start_seed + 1))
  done
}

for run in "${runs[@]}"; do play_run "$run"; done
echo "PASS: random play from seed $seed on the runs ${runs[*]}"
