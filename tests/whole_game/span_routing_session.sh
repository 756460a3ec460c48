#!/bin/bash
# Two space visits of the real merix on an install of the generator's drawing
# and span routing variants (--drawing --span-routing), whose 3D engine data
# routes the faces of the fogless space scene to the span routines that look
# the fog row up too, and whose projection moves the points up and to the
# left, over the view's left and top edges:
#   span_routing_session.sh <generator> <merix> <work folder> <source folder>
# The game's own 3D pass draws the view (RenderScale=1: the runtime's
# high-resolution pass moves the view's centre by its own (scale - 1) / 2
# pixels, which puts the corners on the left and top planes back on the
# view's edges). From the hub the
# sky's hot spot leaves for the space screens: their first frame, which
# every run draws alike, shows the heavy at the 3D view's top left corner,
# cut at the view's left and top edges, and must equal its golden picture.
# F1 opens the ship view, whose detail switch goes to doubled pixels and OK
# back to the space screens, which write the keys file (put back before the
# install is checked) and draw at doubled pixels until the panels' leave
# button ends the visit. A second visit from the hub starts at the keys
# file's detail, doubled pixels, whose frames draw the player's half-clear
# hull blended; its leave button ends it and the game quits through the
# hub's menu. Checked besides: the log, the install unchanged, and that the
# second routing's span routines of every span group, the fogged left-edge
# steps and the clips at the screen's left and top edges were entered.
set -u
generator=$1 merix=$2 work=$3 source=$4
source "$source/tests/whole_game/session.sh"
limit_seconds=90

hub_moment=mode0_pass_handler:5
space_moment=space_input_step:1
ship_view_moment=upscale_3d_view_entry:20

session_generator_options=(--drawing --span-routing)
session_prepare
keys_file="$work/install/hd/KEYS.DAT"
cp "$keys_file" "$work/keys_before.dat"
echo "RenderScale=1" >> "$work/bin/merix_pc.ini"
unset MX_SHOT
export MX_SHOT_AT="$space_moment"
# F1 at the space screens' tenth input step.
export MX_KEYS="space_input_step:10+500:3b:100"
# The hub's space hot spot; in the ship view its detail switch's doubled
# half and OK; the panels' leave button; back at the hub, the hot spot again
# and the second visit's leave button; back at the hub, the way out.
export MX_CLICK="570,50,$hub_moment+500;340,180,$ship_view_moment+300;500,375,$ship_view_moment+900;40,415,ship_view_teardown:1+2500;570,50,mode0_screen_run:2+2000;40,415,space_mode_startup:2+5000;25,432,mode0_screen_run:3+2000;440,292,menu_lights_tick:5+300;235,176,menu_quit_button:1+1500"
session_run "$limit_seconds"
session_check_log
session_check_golden "$work/bin/shots/${space_moment%:*}_${space_moment#*:}.bmp" span_routing_space
grep -q "^[0-9A-F]\{8\} space_teardown$" "$work/entered.txt" || fail "the space visits were not torn down"
entered() {
  local entry
  for entry in "$@"; do
    grep -q "^[0-9A-F]\{8\} $entry$" "$work/entered.txt" || fail "the visits did not reach $entry"
  done
}
# The second routing's kinds that every run reaches: fixed fog rows in the
# blended span groups (the half-clear hull), walked ones in the opaque span
# groups (the other ships), at full detail and at doubled pixels.
for group in 1 3 5 7; do
  entered span_group${group}_kind{1,5,10,14,19,25}
done
for group in 2 4 6 8; do
  entered span_group${group}_kind{2,4,6,11,13,15,20,25}
done
entered {step,turn}_left_edge_{lft,ft,lf}
entered clip_polygon_screen_{left,top}
cp "$work/keys_before.dat" "$keys_file"
session_check_install_unchanged
session_check_entered
echo "PASS: the second span routing at both details and the screen's left and top clips after ${SECONDS} s"
