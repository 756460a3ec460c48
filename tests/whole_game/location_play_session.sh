#!/bin/bash
# The yard played further through the real merix on a fresh synthetic
# install made for debugging and a machine with a monochrome adapter, on
# which the debug monitor shows itself:
#   location_play_session.sh <generator> <merix> <work folder> <source folder>
# From the hub through the guide's conversation into the yard, as the
# location session goes. There the panel's modes are chosen with the keys
# (L, T, W, U), the space bar and the backspace key are pressed, the
# panel's next-character and confirm buttons are clicked, the
# right button steps from use mode to look mode, and a look through the
# gate turns the location to the garden.
# In talk mode a click on the garden's sign writes its text box; in look
# mode the sign answers in the conversation box, clicked away; in use mode
# the sign asks in a message box whether to turn it round, and its first
# answer offers the guide's first question again; the lever chooses the location's remark entry, opens the bed's walk area
# and steps the player character back; in talk mode the lever makes its
# remark, clicked away; in walk mode a click on the bed walks the player
# character into it, and a click on the sky above it as near as the bed
# goes; in talk mode the notice board opens the location's text list
# window on its two library entries: the page of Arden is paged forward
# and back, the next entry (ships) shown and the first again, the mode
# switch shows the conversation's last lines and switches back, and the
# window's button closes it. Both buttons open the debug monitor, whose
# Loc menu (added by the location screen) switches on the walk areas'
# outlines, the objects' boxes and their marks; the monitor is closed, and
# in use mode the board turns the location back to the yard, redrawn with
# the three overlays; in walk mode a click at the path's far end walks the
# player character there along a route drawn over the outlines. The escape
# key opens the game menu, and the game quits
# through it. Shots at moments must equal their golden pictures: the
# garden's text box (as the sign's look starts), the sign's question (as
# its box closes), the player character in the bed (as its walk there
# ends), and the board's window at each of its buttons' clicks: Arden's
# first page with its picture, its second page, the page on ships and the
# conversation's lines; the yard with the overlays (as the walk mode's key
# comes) and with the route (as the walk ends).
set -u
generator=$1 merix=$2 work=$3 source=$4
source "$source/tests/whole_game/session.sh"
source "$source/tests/whole_game/monitor_steps.sh"
limit_seconds=180

moments=(object_start_dialogue:1 close_message_box:1 object_walk_ended:2
         text_list_page_forward:1 text_list_page_back:1 text_list_entry_back:1
         load_library_entry_text:5 location_key_command:16 object_walk_ended:5)
moment_names=(garden_text_box garden_choice_box garden_bed
              board_first_page board_second_page board_ships_entry board_conversation
              yard_overlays yard_route)

session_generator_options=(--debug)
session_prepare
export MX_MONOCHROME=1

