#!/bin/bash
# The real merix on a generated synthetic install, from the hub to the world
# screen and back:
#   world_session.sh <generator> <merix> <work folder> <source folder>
# The game's settings show every movie doubled; the opening movie's first
# doubled picture equals its golden picture. The hub, finding the ship in
# the start's cell, plays the cell's sound and rolls its sightings (the
# install's world story: the generator's --world-story).
# On the hub, the crew deck opens its menu, whose party entry opens the
# party screen: the hub names no destination yet, so that no party is
# preset; a press on the route's gate is swallowed, its lists shown, a
# double press on the walker pool's first row calls the pilot in through
# the door. A press on the item pool's first
# row selects it, the arrows move the selection down and up, a double press
# on the selection's picture chooses the item into the strip below, and
# double presses on the first row choose the other eight: the strip's
# arrows scroll it right and back, and a double press on its first cell
# puts that item back. A double press on the pilot's slot sends the pilot
# out through the door again; the pointer moves onto the door, into the
# scene beside the lists and out of it. A double press on the walker pool's
# first row then calls the item bearer in, which brings its sack from the
# item pool into the strip, past its last cell (the screen, once the bearer
# stands in its slot, its strip's right arrow free, equals its golden
# picture), and a double press on its slot sends it out again, which puts
# the sack back; the screen, its strip full, equals its golden picture; the
# door's menu goes back to the hub. (The install offers the party screen
# nine items: the generator's --party-items; the bearer and its sack come
# with --world-story.)
# A click on the hub's star map opens the world screen on the grid map with
# its view turning; two clicks on the view's reset button stop it and set
# its angles. Clicks then show the cell view of the start's cell, the system
# view of one of its suns with its planets, the picture of its cloud and
# (once the cursor's x buttons have moved it a step inside the cell and
# back, which locates the place at the cursor) the small view of one of
# the sun's planets with its cratered globe, in
# the colours of the palette its class names, each equal to its golden
# picture; the journey panel, opened, equals its golden picture (but for
# the globe, turned by then), and its Engage button starts a journey to the planet: the hub shows the journey
# under way in its view (equal to its golden picture). A buoy drifting
# beside the course, at a place never sighted, is sensed as the course is
# plotted, and its encounter comes due on the hub as the ship sets out;
# with it come due those of four buoys beside it whose object types name
# the world's cue routines: each plays its cue to its end, and the two
# rolling ones (an encounter's body holds 0 and 1 in the bytes they test)
# roll the ship's systems, whose rows hit the shields for sure: each roll
# sets the shields' levels (their values knocked to 0, to come back as the
# hub steps the systems), and the shields' sound follows. The view button
# closes the view while the ship travels, which frees the star map: the
# world screen opened again during the journey shows its journey panel,
# whose Stop ends the journey where the ship is, and its first leave button
# goes back to the hub. The world screen opened a third time shows the
# journey panel, whose Engage plots the course to the planet anew from where
# the ship stands, and the departure plays again; the hub shows the journey
# until the ship arrives and the view closes. (A journey runs on the game's
# clock, which a loaded machine lets run on while it reaches a screen's
# buttons: the install's first leg takes twelve minutes of that clock,
# longer than the session may run, so that it is still under way when Stop
# comes on any machine, and what is left of it after the Stop takes the
# drive's least time, six seconds. The ship stands still between the Stop
# and the second Engage; it has left the buoys behind, which the second
# course therefore does not meet again.)
# The arrival names the planet's landing site as the hub's destination. The hub's view button
# then opens the view of the ship at that place, a picture tinted with two
# of the planet's colours (equal to its golden picture), and closes it
# again. The arrival also sent out the harbour's order: the star map opens
# the world screen, which switches the order's event on; the event, its
# ship within reach of the harbour's dispatch, has the dispatch name the
# ship's destination, the planet where it stands, which the world screen
# takes in with its leave buttons locked; it presses Engage by itself, is
# refused (the ship is there) and unlocks them. The dispatch, once it had
# named the destination, set out on a glide: the place panel opened and the
# grid map chosen, a click on the dispatch's mark on the grid has the place
# panel tell where it travels from and to (the screen then equals its
# golden picture), and the first leave button goes back to the hub. A
# click on the hub's library opens the entry library: the page on ships,
# longer than the screen's page, scrolled a line down (equal to its
# golden picture) and up again, the folder of berths, longer than the list,
# opened and its list scrolled a row down (equal to its golden picture) and
# up again, each scroll by a short click (a scroll button held scrolls on at
# every pass of the screen, of which a loaded machine runs fewer), the root
# folder and then its folder of worlds opened, the page of a sun with its
# picture equals its golden picture, and the first exit goes back
# to the hub. The crew deck's movies entry opens the replay screen, which
# now lists the departure movie that the journey played: it plays again to
# its end, the logo is started after it and met by an Escape, and the exit
# goes back to the hub. The party entry now opens the party screen with the
# site's preset party: the pilot is placed and walks in, the route's
# sliders find the site, and the screen confirms the party by itself (once
# the strip has closed over the panel, the screen equals its golden
# picture); the party enters the
# landing site, whose screen equals its golden picture, with the marker's
# sound, the site's arrival clip and its track started in order. The site's
# game menu quits the game, whose exit disposes of the world's current
# location through the world module's static-destructor record. Every click
# and shot comes at a moment of the game's flow: the n-th entry into a
# handler that the click before led to, or a movie's start or end. The run
# reports the slowest world-screen pass
# while the view turns and the slowest movie frame, each against the game's
# own period for it; the pass must stay within four periods.
set -u
generator=$1 merix=$2 work=$3 source=$4
source "$source/tests/whole_game/session.sh"
limit_seconds=280

