#!/bin/bash
# The space screens' controls worked as a player works them, in the real
# merix on a fresh synthetic install whose mode-7 panels show every view's
# controls and whose ships' generators run on their constants (the
# generator's --space-controls):
#   space_controls_session.sh <generator> <merix> <work folder> <source folder>
# From the hub the sky's hot spot leaves for the space screens, as in the
# space visit. There, while the opponents keep the panels locked (from the
# scene's start, while they are near), V chooses the scanner's layout, the
# power gauges' full and empty buttons and three gauges of different styles
# are clicked (view 0), then the locked panel's button, and a first visit
# to the mode-9 screen, which the locked panels hold still, switches its
# computer control. Back on the mode-7 screen the digit keys force the
# camera's shots and C chooses its next subject; F1 opens the ship view,
# whose OK refuses the install's keys (two commands share one) and shows
# the two, and its cancel closes it. Then the self-destruct countdown is
# armed and stopped by two short clicks (a press held 300 ms may take a
# button twice), the stop once the armed button is released, and every
# other view button of the panels is clicked and, on each view, its
# controls: two spread buttons of one ring and a launcher gauge (view 1),
# the info panel (views 2 and 5), the systems' toggles and two profile
# selectors (view 3), a row of the display slots (a group that the
# player's program put there, with its entry; the program took a third
# group out again), down and up, and the row again, which closes the group
# (view 4), and the buttons every view shares but the fire buttons (see
# below). Not clicked: the slots' activate button, which may end the visit
# otherwise than by the leave button. Then the mode-9 screen again: its
# systems' sliders pressed and dragged on two of its panels (among them a
# charged system's target and a regulated one's steps), the pointer left
# over them showing their readouts, the computer control pressed, and back.
# Meanwhile the player's generators lose their first levels and warn. On
# the mode-7 screen the panels stay locked while the opponents fly near
# (the selected ship within the install's mode-7 cue range), so its frames
# draw the view's panels, status lights, readouts and message panel; the
# mode-9 screen's steps unlock them (its range is 0). The opponents'
# launchers are empty and their beams never break a shield. Back on the
# mode-7 screen C is pressed until the camera's tour has shown every kind of
# shot, each press once the one before has reached its command. Back on
# the mode-9 screen Esc asks whether to quit and the box's no answers it;
# back on the mode-7 screen the countdown is armed again and runs out: the
# ship is lost, the space screens end and the game quits through the menu
# scene's game menu. The
# player's ship's faces have damage pictures (loaded with the ship, freed
# with it); the scanner marks every ship of its cube and the 3D view the
# selected ship. Checked: the log, the install unchanged, the registry entries
# the steps must reach, and the gauges' view as its first clicks left it
# (the panels locked) and views 2 and 5 with their readouts and
# status lights against their golden pictures.
set -u
generator=$1 merix=$2 work=$3 source=$4
source "$source/tests/whole_game/session.sh"
# The checked tree on a loaded machine takes two to five minutes (280 s
# beside the whole checked suite and eight held sessions); the release tree
# beside twelve busy loops on a loaded machine took 200 s.
limit_seconds=400

hub_moment=mode0_pass_handler:5
space_moment=space_input_step:10

# The second gauge clicked: the gauges' view with the power gauges emptied
# and the first gauge set by its click.
gauges_moment=gauge_click_set_min_one:1
# Views 2 and 5 with their readouts and status lights, each at its third
# frame (the lights of the player's ship drawn only on view 2's, those of
# another ship only on view 5's), which the two frames before drew.
view2_moment=status_lights_player:3
view5_moment=status_lights_other:3

session_generator_options=(--space-controls)
session_prepare
# The 3D view at the game's own resolution: a loaded machine still reads
# every click in its frame, and none of the pictures checked shows the view.
echo "RenderScale=1" >> "$work/bin/merix_pc.ini"
unset MX_SHOT
export MX_SHOT_AT=$gauges_moment,$view2_moment,$view5_moment

