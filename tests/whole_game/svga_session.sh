#!/bin/bash
# The real merix on the SVGA path of the game's video library:
#   svga_session.sh <generator> <merix> <work folder> <source folder>
# The session's install has its settings file switched, in the file's own
# key=value lines, to the video library's driver file (UniVESA) and to
# movies in 640 x 480 with 16-bit colour (Video=HI16). The game then loads
# the driver file at start-up (its listing held on the console for a while),
# plays the intro and the logo in the VESA mode, written bank by bank through
# the VESA window that the bank routine of the movie player's chipset moves,
# and reaches the hub; scripted input quits through the hub's game menu as
# whole_game_test.sh does. Shots at moments of the game's flow: the intro's
# first frame (at the second frame's output) and the hub (its loop's fifth
# pass), which must equal their golden pictures; the hub's is the one that
# whole_game_test.sh checks.
# Checked besides: the log (the driver file opened and listed, the movies'
# VESA mode, no fatal error, the whole shutdown), the entries that only this
# path enters, and that the run changed no file of the install but the
# settings and saved games.
set -u
generator=$1 merix=$2 work=$3 source=$4
source "$source/tests/whole_game/session.sh"
limit_seconds=120

session_prepare
settings="$work/install/hd/MERIX.INI"
sed -i 's/^UniVESA=OFF$/UniVESA=ON/; s/^Video=LO8$/Video=HI16/' "$settings"
grep -q '^UniVESA=ON$' "$settings" && grep -q '^Video=HI16$' "$settings" ||
  fail "the install's settings have no UniVESA=OFF and Video=LO8 lines to switch"

export MX_SHOT_AT=movie_output_frame:2,mode0_pass_handler:5
export MX_CLICK="$session_hub_to_quit_clicks"
unset MX_KEYS MX_SHOT
session_run "$limit_seconds"
session_check_log

log="$work/bin/merix.log"
grep -q "^dos: open 'VD.VID' -> " "$log" || fail "the game did not open the video driver file"
grep -q '^Driver Synthetic driver' "$log" || fail "the game did not list the video driver"
grep -q '^video: VESA mode 111 (640x480)$' "$log" || fail "no movie played in the 16-bit VESA mode"

shots="$work/bin/shots"
session_check_golden "$shots/movie_output_frame_2.bmp" svga_intro
session_check_golden "$shots/mode0_pass_handler_5.bmp" hub

# The driver file loaded and released, the movie player's bank routine
# chosen through the VESA mode query and moving the window, and the movie
# written in 16-bit colour.
for entry in video_config_load filter_mode_list vesa_set_dac_width video_config_release \
             select_bank_routine vesa_get_mode_info bank_set_vesa put_block_rgb16; do
  grep -q " $entry\$" "$work/entered.txt" || fail "the SVGA path did not enter $entry"
done
session_check_install_unchanged
session_check_entered
echo "PASS: the video driver file loaded, the intro in 16-bit VESA colour and the hub at" \
     "their moments, and the game's own end after ${SECONDS} s"
