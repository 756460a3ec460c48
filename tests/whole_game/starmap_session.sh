#!/bin/bash
# The star map of the real merix on a freshly generated synthetic install:
#   starmap_session.sh <generator> <merix> <work folder> <source folder>
# From the hub a click on the star map opens the world screen on the grid
# map with its view turning; two clicks on the view's reset button stop it.
# The cursor's six arrows move it a cell along each axis and back. The cell
# view of the start's cell shows its places: two of them chosen (the place
# panel shows their texts), then its first sun, the system view
# shows the sun's row of planets and moons, and each planet or moon clicked
# has its surface made and drawn as a globe under the row (the classes of
# the install's planets give them craters, bands, clouds or relief). The
# second sun of the cell is chosen and its system shown the same way; the
# journey panel opened, its speed is turned up and down. Back on the grid
# map, the filter panel's toggles switch the item list off (the grid's wire
# scene is drawn), the box on, marks and names, and one region. The second
# leave button opens the library, whose place button goes back to the world
# screen; its first leave button goes back to the hub, whose menu quits the
# game. Golden pictures: the place panel with the first place's text and
# the first sun's system's, the system view with its first planet's globe, and
# the filter panel over the grid's wire scene. Each click and shot comes at
# a moment of the game's flow: the n-th entry into the handler that the
# click before led to.
# Checked besides: the log (no fatal error, no missing resource or case, the
# whole shutdown), the entries that each step reaches, that the run changed
# no file of the install but the settings and saved games, and the registry
# entries the run entered.
set -u
generator=$1 merix=$2 work=$3 source=$4
source "$source/tests/whole_game/session.sh"
limit_seconds=120

# Places on the screen; the world screen's readout of the game's clock,
# which runs on further while a loaded machine draws, is left out of its
# pictures.
clock_readout=320,342,40,12
star_map=300,170
view_reset=62,428
x_up=205,386 y_up=237,386 z_up=269,386
x_down=205,459 y_down=237,459 z_down=269,459
grid_kind=140,390
cell_kind=140,420
system_kind=140,455
first_sun=226,161
first_place=170,145
second_place=194,185
second_sun=131,230
filter_panel=600,60
journey_panel=515,60
speed_up=509,106
speed_down=509,135
list_toggle=460,110 box_toggle=460,135 region_toggle=460,178
marks_toggle=460,317 names_toggle=460,340
leave=549,385
to_library=549,416
place_button=546,417
hub_menu=25,432
quit_button=440,292
yes_box=235,176

# The bodies of the two systems by their centres on the row.
first_system_bodies=(187,76 184,58 94,56)
second_system_bodies=(117,76 177,76 257,76 327,76 304,67)

clicks=("$star_map,mode0_pass_handler:5+500"
        "$view_reset,world_screen_pass:40+300"
        "$view_reset,world_view_button_click:1+700"
        "$x_up,world_view_button_click:2+700"
        "$y_up,world_cursor_x_up:1+500"
        "$z_up,world_cursor_y_up:1+500"
        "$x_down,world_cursor_z_up:1+500"
        "$y_down,world_cursor_x_down:1+500"
        "$z_down,world_cursor_y_down:1+500"
        "$cell_kind,world_cursor_z_down:1+700"
        "$first_place,world_map_kind_click:1+700"
        "$second_place,world_map_area_click:1+700"
        "$first_sun,world_map_area_click:2+700"
        "$system_kind,world_map_area_click:3+700")
# The bodies of a system, clicked one after the other once the system view
# is drawn: the first at the n-th kind click, the others each once the
# click before it has made its globe.
area_clicks=3
click_bodies() {
  local kind_click=$1 body moment
  shift
  moment=world_map_kind_click:$kind_click+1200
  for body in "$@"; do
    clicks+=("$body,$moment")
    area_clicks=$((area_clicks + 1))
    moment=world_map_area_click:$area_clicks+1500
  done
}
click_bodies 2 "${first_system_bodies[@]}"
clicks+=("$cell_kind,world_map_area_click:$area_clicks+1500"
         "$second_sun,world_map_kind_click:3+700"
         "$system_kind,world_map_area_click:$((area_clicks + 1))+700")