# Places on the screen; the world screen's readout of the game's clock,
# which runs on further while a loaded machine draws, is left out of its
# pictures, and so is the planet's globe after the pass that first drew it:
# every pass turns it by the clock. The party screen's scene is left out
# below the door's top: the pilot, sent out, walks there at the pace of the
# game's clock, so where he is at the shot depends on the machine's load.
clock_readout=320,342,40,12
planet_globe=140,176,120,120
walker_lane=0,190,640,98
star_map=300,170
view_reset=62,428
cursor_x_up=205,386
cursor_x_down=205,459
grid_kind=140,390
cell_kind=140,420
system_kind=140,455
sun_in_cell=226,161
planet_in_system=98,76
cloud_in_cell=267,245
journey_panel=515,60
place_panel=424,61
dispatch_on_grid=179,167
engage=514,175
stop=514,202
library=499,169
view_button=544,446
leave=549,385
worlds_row=88,90
ships_row=88,113
berths_row=88,136
root_row=88,67
list_up=89,426
list_down=89,454
arden_row=88,113
library_exit=546,385
page_up=245,426
page_down=245,454
crew_deck=130,170
movies_entry=475,119
logo_row=80,110
departure_row=80,142
replay_exit=544,446
party_entry=475,97
lists_view=30,330
first_walker=330,322
door=75,200
gate=600,462
item_row=128,311
selection=234,319
select_up=233,370
select_down=233,394
strip_left=308,450
strip_right=333,450
strip_cell=100,450
pilot_slot=205,180
door_back=30,145
site_menu_button=20,450
quit_button=440,292
yes_box=235,176

# The shots: <moment> <golden picture>. The first doubled picture of the run
# is the opening movie's first scene, shown for many frames, so that a frame
# dropped at its start still leaves that scene on the screen. The planet's
# small view as the pass after the one that drew its globe unturned is about
# to turn it.
shots=(call_frame_output_routine:2 movie_doubled
       mode1_walker_path_done:3 party_bearer
       mode1_menu_click:1 party_screen
       world_map_kind_click:1 world_grid
       world_map_area_click:1 world_cell
       world_map_kind_click:3 world_system
       world_map_kind_click:5 world_place
       globe_stamp_time:1 world_planet
       journey_engage_click:1 world_journey_panel
       world_travel_speed_check:3 journey_progress
       library_on_page_up:1 library_ships_scrolled
       library_on_list_up:1 library_berths_scrolled
       mode0_view_toggle:6 place_view
       world_leave_to_mode0:2 world_order
       library_on_exit_button_1:1 library_page
       mode1_run_slot_scene:1 party_preset
       location_tick:20 landing_site)

