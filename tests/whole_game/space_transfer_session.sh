#!/bin/bash
# The space visit's transfer buoy, in the real merix on a fresh synthetic
# install whose scene holds a buoy 200 units ahead of the player's ship,
# within its reach (the generator's --space-transfer):
#   space_transfer_session.sh <generator> <merix> <work folder> <source folder>
# From the hub the sky's hot spot leaves for the space screens. At the
# buoy's first step the player's ship stands within its reach: the screen
# fades out, the catalogue's movie 19 plays from the disc (a late frame of
# it against its golden picture) and the buoy puts the ship beside itself,
# beyond its reach, at rest, where the visit goes on: the mode-7 screen's
# panels some frames later against their golden picture. Esc and the quit
# box's yes end the game.
# Checked besides: the log (no fatal error, no missing resource or case, the
# whole shutdown, and no 3D pass left open across the movie), that the run
# changed no file of the install, and that the buoy carried the ship once:
# no second movie of the transfer.
set -u
generator=$1 merix=$2 work=$3 source=$4
source "$source/tests/whole_game/session.sh"
limit_seconds=240

hub_moment=mode0_pass_handler:5
# The intro's 26 frames and the logo's 6 come first: the transfer's movie
# decodes the 33rd to the 50th frame, every one even when late on the
# clock. As the 50th is decoded the screen shows the 49th, the buoy's light
# at its largest. A second transfer would open a fourth movie.
movie_moment=movie_output_frame:50
second_transfer_moment=movie_open:4
after_moment=space_input_step:20

session_generator_options=(--space-transfer)
session_prepare
export MX_SHOT_AT="$movie_moment,$second_transfer_moment,$after_moment"
unset MX_SHOT
# The hub's space hot spot once the hub is up; Esc some frames after the
# transfer and the quit box's yes a while after it opened.
export MX_KEYS="space_input_step:30+300:01:100"
export MX_CLICK="570,50,$hub_moment+500;206,311,space_confirm_box:1+800"
session_run "$limit_seconds"
session_check_log
! grep -q "^hires: pass not closed before the flush" "$work/bin/merix.log" ||
  fail "a 3D pass was left open across the transfer's movie"
session_check_golden "$work/bin/shots/${movie_moment%:*}_${movie_moment#*:}.bmp" space_transfer_movie
# The panels beside the buoy; the 3D view above them, which the buoy's
# turn changes, left out.
session_check_golden "$work/bin/shots/${after_moment%:*}_${after_moment#*:}.bmp" space_transfer_beside \
  0,0,640,380
[ ! -f "$work/bin/shots/${second_transfer_moment%:*}_${second_transfer_moment#*:}.bmp" ] ||
  fail "the buoy carried the player's ship twice: beside the buoy it stood within its reach"
for entry in ship_kind6_step movie_catalogue_name_of ship_set_system_levels camera_force_shot \
             space_teardown; do
  grep -q "^[0-9A-F]\{8\} $entry$" "$work/entered.txt" || fail "the session did not reach $entry"
done
session_check_install_unchanged
session_check_entered
echo "PASS: the space visit's transfer buoy after ${SECONDS} s"
