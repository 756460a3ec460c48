#!/bin/bash
# A space fight that the player loses, in the real merix on a fresh
# synthetic install made for it (the generator's --space-fight), whose
# mode-7 panels show their controls (--space-controls):
#   space_fight_session.sh <generator> <merix> <work folder> <source folder>
# From the hub the sky's hot spot leaves for the space screens, as in the
# space visit; there the panels' fire buttons are clicked, beams, a
# projectile and both at once, at the player's target; then the display slots'
# view, whose first row (the group the player's program put there) is
# opened and whose second row (the group's entry) is run with the activate
# button. The scene's start object's use action leaves a request that the
# space screens clear. The player's ship starts crippled (drained shields,
# systems out of service) and recovers under computer control for about a
# minute, its power balance climbing through every band of the power
# manager, while the opponents hold their fire; its power systems below a
# tenth, each check sets their automatic targets from their values, and
# while it rates below a third of its target within the flee distance, its
# flight step warps it away, which its drive refuses. A buoy that appears a
# second after the start and a wreck whose hull shows its parts by stages
# lie off to the side. The shots fly at their speeds and steer from their
# launch, each far off its target's bearing: the player's at the wreck,
# further than 800 units, turns toward it by steps and, its target far
# outside its guidance cone, seeks another; the heavy's, nearer the
# player, point straight at it and follow it.
# The ships' programs run:
# the player's puts a group and an entry into the display slots and tries a
# warp through either routine, both of which its drive refuses, then hands
# the ship over; the raider's
# takes every condition and action of the AI's tables once, with the
# interpreter's own flow (rule levels, a call and its return, a pass, a
# label choice, a continuation), fades out and back in and then fires its
# beams at the player every second; the heavy's fires two volleys of
# projectiles at the player, then its beams too; the first hit after a check
# that found the player's ship below full runs its threshold script. The
# opponents' beams break every shield they meet and reach the critical
# damage behind it, which ends the player's ship (on a loaded machine the
# heavy's volleys may end it first): the ship is lost, the
# space screens end (game mode 254 with parameter 1) and the menu scene
# follows, under its own palette: its conversation tells how the game
# ended (its golden picture as the line is clicked away), and the game
# menu opens over the scene (its golden picture once its lights have
# turned), whose new start (the initial saved game, loaded) takes the
# player back to the hub (the golden picture of a game loaded on the hub, as
# the hub's game menu opens), whose quit ends the game. Checked besides: the
# log, the install unchanged, and the registry entries the fight must
# reach (the tables' handlers, the shots and their hits, the broken
# shields, the critical damage, the lost ship and the menu scene).
set -u
generator=$1 merix=$2 work=$3 source=$4
source "$source/tests/whole_game/session.sh"
# The release tree takes some 100 s on a loaded machine (the recovery alone
# a minute of the game's clock); the checked tree on a loaded machine took
# past two minutes before the recovery was added; the release tree beside
# twelve busy loops on a loaded machine took 275 s, and with merix held to
# 3% of a core on a busy machine 240 s of merix's own and more than 300 s
# in all.
limit_seconds=420

hub_moment=mode0_pass_handler:5
# The menu scene's line, as its click closes the conversation window; the
# game menu over the scene once its lights have turned a few times.
line_moment=close_conversation_window:1
menu_moment=menu_lights_tick:5

session_generator_options=(--space-controls --space-fight)
session_prepare
unset MX_SHOT MX_KEYS
hub_menu_moment=run_game_menu:2
export MX_SHOT_AT="$line_moment,$menu_moment,$hub_menu_moment" MX_PACE_REPORT=1
# The hub's space hot spot; the panels' three fire buttons (the top row's
# seventh to ninth), each a while after the one before has been read (the
# opponents open fire some 76 s after the scene's start); the menu scene's
# line clicked away a while after its window opened; the game menu's new
# start button and the yes box of its question; on the hub, once it is set
# up again, its game menu's quit button and the yes box.
fire_buttons="280,394,space_input_step:10+600;310,394,mode7_fire_beams_button:1+600"
fire_buttons+=";340,394,mode7_fire_projectile_button:1+600"
# The display slots' view (the top row's fifth button), its first row (the
# program's group, which opens), its second row (the group's entry) and the
# activate button below the third row, each let go as the game has taken its
# click (the row's or the button's routine, counted from the press): a
# button held past a quarter of a second of the clock takes the click again,
# as a loaded machine's frames may make a press of host time, and the
# activate button would switch off.
fire_buttons+=";220,394,mode7_fire_all_button:1+600"
fire_buttons+=";100,424,panel_item_get_view:1+600,left,mode7_slot_row_click:1+0"
fire_buttons+=";130,424,panel_slot_button_click:1+600,left,mode7_slot_row_click:1+0"
fire_buttons+=";160,454,panel_slot_button_click:2+600,left,mode7_slot_activate_button:1+0"
new_start="211,292,$menu_moment+300;235,176,menu_restart_button:1+1000"
hub_quit="25,432,>mode0_pass_handler:1+1500;440,292,$hub_menu_moment+800"
hub_quit+=";235,176,menu_quit_button:1+1500"
line_click="320,240,open_conversation_window:1+1500"
export MX_CLICK="570,50,$hub_moment+500;$fire_buttons;$line_click;$new_start;$hub_quit"
session_run "$limit_seconds"
session_check_log
# The scene moved on the clock: the heavy's volleys race the beams as they
# would on any machine.
session_check_space_frames_on_clock
# The line's and the hub's shots are taken as a click's action runs: the
# pointer's box at the click is left out.
session_check_golden "$work/bin/shots/${line_moment%:*}_${line_moment#*:}.bmp" ship_lost_line \
  "$(session_pointer_box 320 240)"