# A control's middle: column <n> of the panels' strip, row top, middle or
# bottom.
control() {
  local rows=(394 424 454)
  echo "$((100 + 30 * $1)),${rows[$2]}"
}

# The clicks: each 600 ms after the moment the click before it reached, or
# after that of the last click whose moment is its own, one more 600 ms for
# each click between. A click pressed while the one before is still to be
# read takes its place, and a loaded machine may draw a frame in half a
# second: the chain keeps them apart.
clicks=("570,50,$hub_moment+500")
moment=$space_moment
delay=0
click() {
  delay=$((delay + 600))
  clicks+=("$1,$moment+$delay")
}
# click_to <x,y> and the moment it reaches first.
click_to() {
  click "$1"
  moment=$2
  delay=0
}
# click_short <x,y>: a click held 40 ms, which a button takes once (a button
# clicked twice waits for the first click's moment: two clicks that a slow
# frame reads together count once).
click_short() {
  click "$1"
  clicks[-1]+=",left,40"
}
# click_short_to <x,y> and the moment it reaches first.
click_short_to() {
  click_short "$1"
  moment=$2
  delay=0
}
# settle: once a click has reached its toggle's moment, a press on the
# player's last readout box (a panel element that takes no click, so the
# press picks no ship either) held until the toggle comes up again, its
# first release from the press. A toggle looks pressed until the game's
# clock has run its hold (some half a second): a shot taken before then
# shows it pressed, and so do the views after its own if that is left
# before then (they leave its square as last drawn). A loaded machine's
# clock loses ticks, so that the clicks' host time does not run the hold.
# The press comes 100 ms after the moment, well within the hold, which the
# clock never runs faster than the host's time.
readout_box=600,445
settle() {
  clicks+=("$readout_box,$moment+$((delay + 100)),left,panel_toggle_release:1+0")
}
# view <n>: view n's button, held until the screen has chosen the view
# (panel_item_get_view, counted from the press), so that the click after
# it comes once the view's pass has begun, on the view's panel: a click
# 600 ms after the view's may come before the view is chosen on a loaded
# machine, and the frame then reads the two presses as one, at the
# second's place on the view before. Nor is the view chosen again while the
# button is held: a held button clicks again at every frame.
view() {
  click "$(control "$1" 0)"
  clicks[-1]+=",left,panel_item_get_view:1+0"
}
# First, while the opponents keep the panels locked (they lock them as the
# scene starts, while the player's ship is near, and it flies out of their
# reach within some ten seconds of the clock): the scanner's layout (V),
# then view 0, the power gauges full and empty and three gauges; the locked
# panel's button; then the mode-9 screen, which the locked panels hold
# still (no step of the scene runs there, so nothing redraws its panel), its
# computer control switched, and back.
keys=("$space_moment+100:2f:100")
moment=mode7_toggle_scanner_layout:1
view 0
click_to "$(control 0 1)" mode7_panel_reset_values:1       # the power gauges full
settle
click_to "$(control 0 2)" mode7_panel_zero_values:1        # and empty
settle
click_to 220,422 gauge_click_set_percent:1                 # three gauges
click_to 340,422 gauge_click_set_min_one:1
click 470,452
click_to "$(control 13 0)" space_locked_panel_click:1
click_to 40,455 panel_redraw_changed_gauges:10
click_to 270,450 mode9_toggle_computer_control:1
click_short 40,455

# The keys, once the mode-9 screen has ended (which stops the music: the
# sixth time the game does, after the intro's two movies, at the start and
# end of each, and the hub's leaving), one every 600 ms (a forced shot takes
# the place of one that the camera has not run yet): the digits 1 to 9 and
# 0 (each a camera shot) and the next camera subject (C). Once C has reached
# its command (the camera's tour below counts that command's entries), F1
# opens the ship view, whose OK the install's keys refuse (two commands
# share a key): it shows them; its cancel closes it.
delay=1000
for key in 02 03 04 05 06 07 08 09 0a 0b 2e; do
  keys+=("music_set_active:6+$delay:$key:100")
  delay=$((delay + 600))
