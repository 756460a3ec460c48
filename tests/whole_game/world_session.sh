#!/bin/bash
# The real merix on a generated synthetic install, from the hub to the world
# screen and back:
#   world_session.sh <generator> <merix> <work folder> <source folder>
# The game's settings show every movie doubled; the opening movie's first
# doubled picture equals its golden picture.
# A click on the hub's star map opens the world screen on the grid map with
# its view turning; two clicks on the view's reset button stop it and set
# its angles. Clicks then show the cell view of the start's cell, the system
# view of one of its suns with its planets, the picture of its cloud and
# the small view of one of the sun's planets, each equal to its golden
# picture; the journey panel, opened, equals its golden picture, and its
# Engage button starts a journey to the planet: the hub shows the journey
# under way in its view (equal to its golden picture) until the ship
# arrives and the view closes. A click on the hub's library
# opens the entry library: its folder of worlds opened, the page of a sun
# with its picture equals its golden picture, and the first exit goes back
# to the hub. The hub's crew deck opens its menu, whose movies entry opens
# the replay screen, which now lists the departure movie that the journey
# played: it plays again to its end, the logo is started after it and met
# by an Escape, and the exit goes back to the hub. The menu's party entry
# opens the party screen: its lists shown, a double press on the walker
# pool's first row calls the pilot in through the door, the screen then
# equals its golden picture, and the door's menu goes back to the hub,
# where the game menu quits the game. Every click and shot comes at a moment of the game's flow: the
# n-th entry into a handler that the click before led to, or a movie's
# start. The run reports the slowest world-screen pass while the view turns
# and the slowest movie frame, each against the game's own period for it.
set -u
generator=$1 merix=$2 work=$3 source=$4
source "$source/tests/whole_game/session.sh"
limit_seconds=200

# Places on the screen; the world screen's readout of the game's clock,
# which runs on further while a loaded machine draws, is left out of its
# pictures.
clock_readout=320,342,40,12
star_map=300,170
view_reset=62,428
grid_kind=140,390
cell_kind=140,420
system_kind=140,455
sun_in_cell=226,161
planet_in_system=98,76
cloud_in_cell=267,245
journey_panel=515,60
engage=514,175
library=500,170
worlds_row=88,90
arden_row=88,113
library_exit=546,385
crew_deck=130,170
movies_entry=475,119
logo_row=80,110
departure_row=80,142
replay_exit=544,446
party_entry=475,97
lists_view=30,330
first_walker=330,322
door=75,200
door_back=30,145
menu_button=25,432
quit_button=440,292
yes_box=235,176

# The shots: <moment> <golden picture>. The first doubled picture of the run
# is the opening movie's first scene, shown for many frames, so that a frame
# dropped at its start still leaves that scene on the screen.
shots=(call_frame_output_routine:2 movie_doubled
       world_map_kind_click:1 world_grid
       world_map_area_click:1 world_cell
       world_map_kind_click:3 world_system
       world_map_kind_click:5 world_place
       journey_panel_open:1 world_planet
       journey_engage_click:1 world_journey_panel
       world_travel_speed_check:3 journey_progress
       library_on_exit_button_1:1 library_page
       mode1_menu_click:1 party_screen)

