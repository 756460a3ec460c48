#!/bin/bash
# Two space visits of the real merix on each of two installs of the
# generator's drawing and span routing variants, whose 3D engine data routes
# the faces of the fogless space scene to the span routines that look the fog
# row up too, and whose projection moves the points up and to the left, over
# the view's left and top edges:
#   span_routing_session.sh <generator> <merix> <work folder> <source folder>
# The first install (--drawing --span-routing) routes them to the routines
# of a fixed fog row in the blended span groups and of a walked one in the
# opaque span groups, the second (--walked-blended-fog besides) the other way
# round: a span group's table names one routine for each polygon mode and
# whether the light varies along a row, so the scene's faces, of five modes,
# choose at most eight routines of a group in a run, of the sixteen that the
# two routings name.
# The game's own 3D pass draws the view (RenderScale=1: the runtime's
# high-resolution pass moves the view's centre by its own (scale - 1) / 2
# pixels, which puts the corners on the left and top planes back on the
# view's edges). From the hub the
# sky's hot spot leaves for the space screens: their first frame, which
# every run draws alike, shows the heavy at the 3D view's top left corner,
# cut at the view's left and top edges, and must equal its golden picture
# (both routings draw the same picture).
# F1 opens the ship view, whose detail switch goes to doubled pixels and OK
# back to the space screens, which write the keys file (put back before the
# install is checked) and draw at doubled pixels until the panels' leave
# button ends the visit. A second visit from the hub starts at the keys
# file's detail, doubled pixels, whose frames draw the player's half-clear
# hull blended; its leave button ends it and the game quits through the
# hub's menu. Checked besides: the logs, the installs unchanged, and that
# each routing's span routines of every span group, the fogged left-edge
# steps and the clips at the screen's left and top edges were entered.
set -u
generator=$1 merix=$2 work=$3 source=$4
source "$source/tests/whole_game/session.sh"
limit_seconds=90

hub_moment=mode0_pass_handler:5
space_moment=space_input_step:1
ship_view_moment=upscale_3d_view_entry:20

# visits <name>: the two visits on the install in "$work/install", checked;
# the entries they entered kept in "$work/entered_<name>.txt".
visits() {
  local keys_file="$work/install/hd/KEYS.DAT" shot="$work/bin/shots/${space_moment%:*}_${space_moment#*:}.bmp"
  cp "$keys_file" "$work/keys_before.dat"
  rm -f "$shot"
  session_run "$limit_seconds"
  session_check_log
  session_check_golden "$shot" span_routing_space
  grep -q "^[0-9A-F]\{8\} space_teardown$" "$work/entered.txt" || fail "the space visits were not torn down"
  cp "$work/keys_before.dat" "$keys_file"
  session_check_install_unchanged
  session_check_entered
  mv "$work/entered.txt" "$work/entered_$1.txt"
}

session_generator_options=(--drawing --span-routing)
session_prepare
echo "RenderScale=1" >> "$work/bin/merix_pc.ini"
unset MX_SHOT
export MX_SHOT_AT="$space_moment"
# F1 at the space screens' tenth input step.
export MX_KEYS="space_input_step:10+500:3b:100"
# The hub's space hot spot; in the ship view its detail switch's doubled
# half and OK; the panels' leave button; back at the hub, the hot spot again
# and the second visit's leave button; back at the hub, the way out.
export MX_CLICK="570,50,$hub_moment+500;340,180,$ship_view_moment+300;500,375,$ship_view_moment+900;40,415,ship_view_teardown:1+2500;570,50,>mode0_pass_handler:1+2000;40,415,space_mode_startup:2+5000;25,432,>mode0_pass_handler:1+2000;440,292,menu_lights_tick:5+300;235,176,menu_quit_button:1+1500"
visits second
rm -rf "$work/install"
session_generator_options=(--drawing --span-routing --walked-blended-fog)
session_generate_install
visits third
# entered <routing> <entry>...: the visits on the routing's install entered
# every entry named.
entered() {
  local routing=$1 entry
  shift
  for entry in "$@"; do
    grep -q "^[0-9A-F]\{8\} $entry$" "$work/entered_$routing.txt" ||
      fail "the visits of the $routing routing did not reach $entry"
  done
}
# The kinds that every run reaches: in the blended span groups (the
# half-clear hull) those of a fixed light row, in the opaque span groups
# (the other ships) those of a fixed light row and of a walked one, at full
# detail and at doubled pixels.
for group in 1 3 5 7; do
  entered second span_group${group}_kind{1,5,10,14,19,25}
  entered third span_group${group}_kind{2,6,11,15,20,25}
done
for group in 2 4 6 8; do
  entered second span_group${group}_kind{2,4,6,11,13,15,20,25}
  entered third span_group${group}_kind{1,3,5,10,12,14,19,25}
done
entered second {step,turn}_left_edge_{lft,ft,lf} clip_polygon_screen_{left,top}
sort -u "$work"/entered_*.txt > "$work/entered.txt"
echo "PASS: the second and third span routings at both details and the screen's left and top clips after ${SECONDS} s"
