#!/bin/bash
# The yard's scripts played through the real merix on a synthetic install
# made with --yard-scripts:
#   yard_scripts_session.sh <generator> <merix> <work folder> <source folder>
# From the hub, the guide's conversation takes the player character to the
# yard as in the location session. In use mode a click on the lamp on the
# lawn runs its script: the logo movie plays in place; an object group names
# the bird and lowers and empties its counters (it has none), and a third
# places it at the lawn's left; a fourth group, of the acting object, places
# the player character a step to the right and makes it active; the crate is
# put down where it stands and hidden, and the gate is withdrawn from the
# location. In look mode a click on the lamp runs its look script, which a
# trigger lets through once no character stands at a spot of the lawn: the
# lamp is given a timer and acts by kind 1; the game's numbered commands
# mark a world place, restart the periodic events, put the player's ship
# systems back, wait a second and read, offer and withdraw library
# entries; the yard's scene placement is kept and taken back, and the
# bird, placed again by a group, has its placement record replaced. The
# lamp's timer runs out and its action takes the timer away. Meanwhile the yard checks two timed events that never come due:
# one that arms itself and the bird's nearness to the crate. Back in use
# mode, the game menu is opened from the panel and the game quits through
# it. Every step
# waits for the moment of the game's flow that makes it safe; the yard as
# the game menu opens must equal its golden picture (the gate withdrawn,
# the bird gone from its place, the player character moved, the crate where
# it stood), and the opcodes, steps and commands that the scripts take must
# have been entered, the lamp's taking not.
set -u
generator=$1 merix=$2 work=$3 source=$4
source "$source/tests/whole_game/session.sh"
limit_seconds=120
session_generator_options=(--yard-scripts)

session_prepare

unset MX_SHOT
export MX_SHOT_AT=open_game_menu:1
steps=(
  "${session_hub_to_yard_steps[@]}"
  "168,437,location_tick:20+300"             # use mode
  "300,312,location_tick:20+1000"            # the lamp: its script runs
  "300,312,location_key_command:1+400"       # the lamp, in look mode: its look script runs
  "20,450,location_key_command:2+400"        # the panel's game-menu button, in use mode again
  "440,292,menu_lights_tick:5+300"           # quit
  "235,176,menu_quit_button:1+1500"          # yes
)
MX_CLICK=$(IFS=';'; echo "${steps[*]}")
export MX_CLICK
# Look mode once the use script has run, use mode again once the look's
# timer has run out.
keys=(
  "object_withdraw:1+1500:26:100"
  "object_action_scripts_2:1+500:16:100"
)
MX_KEYS=$(IFS=';'; echo "${keys[*]}")
export MX_KEYS
session_run "$limit_seconds"
session_check_log
for entry in script_op10_create script_op_play_movie script_op1_create script_op_object_group \
             object_group_mode_lower object_group_mode_empty object_activate object_put_down object_hide \
             object_withdraw world_mark_place events_restart_periodic ship_set_system_levels \
             ship_reset_player_systems ui_wait_seconds object_ext16_save object_ext16_restore \
             object_ext8_remove library_entry_load_by_id library_link_id_of_record \
             library_entry_clear_by_id library_entry_set_by_id event_test_arm world_at_destination \
             objects_test_condition object_action_scripts object_action_scripts_2; do
  grep -q "^[0-9A-F]\{8\} $entry\$" "$work/entered.txt" || fail "the lamp's scripts did not reach $entry"
done
grep -q "^[0-9A-F]\{8\} object_take_into_panel\$" "$work/entered.txt" &&
  fail "the lamp was taken into the item row instead of running the yard's scripts"
# The shot is taken as the game-menu button's click is handled: the pointer's
# box around it is left out.
session_check_golden "$work/bin/shots/open_game_menu_1.bmp" yard_scripts_run "10,434,28,34"
session_check_install_unchanged
session_check_entered
echo "PASS: the lamp's scripts in the yard: a movie in place, the bird's and the player character's object groups," \
     "the crate put down and hidden, the gate withdrawn, the lamp's timer, the game's commands," \
     "the scene's placement kept;" \
     "the game's own end through the" \
     "yard's game menu after ${SECONDS} s"