# The end of the last of the five encounters beside the course (the
# drifting buoy's and the four cue buoys'), its cue and the shields' sound
# played: a click while a cue plays is taken by the cue's wait, which drops
# what the click answers, so the view closes and the star map opens after
# it. The encounters come due as the ship sets out beside the buoys.
encounters_done=event_discard:5
# A visit of the world screen has loaded once it opens its right panel: a
# click before its loop runs would be lost, and a loaded machine loads the
# screen slowly. The n-th opening of the place panel is the n-th visit's
# until a click opens it.
world_screen_ready=world_show_place_panel
# The replay screen's movies are timed by their starts (the player's sixth
# movie is the logo, after the intro's two, the two departures and the
# replayed one), not by frames: a loaded machine drops late frames, so that
# counts of frames output do not say where a movie is. After a movie the
# screen waits a while on the game's clock and takes its palette back (the
# fifth and sixth return of a palette, after the start's and the three of
# the hub's views) before its list runs again. The logo is chosen once the
# departure's screen is back, and ended by Escape early in its first
# second.
departure_screen_back=apply_palette:5
logo_start=N_movie_play:6
logo_screen_back=apply_palette:6
# A double press: two short presses at <x,y>, the first at <time>, the
# second once the first has reached <press handler>:<n> (the screen's
# handling of it): the screen takes a second press on the same thing within
# 125 units of its clock for a double press, so the second may not wait on
# the host's time, which a loaded machine's slow passes stretch.
double_press() {
  echo "$1,$2,left,40;$1,$3+0,left,40"
}
# With the pilot walking in, a press on the item pool's first row selects
# it, the arrows move the selection down and up again, and a double press
# on the selection's picture chooses the item; the other eight are chosen
# with double presses on the first row, which each choice fills with the
# next item (the k-th choice's first press is the pool's (2k+2)-th: the
# selection's presses go to the pool too).
choices=("$item_row,mode1_walk_slot:1+1500"
         "$select_down,mode1_item_pool_press:1+400"
         "$select_up,mode1_select_down:1+400"
         "$(double_press "$selection" mode1_select_up:1+400 mode1_press_selection:1)")
for ((k = 1; k < 9; ++k)); do
  choices+=("$(double_press "$item_row" "mode1_choose_item:$k+400" "mode1_item_pool_press:$((2 * k + 2))")")
done
clicks=("$crew_deck,mode0_pass_handler:5+500"
        "$party_entry,open_menu_dialog:1+600"
        "$gate,mode1_scene_step:20+300"
        "$lists_view,mode1_swallow_clicks:1+300"
        "$(double_press "$first_walker" mode1_switch_view:2+700 mode1_walker_pool_press:1)"
        "${choices[@]}"
        "$strip_right,mode1_choose_item:9+400"
        "$strip_left,mode1_strip_scroll_right:1+400"
        "$(double_press "$strip_cell" mode1_strip_scroll_left:1+400 mode1_chosen_item_press:3)"
        "$(double_press "$pilot_slot" mode1_unchoose_item:1+400 mode1_slot_press:1)"
        "$(double_press "$first_walker" mode1_scene_pointer:2+500 mode1_walker_pool_press:3)"
        "$(double_press "$pilot_slot" mode1_walker_path_done:3+400 mode1_slot_press:3)"
        "$door,mode1_remove_walker:2+500"
        "$door_back,open_menu_dialog:2+600"
        "$star_map,>mode0_pass_handler:1+700"
        "$view_reset,world_screen_pass:40+300"
        "$view_reset,world_view_button_click:1+700"
        "$cell_kind,world_view_button_click:2+700"
        "$sun_in_cell,world_map_kind_click:1+700"
        "$system_kind,world_map_area_click:1+700"
        "$cell_kind,world_map_kind_click:2+700"
        "$cloud_in_cell,world_map_kind_click:3+700"
        "$system_kind,world_map_area_click:2+700"
        "$cell_kind,world_map_kind_click:4+700"
        "$cursor_x_up,world_map_kind_click:5+700"
        "$cursor_x_down,world_cursor_x_up:1+700"
        "$sun_in_cell,world_cursor_x_down:1+700"
        "$system_kind,world_map_area_click:3+700"
        "$planet_in_system,world_map_kind_click:6+700"
        "$journey_panel,world_map_area_click:4+1500"
        "$engage,journey_panel_open:1+700"
        "$view_button,$encounters_done+100"
        "$star_map,mode0_view_toggle:2+300"
        "$journey_panel,$world_screen_ready:2+500"
        "$stop,journey_panel_open:2+300"
        "$leave,journey_stop_click:1+700"
        "$star_map,>mode0_pass_handler:1+700"
        "$journey_panel,$world_screen_ready:3+500"
        "$engage,journey_panel_open:3+700"
        "$view_button,mode0_view_toggle:4+700"
        "$view_button,mode0_view_toggle:5+1000"
        "$star_map,mode0_view_toggle:6+700"
        "$place_panel,journey_engage_click:3+1000"
        "$grid_kind,world_show_place_panel:4+700"
        "$dispatch_on_grid,world_map_kind_click:7+1000"
        "$leave,world_map_area_click:5+1000"
        "$library,>mode0_pass_handler:1+700"
        "$ships_row,library_on_pass:1+1000"
        "$page_down,library_on_row_click:1+1000,left,10"
        "$page_up,library_on_page_down:1+700,left,10"
        "$berths_row,library_on_page_up:1+700"
        "$list_down,library_on_row_click:2+1000,left,10"
        "$list_up,library_on_list_down:1+700,left,10"
        "$root_row,library_on_list_up:1+700"
        "$worlds_row,library_on_row_click:3+1000"
        "$arden_row,library_on_row_click:4+1000"
        "$library_exit,library_on_row_click:5+1000"
        "$crew_deck,>mode0_pass_handler:1+700"
        "$movies_entry,open_menu_dialog:3+600"
        "$departure_row,open_choice_list:1+800"
        "$logo_row,$departure_screen_back+300"
        "$replay_exit,$logo_screen_back+300"
        "$crew_deck,>mode0_pass_handler:1+700"
        "$party_entry,open_menu_dialog:4+600"
        "$site_menu_button,location_tick:20+300"
        "$quit_button,menu_lights_tick:5+300"
        "$yes_box,menu_quit_button:1+800")