done
keys+=("camera_cycle_subject:1+1000:3b:100")
moment=ship_view_setup:1
delay=0
click_to 500,375 ship_view_check_duplicate_keys:1
click_to 320,375 ship_view_teardown:1
delay=$((delay + 1000))
# The self-destruct countdown on view 3, armed and stopped. A button takes
# no click for 72 clock units after one, and a loaded machine's clock loses
# ticks: the stop waits for the armed button's release, 145 units after its
# click, the first release of a button after the arming click's.
view 3
click_short "$(control 2 1)"
clicks+=("$(control 2 1),>panel_toggle_release:1+300,left,40")
moment=mode7_countdown_button:2
view 1
click_to "$(control 0 1)" mode7_spread_button:1            # a spread, then another of its ring
click "$(control 4 2)"
click 460,422                                              # a launcher gauge
view 3
click_to "$(control 0 1)" mode7_group7_button:1            # category 7's systems
click_to "$(control 1 1)" mode7_toggle_groups_1_2_entry:1  # groups 1 and 2
click_to "$(control 0 2)" mode7_profile_button:1           # two profiles
click "$(control 3 2)"
view 4
click_to "$(control 1 1)" mode7_slot_row_click:1           # the second row of the display slots
click_to "$(control 1 2)" mode7_slot_down_button:1         # down and up
settle
click_to "$(control 0 2)" mode7_slot_up_button:1
settle
# The second row's group closed: its click held until the row has taken
# it. On a loaded machine the up button's hold may end after both this
# click and view 2's are due, and a view 2 press played at once after a
# short click would take its place.
click "$(control 1 1)"
clicks[-1]+=",left,mode7_slot_row_click:1+0"
# Views 2 and 5, each left once the frame of its shot has been drawn: a
# slow machine draws fewer frames in a host time.
view 2
moment=$view2_moment delay=0
view 5
moment=$view5_moment delay=0
# The buttons every view shares: the camera's next subject (once: the tour
# below counts its command's entries), the scanner's layout and zoom, the
# locked panel's button. Not the fire buttons: a shot at the player's target
# locks the panels, and with them the leave button, while an opponent is
# near. Each but the last waits for the one before to reach its routine:
# two clicks that a slow frame reads together count as the second alone.
# The locked panel's button is there only while the panels are locked,
# which the opponents' flight decides: nothing waits for its routine.
click_short_to "$(control 9 0)" mode7_camera_cycle_button:1
click_short_to "$(control 10 0)" mode7_toggle_scanner_layout:2
click_short_to "$(control 11 0)" scanner_zoom_in:1
click_short_to "$(control 12 0)" scanner_zoom_out:1
click_short "$(control 13 0)"
view 0
# The panels' second button switches to the mode-9 screen. There each
# slider is pressed and dragged 40 pixels right while held: a position's
# power allotment and its target on panel 0, and its ten-step regulator;
# panel 2 and two of its
# sliders, the second pressed past its end; panel 0 again, and back to the
# mode-7 screen. The pointer left over a slider shows its system's
# readouts and blinks its lamp.
motions=()
drag() {
  click_to "$1" "panel_slider_drag:$2"
  motions+=("panel_slider_drag:$2+50:40:0")
}
# The first slider waits 1.5 s into the screen's second visit: its first
# frames, drawing the whole panel, are slow on a loaded machine.
click_to 40,455 space_mode9_frame_loop:2
delay=$((delay + 900))
drag 290,50 1
drag 470,50 2
drag 470,330 3
# The computer control's push button, pressed again: while the screen's
# steps unlock the panels (the selected ship's cue, out of the mode-9
# screen's range of 0 in this install, unlocks them on every step) each
# step's redraw puts the button back before its release; while the locked
# panels hold the screen still, it switches the control back.
click 270,450
click 390,450
drag 350,50 4
drag 560,50 5
click 330,450
click 40,455
# Back on the mode-7 screen (the second end of the mode-9 screen), the
# camera's tour: C again and again, each press 300 ms after the one before
# reached the next subject's command (after C among the first keys and the
# shared button, two), each the tour's next ship and after the last ship
# its next kind of shot, through the kinds that no key forces (the scene's
# three ships take three presses a kind, each at least the tour's step of
# 72 clock units after the one before: a press that comes sooner is
# refused, so a loaded machine's slow clock meets it with some more). It
# comes last, so that the controls' clicks keep the moments of the fight
# that they were made for.
presses=63
keys+=("music_set_active:7+1400:2e:100")
for ((press = 2; press <= presses; ++press)); do
  keys+=("camera_cycle_subject:$((press + 1))+300:2e:100")