# The replay screen's movies are timed by their starts (the player's fourth
# and fifth movie, after the intro's two and the departure), not by frames:
# a loaded machine drops late frames, so that counts of frames output do not
# say where a movie is. The logo is chosen well after the departure's end
# and ended by Escape early in its first second.
departure_start=N_movie_play:4
logo_start=N_movie_play:5
clicks=("$star_map,mode0_pass_handler:5+500"
        "$view_reset,world_screen_pass:40+300"
        "$view_reset,world_view_button_click:1+700"
        "$cell_kind,world_view_button_click:2+700"
        "$sun_in_cell,world_map_kind_click:1+700"
        "$system_kind,world_map_area_click:1+700"
        "$cell_kind,world_map_kind_click:2+700"
        "$cloud_in_cell,world_map_kind_click:3+700"
        "$system_kind,world_map_area_click:2+700"
        "$cell_kind,world_map_kind_click:4+700"
        "$sun_in_cell,world_map_kind_click:5+700"
        "$system_kind,world_map_area_click:3+700"
        "$planet_in_system,world_map_kind_click:6+700"
        "$journey_panel,world_map_area_click:4+1500"
        "$engage,journey_panel_open:1+700"
        "$library,mode0_view_toggle:2+1500"
        "$worlds_row,library_on_pass:1+2500"
        "$arden_row,library_on_row_click:1+1500"
        "$library_exit,library_on_row_click:2+1500"
        "$crew_deck,mode0_screen_run:3+1500"
        "$movies_entry,open_menu_dialog:1+1000"
        "$departure_row,open_choice_list:1+1500"
        "$logo_row,$departure_start+8000"
        "$replay_exit,$logo_start+4000"
        "$crew_deck,mode0_screen_run:4+1500"
        "$party_entry,open_menu_dialog:2+1000"
        "$lists_view,mode1_scene_step:20+300"
        "$first_walker,mode1_switch_view:2+700"
        "$first_walker,mode1_switch_view:2+850"
        "$door,mode1_walk_slot:1+1500"
        "$door_back,open_menu_dialog:3+1000"
        "$menu_button,mode0_screen_run:5+1500"
        "$quit_button,menu_lights_tick:5+300"
        "$yes_box,menu_quit_button:1+1500")

session_prepare
# Every movie doubled on a 640 x 480 screen: the game's settings choose that
# movie mode and the double-size option, and merix keeps the game's own movie
# mode.
sed -i 's/^Video=LO8$/Video=HI8/; s/^DPixel=OFF$/DPixel=ON/' "$work/install/hd/MERIX.INI"
[ "$(grep -c -e '^Video=HI8$' -e '^DPixel=ON$' "$work/install/hd/MERIX.INI")" = 2 ] ||
  fail "the settings do not double the movies"
printf '[game]\nFullMovies=0\nMovieColors=8\n' >>"$work/bin/merix_pc.ini"
export MX_SHOT=${MX_SHOT:-0}
MX_SHOT_AT=$(for ((i = 0; i < ${#shots[@]}; i += 2)); do printf '%s,' "${shots[$i]}"; done)
export MX_SHOT_AT=${MX_SHOT_AT%,}
MX_CLICK=$(IFS=';'; echo "${clicks[*]}")
export MX_CLICK
export MX_KEYS="$logo_start+300:01:100"
export MX_PACE_REPORT=1
unset MX_MOUSE
session_run "$limit_seconds"
session_check_log
for figure in "slowest world-screen pass while the view turns took" "slowest movie frame took"; do
  grep -q "^pace: $figure " "$work/bin/merix.log" || fail "no figure of the $figure"
done
grep "^pace: " "$work/bin/merix.log"
for ((i = 0; i < ${#shots[@]}; i += 2)); do
  moment=${shots[$i]}
  name=${shots[$((i + 1))]}
  areas=()
  [[ $name == world_* ]] && areas=("$clock_readout")
  session_check_golden "$work/bin/shots/${moment%:*}_${moment#*:}.bmp" "$name" "${areas[@]}"
done
grep -q "^test: key 01$" "$work/bin/merix.log" || fail "no Escape was sent to the replayed logo"
grep -q " mark_place_scanned$" "$work/entered.txt" || fail "the journey did not arrive"
session_check_install_unchanged
session_check_entered
echo "PASS: the world screen's grid map, cell view, system view, place picture, planet and" \
     "journey panel, a journey to the planet, the library's page, two replayed movies, the" \
     "party screen with a walker called in, back to the hub and the game's own end after ${SECONDS} s"
