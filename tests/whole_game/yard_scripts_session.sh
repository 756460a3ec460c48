#!/bin/bash
# The yard's scripts played through the real merix on a synthetic install
# made with --yard-scripts and --party-items:
#   yard_scripts_session.sh <generator> <merix> <work folder> <source folder>
# From the hub, the guide's conversation takes the player character to the
# yard as in the location session. The yard's object table names the bird,
# which has a counter, so the party screen gives the party the tool whose
# slider the item row shows, and the yard's preset party carries six of the
# party screen's pool items besides: the item row shows the last six of its
# seven items, and its back arrow brings the tool into its first slot. In
# walk mode a click on the tool's slot holds it and a click on the bird uses
# it there: the bird's use lands it by the gate and the player character's
# beam reaches the point its sprite aims effects at, spending one of its
# counter; the slot takes the tool back, and the forward arrow shows the
# last six items again. In use mode a click on the lamp
# on the lawn runs its script: the logo movie plays in place; an object
# group names the bird and lowers its counter from above its threshold to
# 0, which the next group, that empties counters, leaves alone, and a third
# places it at the lawn's left; two groups of the acting object
# take the player character's counter down to its threshold, where it
# turns to its pose with its sound and goes out of play, and fill it up
# again, which brings it back; a fifth group places it a step to the right
# and makes it active; the crate is put down where it stands and hidden,
# and the gate is withdrawn from the location. In look mode a click on the
# lamp runs its look script, which a trigger lets through once no character
# stands at a spot of the lawn: the lamp is given a timer and acts by kind
# 1; the game's numbered commands mark a world place, restart the periodic
# events, put the player's ship systems back, wait a second and read, offer
# and withdraw library entries; the yard's scene placement is kept and taken
# back, and the bird, placed again by a group, has its placement record
# replaced. The lamp's timer runs out and its action takes the timer away.
# Meanwhile the yard checks two timed events that never come due: one that
# arms itself and the bird's nearness to the crate. Back in use mode, the
# game menu is opened from the panel and the game quits through it. Every step waits for the
# moment of the game's flow that makes it safe; the yard right after the
# lamp's script with its movie must equal its golden picture (nothing of
# the movie where the pointer stands), and so must the yard as the game menu
# opens (the gate withdrawn, the bird gone
# from its place, the player character moved, the crate where it stood,
# the item row's last six items, the lamp drawn again after the beam
# crossed it), the sounds started must be the beam's and the pose's among the
# yard's track, and the opcodes, steps and commands that the scripts take must have
# been entered, the lamp's taking not.
set -u
generator=$1 merix=$2 work=$3 source=$4
source "$source/tests/whole_game/session.sh"
limit_seconds=120
session_generator_options=(--yard-scripts --party-items)

session_prepare

unset MX_SHOT
export MX_SHOT_AT=location_key_command:1,open_game_menu:1
steps=(
  "${session_hub_to_yard_steps[@]}"
  "425,450,location_tick:20+300"             # the item row's back arrow
  "168,463,item_row_scroll_back:1+300"       # walk mode
  "267,450,mode_button_click:1+500"          # the tool's slot: the tool held
  "120,295,item_slot_click:2+500"            # the bird: the tool used on it
  "267,450,sprite_clear_done_flags:1+300"    # the slot: the tool put back
  "450,450,item_slot_click:3+300"            # the item row's forward arrow
  "168,437,item_row_scroll_forward:1+300"    # use mode
  "300,312,mode_button_click:2+1000"         # the lamp: its script runs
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
export MX_SOSLOG=1
session_run "$limit_seconds"
session_check_log
for entry in script_op10_create script_op_play_movie script_op1_create script_op_object_group \
             object_group_mode_lower object_group_mode_empty object_activate object_put_down object_hide \
             object_withdraw object_step_state character_play_pose object_inactivate \
             world_mark_place events_restart_periodic ship_set_system_levels \
             ship_reset_player_systems ui_wait_seconds object_ext16_save object_ext16_restore \
             object_ext8_remove library_entry_load_by_id library_link_id_of_record \
             library_entry_clear_by_id library_entry_set_by_id event_test_arm world_at_destination \
             objects_test_condition object_action_scripts object_action_scripts_2; do
  grep -q "^[0-9A-F]\{8\} $entry\$" "$work/entered.txt" || fail "the lamp's scripts did not reach $entry"
done
for entry in object_animate_blocking compute_object_anchor sprite_hotspot_offset setup_beam_effect \
             create_beam_effect_control draw_beam_effect draw_shared_framed_box sprite_mark_script_done \
             sprite_clear_done_flags draw_slider_knob item_row_scroll_back item_row_scroll_forward; do
  grep -q "^[0-9A-F]\{8\} $entry\$" "$work/entered.txt" || fail "the item row and the tool on the bird did not reach $entry"
done
# The sounds started in the yard by their sizes and callbacks (the movie's
# aside): the yard's track, loaded whole, the beam's sound, streamed, the
# track again after the movie, and the player character's pose, streamed.
sounds=$(sed -n 's/^sos start: .* size=\([0-9]*\) .* cb=\([0-9a-f]*\)$/\1:\2/p' "$work/bin/merix.log" |
         grep -v ':004177bc$' | tr '\n' ' ')
[ "$sounds" = "10000:00000000 0:004235bc 10000:00000000 0:004235bc " ] ||
  fail "the yard's sounds were not its track, the beam, the track again and the pose: $sounds"
grep -q "^[0-9A-F]\{8\} object_take_into_panel\$" "$work/entered.txt" &&
  fail "the lamp was taken into the item row instead of running the yard's scripts"
# The key that turns to look mode comes right after the lamp's script with
# its movie: the busy pointer is gone, and nothing of the movie stays where
# the pointer stands. In both shots the button at the label line's end is
# left out: its colour, one palette entry, comes out in either of two
# shades, (211,158,0) or (203,150,0), from run to run at the same moments
# of the game.
label_end_button=413,404,15,18
session_check_golden "$work/bin/shots/location_key_command_1.bmp" yard_after_movie \
  "$label_end_button"
# The shot is taken as the game-menu button's click is handled: the pointer's
# box around it is left out.
session_check_golden "$work/bin/shots/open_game_menu_1.bmp" yard_scripts_run "$(session_pointer_box 20 450)" \
  "$label_end_button"
session_check_install_unchanged
session_check_entered
echo "PASS: the tool's beam at the bird; the lamp's scripts in the yard: a movie in place," \
     "the bird's and the player character's object groups and counters," \
     "the crate put down and hidden, the gate withdrawn, the lamp's timer, the game's commands," \
     "the scene's placement kept; the game's own end through the" \
     "yard's game menu after ${SECONDS} s"
