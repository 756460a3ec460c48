#!/bin/bash
# The drawing variant's grey logo movie in the game's own movie mode:
#   grey_movie_session.sh <generator> <merix> <work folder> <source folder>
# merix runs on an install of the generator's drawing variant (--drawing)
# with its settings as written (Video=LO8: movies in mode 13h with 256
# colours). The intro plays in colour; the logo, a grey movie, loads a ramp
# of greys into the palette range above the game's colours and is drawn
# through it: a frame of the logo (its picture in the first of six) must
# equal its golden picture. The hub comes, and scripted input quits through
# its game menu as whole_game_test.sh does. Checked besides: the log, the
# grey ramp and the 8-bit grey output entered, and that the run changed no
# file of the install but the settings and saved games.
set -u
generator=$1 merix=$2 work=$3 source=$4
source "$source/tests/whole_game/session.sh"
limit_seconds=90

# The intro's 26 frames, then the logo's fourth.
logo_moment=movie_output_frame:30

session_generator_options=(--drawing)
session_prepare
grep -q '^Video=LO8$' "$work/install/hd/MERIX.INI" ||
  fail "the install's settings do not ask for movies in mode 13h"
export MX_SHOT_AT="$logo_moment"
export MX_CLICK="$session_hub_to_quit_clicks"
unset MX_KEYS MX_SHOT
session_run "$limit_seconds"
session_check_log
session_check_golden "$work/bin/shots/${logo_moment%:*}_${logo_moment#*:}.bmp" grey_logo
for entry in load_grey_ramp put_block_grey8; do
  grep -q "^[0-9A-F]\{8\} $entry\$" "$work/entered.txt" || fail "the grey logo did not reach $entry"
done
grep -q "^[0-9A-F]\{8\} mode0_pass_handler\$" "$work/entered.txt" || fail "the hub did not come"
session_check_install_unchanged
session_check_entered
echo "PASS: the grey logo through its ramp of greys, and the game's own end after ${SECONDS} s"