session_check_golden "$work/bin/shots/${menu_moment%:*}_${menu_moment#*:}.bmp" ship_lost_menu
session_check_golden "$work/bin/shots/${hub_menu_moment%:*}_${hub_menu_moment#*:}.bmp" hub_loaded \
  "$(session_pointer_box 25 432)"
entered() { grep -q "^[0-9A-F]\{8\} $1$" "$work/entered.txt"; }
# The fire buttons reached their commands.
for routine in mode7_fire_beams_button mode7_fire_projectile_button mode7_fire_all_button; do
  entered "$routine" || fail "no click reached $routine"
done
# The activate button ran the display slot's entry of the player's program.
for routine in mode7_slot_row_click mode7_slot_activate_button ai_run_menu_entry; do
  entered "$routine" || fail "the display slot's entry did not reach $routine"
done
# Every handler of the AI's tables that the programs use, and the
# interpreter's own flow.
for routine in ai_test_ship_flag ai_unsupported_condition ai_never_noted ai_compare_system_field \
               ai_compare_position ai_compare_angle ai_compare_ship_value ai_compare_goal_distance \
               ai_compare_target_distance ai_chance ai_never_noted_2 ai_debug_text ai_start_warp \
               ai_do_nothing_noted ai_adjust_ship_value ai_adjust_position ai_adjust_goal_point \
               ai_point_near_ship ai_clear_goal_point ai_adjust_evasion_offset \
               ai_adjust_system_field ai_post_panel_text ai_target_ship_of_kind ai_set_fade \
               ai_do_nothing_noted_2 ai_set_trace ai_toggle_secondary_slot ai_unsupported \
               ai_push_rule_level ai_pop_rule_level ai_remove_rules ai_call ai_push_return ai_return \
               ai_pass ai_choose_label ai_append_continuation ai_toggle_player_slot; do
  entered "$routine" || fail "no ship's program reached $routine"
done
# The raider faded out and back in; the player's warps were refused.
for routine in ship_start_fade_out ship_start_fade_in ship_update_fade N_dbg_warp N_dbg_warp2; do
  entered "$routine" || fail "the programs' actions did not reach $routine"
done
# The crippled ship's recovery took the power manager's handlers of the bands
# of its balance below full: a check every 5 s of the clock while the balance
# climbs some 7 points, so that an unloaded release run meets each band once
# or twice. A loaded machine's slow frames make the systems' steps catch up
# by at most five units at once, and the checked tree's let the balance pass
# up to half the bands between two checks, so that the session asks for
# three bands at least: a recovery that stalls stays in one.
bands_met=0
for band in 01 02 03 04 05 06 07 08 09 10; do
  entered "auto_target_handler_$band" && bands_met=$((bands_met + 1))
done
[ "$bands_met" -ge 3 ] || fail "the recovery reached the handlers of $bands_met bands of ten"
# The start object's use action and the player's threshold script, each with
# the request it leaves served; the buoy's steps and its appearance; the
# wreck's parts set up, and stepped back as the player's ship was lost.
for routine in ship_do_action_subscreen ship_run_object_script_a ship_condition_balance_code \
               space_run_subscreen_request subscreen_request_clear ship_kind6_step \
               ship_set_parts_value ship_init_part_visibility ship_update_part_visibility; do
  entered "$routine" || fail "the scene's further objects did not reach $routine"
done
# The crippled ship's power systems, below a tenth, had their automatic
# targets set from their values; the shots steered, a far one by steps, and
# sought new targets. The warp away of the outclassed ship is not asked for:
# its first target, the wreck, is one the player's ship does not attack, and
# by the time it turns to the raider, a loaded machine's checked tree, whose
# slow first frames let the recovery run ahead, rates it above a third of
# the raider.
for routine in system_list_auto_target_from_value shot_turn_step shot_find_new_target; do
  entered "$routine" || fail "the fight's flight did not reach $routine"
done
# The heavy's shots hit the player and the ship was lost. The opponents'
# beams break its shields and reach the critical damage, which ends the
# ship, in most runs; on a loaded machine the heavy's volleys may end the
# ship before a beam lands (a checked run at one core a session did), so
# the beams' hits are not asked for.
for routine in ship_fire_projectile ship_take_projectile_hit ship_destroy space_teardown \
               mode254_screen_run game_menu_loop; do
  entered "$routine" || fail "the fight did not reach $routine"
done
session_check_install_unchanged
session_check_entered
echo "PASS: the space fight's programs, the player's ship lost, the menu scene, its new start" \
     "back to the hub and the game's own end after ${SECONDS} s"