area_clicks=$((area_clicks + 1))
click_bodies 4 "${second_system_bodies[@]}"
# The journey panel's speed of the first drive: up twice, then down.
clicks+=("$journey_panel,world_map_area_click:$area_clicks+1500"
         "$speed_up,journey_panel_open:1+700"
         "$speed_up,journey_speed_up_click:1+1600"
         "$speed_down,journey_speed_up_click:2+1600"
         "$grid_kind,journey_speed_down_click:1+1000"
         "$filter_panel,world_map_kind_click:5+700"
         "$list_toggle,world_open_filter_panel:1+700"
         "$box_toggle,world_filter_button:1+700"
         "$marks_toggle,world_filter_button:2+700"
         "$names_toggle,world_filter_button:3+700"
         "$region_toggle,world_filter_button:4+700"
         "$to_library,world_filter_button:5+700"
         "$place_button,library_on_pass:1+1000"
         "$leave,world_build_screen_controls:2+1500"
         "$hub_menu,>mode0_pass_handler:1+700"
         "$quit_button,menu_lights_tick:5+300"
         "$yes_box,menu_quit_button:1+800")

# The shots: <moment> <golden picture>. The place panel with the first
# place's text and then the first sun's system's, each as the next click
# comes. The system view with its first
# planet's globe as the next pass is about to turn it: the first globe of
# the run is drawn unturned, and each pass after it turns it by the clock.
# The grid map's wire scene with the filter panel, its toggles switched, as
# the game takes the last toggle's click.
shots=(world_map_area_click:2 starmap_first_place
       world_map_kind_click:2 starmap_sun
       globe_stamp_time:1 starmap_system
       world_filter_button:5 starmap_filters)

session_prepare
export MX_SHOT=${MX_SHOT:-0}
MX_SHOT_AT=$(for ((i = 0; i < ${#shots[@]}; i += 2)); do printf '%s,' "${shots[$i]}"; done)
export MX_SHOT_AT=${MX_SHOT_AT%,}
MX_CLICK=$(IFS=';'; echo "${clicks[*]}")
export MX_CLICK
unset MX_KEYS MX_MOUSE
session_run "$limit_seconds"
session_check_log
for ((i = 0; i < ${#shots[@]}; i += 2)); do
  moment=${shots[$i]}
  session_check_golden "$work/bin/shots/${moment%:*}_${moment#*:}.bmp" "${shots[$((i + 1))]}" \
                       "$clock_readout"
done
# What each step reached, by the entries it enters: the cursor's arrows,
# the places' texts of the cell (the base's numbers, a moon's pair), every
# kind of surface, the journey panel's speed buttons, the filter panel with
# the grid's wire scene, the library and back, the way out.
steps=("the cursor's arrows:world_cursor_x_up world_cursor_x_down world_cursor_y_up"
       "world_cursor_y_down world_cursor_z_up world_cursor_z_down world_cursor_moved"
       "the places' texts:build_dialog_text_numbers build_dialog_text_pair"
       "the surfaces:surface_pass_cratered surface_pass_banded_spots surface_pass_clouded"
       "surface_pass_banded_noise surface_pass_banded_trails height_map_generate surface_halve"
       "planet_render_globe"
       "the journey panel:journey_speed_up_click journey_speed_down_click"
       "the filter panel:world_open_filter_panel world_filter_button world_draw_grid_scene"
       "map3d_draw_wire_scene"
       "the library and back:world_leave_to_mode5 library_on_place_button"
       "the leave button:world_leave_to_mode0")
step=""
for words in "${steps[@]}"; do
  [[ $words == *:* ]] && { step=${words%%:*}; words=${words#*:}; }
  for entry in $words; do
    grep -q " $entry$" "$work/entered.txt" || fail "$step did not reach $entry"
  done
done
session_check_install_unchanged
session_check_entered
echo "PASS: the world screen's cursor moved and back, the start's cell with two places' texts" \
     "and two suns, their systems with every kind of planet surface (the system view" \
     "with its first planet equal to its golden picture), the journey's speed turned up and" \
     "down, the filter panel over the grid's wire scene (equal to its golden picture), the" \
     "library and back, the way back to the hub and the game's own end after ${SECONDS} s"