session_generator_options=(--party-items --world-story)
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
# Once the pilot has walked out, the pointer moves onto the door, from it
# into the scene beside the lists and out of it again.
motions=("mode1_remove_walker:1+300:-130:0"
         "mode1_hover_cursor:1+300:405:170"
         "mode1_scene_pointer:1+300:-100:0")
MX_MOUSE=$(IFS=';'; echo "${motions[*]}")
export MX_MOUSE
export MX_PACE_REPORT=1
export MX_SOSLOG=1
session_run "$limit_seconds"
session_check_log
# The sounds started besides the movies', by their sizes and callbacks: the
# start cell's sound, the buoys' four cues with the shields' sound after
# each rolling one, and the marker's sound stream, the site's arrival clip
# and track are loaded whole (8,000 and 14,000 bytes).
sounds=$(sed -n 's/^sos start: .* size=\([0-9]*\) .* cb=\([0-9a-f]*\)$/\1:\2/p' "$work/bin/merix.log" |
         grep -v ':004177bc$' | tr '\n' ' ')
[ "$sounds" = "$(printf '0:004235bc %.0s' {1..8})8000:00000000 14000:00000000 " ] ||
  fail "the sounds were not the start cell's, the buoys' cues and the shields' two, the" \
       "marker's, the site's arrival clip and its track: $sounds"
for figure in "slowest world-screen pass while the view turns took" "slowest movie frame took"; do
  grep -q "^pace: $figure " "$work/bin/merix.log" || fail "no figure of the $figure"
done
grep "^pace: " "$work/bin/merix.log"
# The view turns a degree a period of the game's clock (65 ms): a pass
# slower than that makes it jump. On an idle machine every pass keeps within
# the period. A pass is timed less the time the game's thread waited for a
# core that a loaded machine gave to other work (beside a load average of 70
# a pass took 278 ms of host time); what is left still runs late at times,
# so the bound is four periods, a stall that the player sees. Held to a few
# hundredths of a processor (SESSION_HELD_PERCENT, set by the starved
# check), merix's threads wait on each other's share besides their own, so
# that a pass's time says nothing of its code there.
pass_share=$(sed -n 's/^pace: slowest world-screen pass while the view turns took .* ms, \([0-9.]*\)% of .*/\1/p' \
             "$work/bin/merix.log")
if [ -n "${SESSION_HELD_PERCENT:-}" ]; then
  echo "the slowest world-screen pass is not judged: merix was held to $SESSION_HELD_PERCENT% of a processor"
else
  awk -v share="$pass_share" 'BEGIN { exit !(share != "" && share <= 400) }' ||
    fail "the slowest world-screen pass while the view turns took ${pass_share:-?}% of the view's period"