done
tour_step() { echo "camera_cycle_subject:$(($1 + 2))"; }
# After the tour's last step, the mode-9 screen again, where Esc asks
# whether to quit and the box's no answers it; back on the mode-7 screen
# (once the mode-9 screen's frame has drawn its gauges after the box), view
# 3 and its countdown armed (its third click), which ends the visit some
# 20 s of the game's clock later whether or not the opponents keep the
# panels locked. The arming comes last: the clock runs on while a loaded
# machine takes the steps after it. When it runs out the ship is lost, the
# space screens end and the menu scene follows: its line clicked away, the
# game menu's quit.
moment=$(tour_step "$presses")
delay=0
click 40,455
keys+=("space_mode9_frame_loop:3+1500:01:100")
clicks+=("435,311,space_confirm_box:1+800")
clicks+=("40,455,>panel_redraw_changed_gauges:1+300")
moment=music_set_active:8
delay=800
view 3
click_short "$(control 2 1)"
clicks+=("320,240,open_conversation_window:1+1500" "440,292,menu_lights_tick:5+300"
         "235,176,menu_quit_button:1+1500")
MX_KEYS=$(IFS=';'; echo "${keys[*]}")
MX_CLICK=$(IFS=';'; echo "${clicks[*]}")
MX_MOUSE=$(IFS=';'; echo "${motions[*]}")
export MX_KEYS MX_CLICK MX_MOUSE
session_run "$limit_seconds"
session_check_log
# The gauges' view as its first clicks left it; the 3D view above the
# panels, which the ships' motion changes, left out, and so are the
# readouts of the player's ship, whose figures the clock turns.
player_readouts=565,383,75,70
session_check_golden "$work/bin/shots/${gauges_moment%:*}_${gauges_moment#*:}.bmp" \
  space_controls_gauges 0,0,640,380 "$player_readouts"
# Views 2 and 5: the described ship's readouts beside the player's, the
# status lights' board and the message lines. Left out besides the 3D view
# and the player's readouts: the figures that the ships' motion turns (the
# described ship's readouts, its pitch beside the heading's label, and on
# view 5 the value of its system that faces the player's ship, which the
# ships' bearings pick, none while no system faces it), the edge of view
# 1's spread buttons that the views' panels leave standing as the buttons
# were last drawn, on view 2 the player's status lights, whose systems'
# levels the power manager moves as the clock runs, and the pictures of the
# panels' lock: the leave button's while the panels are open, the locked
# panel's button's while they are locked. A view's pass draws the one its
# lock shows and leaves the other standing as it was last drawn, until the
# screen is drawn whole (back from the mode-9 screen); whether the panels
# locked or opened since, the opponents' flight on the clock decides (a
# slow machine's frames are that much further apart).
described_readouts=487,413,74,56
pitch_figure=440,394,40,10
facing_system_value=320,422,61,9
spread_buttons_edge=120,414,5,21
player_lights=390,416,90,12
leave_button_picture=20,400,12,12
locked_panel_button_picture=480,384,12,12
session_check_golden "$work/bin/shots/${view2_moment%:*}_${view2_moment#*:}.bmp" \
  space_controls_view2 0,0,640,380 "$player_readouts" "$described_readouts" "$pitch_figure" \
  "$spread_buttons_edge" "$player_lights" "$leave_button_picture" "$locked_panel_button_picture"
