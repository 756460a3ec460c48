#!/bin/bash
# Two space visits of the real merix on an install of the generator's drawing
# variant (--drawing), whose content reaches drawing routines that the
# common install leaves alone:
#   drawing_session.sh <generator> <merix> <work folder> <source folder>
# The player's ship's hull is of half-clear panels, the picture blits clip
# to the whole screen, the raider and the heavy announce themselves as
# a scene starts with streams of four-bit samples, of one channel and two,
# and the logo movie is a grey one. The settings file asks for movies in
# 640 x 480 with 15-bit colour (Video=HI15) at doubled pixels (DPixel=ON):
# the intro in colour and the logo in grey are drawn at half the screen's
# size into the doubled output's buffer, which doubles them onto the screen;
# a frame of each must equal its golden picture.
# From the hub the sky's hot spot leaves for the space screens, whose 3D
# view (at the game's own resolution) draws that ship blended with what
# lies behind it in every finish of its hull: the
# mode-7 screen's first frame, which every run draws alike, must equal its
# golden picture. F1 opens the ship view, whose detail switch and OK write
# the keys file (put back before the install is checked). Back on the
# mode-7 screen, Esc asks whether to quit: the box, its pictures drawn
# through the clipped blit with their key colour left out, and the panels
# below it must equal its golden picture; its no answers it and the panels'
# leave button ends the visit. A second visit from the hub starts with the
# keys file's detail, now doubled pixels, whose blended spans draw the hull
# a few seconds; its leave button ends it and the game quits through the
# hub's menu. Checked besides: the log, the install unchanged, and that the
# blended spans of both depth modes at both details, the keyed blit and the
# four-bit decoders of both channel counts were entered, and the drawing
# script of the ships' picture object's model, which its load runs.
set -u
generator=$1 merix=$2 work=$3 source=$4
source "$source/tests/whole_game/session.sh"
limit_seconds=90

# The doubled output's third frame of the intro (26 frames, its first
# picture in the first 20), and the logo (6 frames, its picture in the
# first) as its fourth frame is decoded. A movie late on the clock decodes
# every frame but leaves out the doubled output of some, which a loaded
# machine's does: the decoded frames are counted, not the output ones.
intro_moment=output_movie_frame_16:3
logo_moment=movie_output_frame:30
hub_moment=mode0_pass_handler:5
space_moment=space_input_step:1
ship_view_moment=upscale_3d_view_entry:20
# The box waits for the button released first: the third wait of the run,
# after the hub's and the space screens' own. Around it the scanner and the
# 3D view follow the ships, which have moved by then: left out.
box_moment=mouse_wait_released:3
box_surroundings="0,0,120,380 520,0,120,380 120,0,400,65 120,335,400,45"

session_generator_options=(--drawing)
session_prepare
settings="$work/install/hd/MERIX.INI"
sed -i 's/^Video=LO8$/Video=HI15/; s/^DPixel=OFF$/DPixel=ON/' "$settings"
grep -q '^Video=HI15$' "$settings" && grep -q '^DPixel=ON$' "$settings" ||
  fail "the install's settings have no Video=LO8 and DPixel=OFF lines to switch"
keys_file="$work/install/hd/KEYS.DAT"
cp "$keys_file" "$work/keys_before.dat"
echo "RenderScale=1" >> "$work/bin/merix_pc.ini"
unset MX_SHOT
export MX_SHOT_AT="$intro_moment,$logo_moment,$space_moment,$box_moment"
# F1 at the space screens' tenth input step; Esc a while after the ship
# view has closed.
export MX_KEYS="space_input_step:10+500:3b:100;ship_view_teardown:1+2500:01:100"
# The hub's space hot spot; in the ship view its detail switch and OK; the
# box's no, then the leave button; back at the hub, the hot spot again and
# the second visit's leave button; back at the hub, the way out.
export MX_CLICK="570,50,$hub_moment+500;340,180,$ship_view_moment+300;500,375,$ship_view_moment+900;435,311,space_confirm_box:1+800;40,415,space_confirm_box:1+2000;570,50,>mode0_pass_handler:1+2000;40,415,space_mode_startup:2+6000;25,432,>mode0_pass_handler:1+2000;440,292,menu_lights_tick:5+300;235,176,menu_quit_button:1+1500"
session_run "$limit_seconds"
session_check_log
session_check_golden "$work/bin/shots/${intro_moment%:*}_${intro_moment#*:}.bmp" drawing_intro_doubled
session_check_golden "$work/bin/shots/${logo_moment%:*}_${logo_moment#*:}.bmp" drawing_logo_grey
session_check_golden "$work/bin/shots/${space_moment%:*}_${space_moment#*:}.bmp" drawing_space_blended
session_check_golden "$work/bin/shots/${box_moment%:*}_${box_moment#*:}.bmp" drawing_confirm_box \
  $box_surroundings
grep -q "^[0-9A-F]\{8\} space_teardown$" "$work/entered.txt" || fail "the space visits were not torn down"
# The half-clear hull's finishes: at full detail textured of both families
# (lit at every corner, as a whole, unlit), shaded and flat, with and
# without the depth test (span groups 3 and 7); at doubled pixels those
# that the second visit's first frames draw (groups 1 and 5). The box's
# pictures through the keyed blit.
blended_spans() {
  local group=$1 kind
  shift
  for kind in "$@"; do
    grep -q "^[0-9A-F]\{8\} span_group${group}_kind${kind}$" "$work/entered.txt" ||
      fail "the blended hull did not reach span_group${group}_kind${kind}"
  done
}
blended_spans 3 7 8 9 16 17 18 23 24 25
blended_spans 7 7 8 9 16 17 18 23 24 25
blended_spans 1 7 8 9 16 18
blended_spans 5 7 9 16 18
grep -q "^[0-9A-F]\{8\} blit_keyed_rows$" "$work/entered.txt" || fail "no picture was drawn clipped"
grep -q "^[0-9A-F]\{8\} run_draw_script$" "$work/entered.txt" ||
  fail "the picture object's model was loaded without running its drawing script"
grep -q '^video: VESA mode 110 (640x480)$' "$work/bin/merix.log" ||
  fail "no movie played in the 15-bit VESA mode"
# The movies in 15-bit colour, of colour and of grey, through the doubled
# output.
for entry in put_block_rgb15 put_block_grey15 output_movie_frame_16; do
  grep -q "^[0-9A-F]\{8\} $entry\$" "$work/entered.txt" || fail "the movies did not reach $entry"
done
for decoder in decode_adpcm_mono decode_adpcm_stereo; do
  grep -q "^[0-9A-F]\{8\} $decoder$" "$work/entered.txt" || fail "no start sound reached $decoder"
done
cp "$work/keys_before.dat" "$keys_file"
session_check_install_unchanged
session_check_entered
echo "PASS: the blended hull at both details, the confirm box's clipped pictures and the ways back after ${SECONDS} s"
