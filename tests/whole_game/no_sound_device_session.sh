#!/bin/bash
# The real merix on a machine without a sound device:
#   no_sound_device_session.sh <generator> <merix> <work folder> <source folder>
# merix runs on the install (see session.sh) with an audio driver that SDL
# does not have, so no playback device opens. The sound driver says so in
# one line of the log and plays silently on a clock of its own; the intro's
# movies, whose pictures follow their sound's position, play to their ends
# on their own (no key is pressed) and the hub comes. Shots at moments of the
# game's flow: the intro's first frame (at the second frame's output) and the
# hub (its loop's fifth pass), equal to the golden pictures that
# whole_game_test.sh checks; scripted input then quits through the hub's
# game menu as whole_game_test.sh does, and merix ends with exit status 0.
# While a movie plays, the host rests between its frames: the movies use
# less than half a core (the pace report's share, MX_PACE_REPORT; a movie
# loop that spins takes a whole one, and a loaded machine gives it less).
# Checked besides: the log (no fatal error, the whole shutdown) and that the
# run changed no file of the install but the settings and saved games.
set -u
generator=$1 merix=$2 work=$3 source=$4
source "$source/tests/whole_game/session.sh"
limit_seconds=120
session_audio_driver=no_such_audio_driver

session_prepare
export MX_SHOT_AT=movie_output_frame:2,mode0_pass_handler:5
export MX_CLICK="$session_hub_to_quit_clicks" MX_PACE_REPORT=1
unset MX_KEYS MX_SHOT
session_run "$limit_seconds"
session_check_log

log="$work/bin/merix.log"
[ "$(grep -c '^sound: cannot open audio: .*no_such_audio_driver.* (playing silently at 44100 Hz)$' "$log")" -eq 1 ] ||
  fail "the missing device is not the one line of the log that says it plays silently"

movie_share=$(sed -n 's/^pace: the movies: \([0-9.]*\) of a core.*/\1/p' "$log")
[ -n "$movie_share" ] || fail "the pace report gives no share of a core for the movies"
awk -v share="$movie_share" 'BEGIN { exit !(share < 0.5) }' ||
  fail "the movies used $movie_share of a core: their loop spins instead of resting"
grep "^pace: the movies" "$log"

shots="$work/bin/shots"
session_check_golden "$shots/movie_output_frame_2.bmp" intro
session_check_golden "$shots/mode0_pass_handler_5.bmp" hub
session_check_install_unchanged
session_check_entered
echo "PASS: without a sound device the intro played through to the hub, and the game's own" \
     "end after ${SECONDS} s"