session_check_golden "$work/bin/shots/${view5_moment%:*}_${view5_moment#*:}.bmp" \
  space_controls_view5 0,0,640,380 "$player_readouts" "$described_readouts" "$pitch_figure" \
  "$facing_system_value" "$spread_buttons_edge" "$leave_button_picture" \
  "$locked_panel_button_picture"
session_check_install_unchanged
session_check_entered
# Each step reached what it works: the camera's shots and subject, the
# scanner's layout and its backdrop, the views, each view's controls (the
# countdown's too, whose stop stops its sound; the display slots that the
# player's program filled and emptied, a group opened and closed), the
# shared buttons, the locked panels of the mode-9 screen's first visit and
# its computer control switched, the locked panel's button, the ship view's
# refused keys, the armed countdown's text and the lost ship's menu scene,
# the damage pictures of the player's ship loaded and freed, the ships'
# tracks behind their scanner marks and the selected ship's marker at the
# 3D view's edge while it is out of sight, the mode-9 screen's sliders,
# readouts and lamps and the systems they set, the computer control's
# press, the shots of the camera's tour and the generators' warnings; on
# the locked panels' every frame the view's panels, the ships' status
# lights and system groups, the readouts, the message panel and the view's
# direction marks.
for entry in camera_shot_lead camera_shot_turn_0 camera_place_relative \
             camera_shot_from_camera_point camera_shot_orbit camera_shot_steered_orbit \
             camera_shot_toward_target camera_shot_hold_2 camera_advance_orbit_angle \
             camera_cycle_subject mode7_toggle_scanner_layout space_draw_backdrop \
             panel_item_get_view mode7_panel_reset_values mode7_panel_zero_values \
             gauge_click_set_percent gauge_click_set_min_one gauge_draw_cells \
             gauge_draw_boxed_cells gauge_draw_bevel_cells gauge_draw_twin_bar \
             mode7_spread_button panel_ring_release_others mode7_group7_button \
             mode7_toggle_groups_1_2_entry mode7_countdown_button sound_stop_effect \
             mode9_lock_panels mode9_toggle_computer_control space_refresh_screen_panel \
             space_locked_panel_click space_draw_hud_texts mode254_screen_run game_menu_loop \
             picture_load_by_extension ship_free_model_data picture_free_loaded \
             display_slot_remove display_slot_remove_group display_slot_find_group_by_id \
             display_slot_mark display_slot_unmark scanner_draw_ship_track \
             ship_draw_direction_marker ship_view_check_duplicate_keys \
             ship_view_draw_conflict_row ship_view_teardown \
             mode7_profile_button panel_indicator_click \
             mode7_slot_row_click panel_slot_button_click mode7_slot_up_button \
             mode7_slot_down_button display_slots_fill \
             mode7_camera_cycle_button space_mode9_frame_loop panel_slider_drag \
             mode9_draw_readouts system_lamp_index_into palette_blink_lamp \
             ship_system_charge_step ship_system_regen_step \
             space_confirm_box confirm_box_load_pictures \
             space_teardown \
             camera_shot_chase camera_shot_turn_quarter camera_shot_turn_three_quarters \
             camera_shot_turn_half camera_shot_overview camera_shot_zoom_in \
             camera_shot_orbit_tilted camera_shot_hold \
             panel_push_button_click \
             camera_place_above_ships power_warning_sounds \
             space_draw_view_panels status_lights_player status_lights_other \
             system_group_status message_panel_draw readout_draw_value readout_draw_text \
             view_update_direction_marks ship_facing_system; do
  grep -q "^[0-9A-F]\{8\} $entry$" "$work/entered.txt" || fail "the session did not reach $entry"
done
echo "PASS: the space screens' controls after ${SECONDS} s"