fi
for ((i = 0; i < ${#shots[@]}; i += 2)); do
  moment=${shots[$i]}
  name=${shots[$((i + 1))]}
  areas=()
  [[ $name == world_* ]] && areas=("$clock_readout")
  [ "$name" = world_journey_panel ] && areas+=("$planet_globe")
  [ "$name" = party_screen ] && areas=("$walker_lane")
  session_check_golden "$work/bin/shots/${moment%:*}_${moment#*:}.bmp" "$name" "${areas[@]}"
done
grep -q "^test: key 01$" "$work/bin/merix.log" || fail "no Escape was sent to the replayed logo"
grep -q " mark_place_scanned$" "$work/entered.txt" || fail "the journey did not arrive"
grep -q " journey_stop_click$" "$work/entered.txt" ||
  fail "Stop pressed during the journey did not reach journey_stop_click"
grep -q " place_ref_locate_position$" "$work/entered.txt" ||
  fail "the cursor moved in the cell view did not locate the place under it"
grep -q " world_current_place_kind$" "$work/entered.txt" ||
  fail "the view opened after the journey did not ask for the place it shows"
for entry in event_create event_info_destroy invoke_record_callback event_discard; do
  grep -q " $entry\$" "$work/entered.txt" ||
    fail "the buoy beside the journey's course was not met: no $entry"
done
for entry in play_cue_and_wait_a play_cue_and_wait_b play_cue_roll_systems_d \
             play_cue_roll_systems_e get_record_byte35 get_record_byte36 roll_ship_system_levels \
             ship_set_system_levels; do
  grep -q "^[0-9A-F]\{8\} $entry\$" "$work/entered.txt" ||
    fail "the cue buoys beside the journey's course did not reach $entry"
done
grep -q "^[0-9A-F]\{8\} world_location_dispose\$" "$work/entered.txt" ||
  fail "the game's exit did not dispose of the world's current location"
grep -q "^exit: static destructor record" "$work/bin/merix.log" &&
  fail "the exit skipped a static-destructor record: $(grep -m1 '^exit: static destructor' "$work/bin/merix.log")"
# The world's story, each step by the routine it must reach.
for step in "the start cell's roll:world_roll_event_variant" \
            "the order's event waiting for the ship:world_at_destination" \
            "the dispatch's destination:world_goto_destination" \
            "the world screen taking it in:world_enter_destination" \
            "the leave buttons locked and unlocked:world_set_leave_lock" \
            "the dispatch's glide told on the place panel:object_travel_text" \
            "the cells it travels from and to:grid_cell_at_position" \
            "the way back to the hub:world_leave_to_mode0"; do
  grep -q "^[0-9A-F]\{8\} ${step##*:}$" "$work/entered.txt" ||
    fail "${step%:*} did not reach ${step##*:}"
done
# The party screen's presses, each by the routine it must reach.
for step in "the pool's arrows:mode1_select_down" "the pool's arrows:mode1_select_up" \
            "the double press on the selection:mode1_press_selection" \
            "the strip's arrows:mode1_strip_scroll_right" \
            "the strip's arrows:mode1_strip_scroll_left" \
            "the double press on the strip:mode1_unchoose_item" \
            "the double press on the pilot's slot:mode1_remove_walker" \
            "the bearer called in bringing its sack:mode1_choose_item_by_id" \
            "the bearer sent out putting its sack back:mode1_unchoose_item_by_id" \
            "the pointer on the door:mode1_hover_cursor" \
            "the press on the gate:mode1_swallow_clicks"; do
  grep -q "^[0-9A-F]\{8\} ${step##*:}$" "$work/entered.txt" ||
    fail "${step%:*} did not reach ${step##*:}"
done
for entry in library_on_page_down library_on_page_up library_on_list_down library_on_list_up \
             library_list_refill; do
  grep -q " $entry\$" "$work/entered.txt" || fail "the library's page or list was not scrolled: no $entry"
done
session_check_install_unchanged
session_check_entered
echo "PASS: the party screen with two walkers called in and sent out, items chosen, scrolled and" \
     "put back, the start cell's roll, the world screen's grid map, cell view," \
     "system view, place picture, planet and journey panel, a journey to the planet past a buoy," \
     "stopped and plotted again from where the ship stood, the" \
     "harbour's order taken in and its Engage refused, the dispatch's glide, the" \
     "library's pages (one scrolled), two replayed movies, the cue buoys' cues and rolls, the landing site's preset party confirmed, the site" \
     "entered and the game's own end after ${SECONDS} s"