unset MX_SHOT
MX_SHOT_AT=$(IFS=,; echo "${moments[*]}")
export MX_SHOT_AT
steps=(
  "${session_hub_to_yard_steps[@]}"
  "74,450,location_key_command:6+400"          # the panel's next-character button
  "211,450,next_player_character:1+300"       # the panel's confirm button
  "320,200,panel_confirm_click:1+400,right"   # use mode to look mode
  "610,300,location_key_command:7+400"        # the gate, looked through
  "200,310,location_key_command:8+400"        # the sign, in talk mode
  "200,310,location_key_command:9+400"        # the sign, in look mode
  "319,239,object_start_dialogue:1+1500"      # its answer clicked away
  "200,310,location_key_command:10+400"       # the sign, in use mode
  "242,245,open_message_box:1+1500"           # "Yes", turn it round
  "330,325,close_message_box:1+800"           # the lever
  "330,325,location_key_command:11+400"       # the lever, in talk mode
  "319,239,dialogue_say_text:1+1500"          # its remark clicked away
  "550,370,location_key_command:12+400"       # the bed, in walk mode
  "560,200,object_walk_ended:2+500"           # the sky above it: as near as the bed goes
  "110,310,location_key_command:13+400"       # the notice board, in talk mode
  "171,211,run_text_list_window:1+1500"       # the page of Arden: its second and last page
  "171,137,text_list_page_forward:1+500"      # back to its first page
  "387,338,text_list_page_back:1+500"         # the next entry, the page on ships
  "307,338,text_list_entry_forward:1+500"     # the entry before, Arden again
  "170,330,text_list_entry_back:1+500"        # the conversation's lines
  "170,330,dialogue_format_lines:1+500"       # the entries again
  "426,455,load_library_entry_text:5+500"     # the text list window closed
  "8,300,text_list_close:1+800,both"          # both buttons: the monitor
  "$(cell 42 0),debug_monitor_run:1+800"      # its Loc menu
  "$(cell 43 2),debug_monitor_run_menu:1+700" # Areas
  "$(cell 42 0),toggle_area_outlines:1+700"   # Loc
  "$(cell 43 3),debug_monitor_run_menu:2+700" # Boxes
  "$(cell 42 0),toggle_object_boxes:1+700"    # Loc
  "$(cell 43 4),debug_monitor_run_menu:3+700" # Marks
  "$(cell 76 0),toggle_object_marks:1+700"    # the right end of the menu bar: closed
  "110,310,location_key_command:15+400"       # the board, in use mode: the yard again
  "600,388,location_key_command:16+400"       # the path's far end, in walk mode
  "440,292,menu_lights_tick:5+300"            # quit
  "235,176,menu_quit_button:1+1500"           # yes
)
MX_CLICK=$(IFS=';'; echo "${steps[*]}")
export MX_CLICK
# Scan codes: L 26, T 14, W 11, U 16, space 39, backspace 0E, escape 01.
# Each key and the right button's press (that of both buttons too) enter
# the panel's key command once; the clicks that need a mode wait for the
# key that chose it.
keys=(
  "location_tick:20+300:26:100"               # look mode
  "location_key_command:1+300:14:100"         # talk mode
  "location_key_command:2+300:11:100"         # walk mode
  "location_key_command:3+300:16:100"         # use mode
  "location_key_command:4+300:39:100"         # the next player character
  "location_key_command:5+300:0E:100"         # the last voice again
  "script_op_location_state:1+1500:14:100"    # talk mode, in the garden
  "draw_location_text_box:1+800:26:100"       # look mode
  "close_conversation_window:3+500:16:100"    # use mode
  "object_walk_ended:1+300:14:100"            # talk mode, the step back made
  "close_conversation_window:4+500:11:100"    # walk mode
  "object_walk_ended:3+300:14:100"            # talk mode
  "debug_monitor_menu_bar_click:4+1000:16:100" # use mode
  "script_op_location_state:3+1000:11:100"    # walk mode
  "object_walk_ended:5+800:01:100"            # the game menu
)
MX_KEYS=$(IFS=';'; echo "${keys[*]}")
export MX_KEYS
session_run "$limit_seconds"
session_check_log
# Every shot is taken while a click's or a key's action runs: the pointer's
# box at the last click is left out, drawn or not as the frame being drawn
# has got on.
declare -A moment_areas=([garden_text_box]=$(session_pointer_box 200 310)
                         [garden_choice_box]=$(session_pointer_box 242 245)
                         [garden_bed]=$(session_pointer_box 550 370)
                         [board_first_page]=$(session_pointer_box 171 211)
                         [board_second_page]=$(session_pointer_box 171 137)
                         [board_ships_entry]=$(session_pointer_box 307 338)
                         [board_conversation]=$(session_pointer_box 170 330)
                         [yard_overlays]=$(session_pointer_box 110 310)
                         [yard_route]=$(session_pointer_box 600 388))
for i in "${!moments[@]}"; do
  moment=${moments[$i]}
  name=${moment_names[$i]}
  session_check_golden "$work/bin/shots/${moment%:*}_${moment#*:}.bmp" "$name" "${moment_areas[$name]}"
done
session_check_install_unchanged
session_check_entered
# What the steps reached: the mode keys, the sign's text box and answer, the
# lever's instructions (the remark entry, the walk area, the step back) and
# its remark, read from the location's text block; the board's entries read
# through the library's links, cut into lines and paged, and the
# conversation's last block formatted; the monitor's three overlay
# commands, the overlays drawn with their labels, and the route.
for entry in location_key_command next_player_character panel_confirm_click draw_location_text_box \
             object_start_dialogue script_op_choice_box script_op_set_dialogue_line set_location_text_entry \
             area_enable area_disable script_op_object_action parse_location_text_entry dialogue_say_text \
             area_nearest_point object_show run_text_list_window text_list_close \
             script_item_stub_a script_item_stub_b next_text_line find_char_in_line \
             library_entry_file_read library_text_lines_build paginate_text_lines \
             text_list_page_forward text_list_page_back text_list_entry_forward text_list_entry_back \
             text_list_switch_mode dialogue_format_lines dialogue_append_line \
             toggle_area_outlines toggle_object_boxes toggle_object_marks draw_area_outlines \
             draw_area_label draw_object_boxes draw_object_marks draw_debug_label draw_route_path; do
  grep -q " $entry\$" "$work/entered.txt" || fail "the session never entered $entry"
done
echo "PASS: the yard's modes by keys, panel buttons and the right button, the garden seen through the gate," \
     "the sign's text box, answer and question, the lever's remark, the bed's walk area opened and walked into," \
     "the board's text list window paged through its entries and the conversation's lines," \
     "the monitor's overlays of the yard and a walk's route," \
     "the game menu by the escape key and the game's own end through it after ${SECONDS} s"
