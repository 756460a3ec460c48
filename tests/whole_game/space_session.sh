#!/bin/bash
# A space visit of the real merix on a freshly generated synthetic install
# whose space scene moves on the game's clock (the generator's --space-visit):
#   space_session.sh <generator> <merix> <work folder> <source folder>
# From the hub (its golden picture at its loop's fifth pass) a click on the
# hot spot in the top right corner of the sky leaves for the space screens
# (mode 7), which start the install's duel scene: the player's ship with two
# opponents ahead, holding their places, which lock the panels while they
# are near (the leave button taken off them). The mode-7 screen as its frame
# loop's first input step finds it (its first frame, which every run draws
# alike: the ships turn as the clock runs) must equal its golden picture,
# the raider drawn in its 3D view. F1 opens the ship view (its golden
# picture at its loop's twentieth pass); its detail switch turned on and OK
# write the keys file (checked: that word changed and nothing else of the
# install). The panels' second button switches to the mode-9 screen (its
# golden picture once its first frame has drawn its panel, locked) and that
# screen's back. Once the mode-9 screen has ended, the keys of the
# install's keys file fire a shot a second for twelve seconds at the
# player's target, the heavy, which holds its place and so is destroyed
# once its shield toward the shots is down, then turn the ship, speed it up,
# change the camera's subject and shot, choose the next target, zoom the
# scanner in and out and fire a shot and the beams (the commands they
# reach, the hits and the destruction are checked in the entered entries).
# The raider opens fire with its beams on the clock, in the mode-9 screen
# or after it, whose hits the player's shields hold, each knocking out a
# system behind the shield (checked: the knock-out and the system's hit
# sound, and no critical damage).
# The raider stays near and keeps the panels locked, the leave button off
# them, and the mode-9 screen, entered on locked panels with the computer
# control off, holds them still: Esc and the yes of the space screens'
# quit box (its golden picture as the yes is pressed) end the visit and the
# game, which tears the space screens down.
# Checked besides: the log (no fatal error, no missing resource or case, the
# whole shutdown), that the run changed no file of the install but the
# settings and saved games, and the registry entries the run entered. The
# run and a second, short one at RenderScale 1 (the hub, forty frames of
# the mode-7 screen, then the quit box's yes) time their space frames:
# each checks that few began a view pass and prints them and the slowest
# at each pass scale (see the end).
set -u
generator=$1 merix=$2 work=$3 source=$4
source "$source/tests/whole_game/session.sh"
# The mode-9 screen's back button waits for the clock, which on a loaded
# machine loses ticks there: the checked tree, six sessions on two cores of
# a machine busy besides, took up to four minutes with every step taken.
limit_seconds=360
# The short run at RenderScale 1 took 13 s in the release tree; with merix
# held to 3% of a core on a busy machine, more than 90 s to reach the
# space screens' fortieth frame.
short_limit_seconds=180

hub_moment=mode0_pass_handler:5
space_moment=space_input_step:1
ship_view_moment=upscale_3d_view_entry:20
# The mode-9 screen's frame loop cycles its palette at its first frame,
# before that frame's flush, and again a period of the clock later: by the
# second time the panel stands drawn, under the palette cycled once. Three
# parts follow the clock and are left out of its picture: the readouts
# between the top strip's twenty system gauges (one pixel wide, every sixth
# column), which show the systems' values that the simulation steps of that
# screen change as the clock runs; the box of the power readouts' bars,
# drawn anew (cleared) only once a step has changed the ship's power; and
# the message line beside the row with the rule under it, which show a
# notice only when the raider's beams have hit by then (on a loaded
# machine). The gauges themselves are compared.
mode9_moment=palette_flush_cycle_queue:2
mode9_clock_bound=("244,16,396,28" "148,238,91,119")
for ((column = 5; column < 120; column += 6)); do mode9_clock_bound+=("$column,0,1,16"); done
# The mode-9 screen's end, which stops the music: the sixth time the game
# does, after the intro's two movies (at the start and end of each) and the
# hub's leaving.
mode9_end_moment=music_set_active:6
# The ship view's background covers the screen from its row 38 to the
# panels: above it stay the mode-7 screen's last 3D frame's first rows, whose
# ships have turned as far as the moment of the F1 lets them; inside it the
# view's own 3D window turns the field of points. The readouts of the
# player's ship, right of the panels, show figures that the clock turns.
mode7_view_above_ship_view=319,23,320,15
ship_view_window=399,128,149,142
player_readouts=565,383,75,70
# The quit box as its yes is pressed, over the mode-7 screen, whose 3D view
# around the box (the box stands from 120,65 to 519,334, the view's ships
# may show beside it as near as a pixel) and readouts the clock turns, and
# whose leave button the panels show or not as the raider, near or not by
# then, locks them.
quit_box_moment=wait_ticks:1
leave_button=20,400,40,30
around_quit_box=("0,0,640,65" "0,65,120,270" "520,65,120,270" "0,335,640,45" "$player_readouts"
                 "$leave_button")

session_generator_options=(--space-visit)
session_prepare
keys_file="$work/install/hd/KEYS.DAT"
cp "$keys_file" "$work/keys_before.dat"
MX_SHOT_AT="$hub_moment,$space_moment,$ship_view_moment,$mode9_moment,$quit_box_moment"
export MX_SHOT_AT MX_PACE_REPORT=1
unset MX_SHOT
# In the visit, once the player's ship is handed over to the player: F1
# opens the ship view.
# Back from the mode-9 screen: a shot a little more often than the fire
# command allows (the first press empties a launcher), twelve times, at the
# player's target; then turn left, faster and the next camera subject, a
# second and a half apart; then the close camera shot (1), the next
# target, the scanner zoomed in and out, a shot and the beams fired, the
# next camera subject once more and Esc; each a while after the command of
# a key before it was entered: the space screen takes at each frame the
# last key that came since the one before, and a loaded machine (the
# checked tree most) has drawn frames more than a second apart here. None
# waits for a moment of the shots: a key keyed on one may come in the
# frame of another and be lost. Every shot steers toward its target from
# its launch and keeps it within 8000 units, wherever the computer has
# flown the player's ship by the time the keys come (on a loaded machine
# the heavy may be twice its first 766 units off). The keys wait for the
# mode-9 screen's end, not for a time after its start: its frames run slow
# on a loaded machine, and the clock that its back button waits for slower
# still, and a key that comes while it runs is lost.
flight_keys=""
delay=500
for ((shot = 1; shot <= 12; ++shot)); do
  flight_keys+=";$mode9_end_moment+$delay:39:100"
  delay=$((delay + 1100))
done
for key in 1e 0d 2e; do
  flight_keys+=";$mode9_end_moment+$delay:$key:100"
  delay=$((delay + 1500))
done
flight_keys+=";camera_cycle_subject:1+1000:02:100;camera_cycle_subject:1+2500:14:100"
flight_keys+=";ship_select_next:1+1000:17:100;scanner_zoom_in:1+1000:18:100"
flight_keys+=";scanner_zoom_out:1+1000:39:100;scanner_zoom_out:1+2500:30:100"
flight_keys+=";scanner_zoom_out:1+4000:2e:100;camera_cycle_subject:2+1000:01:100"
export MX_KEYS="space_input_step:10+500:3b:100$flight_keys"
# The hub's space hot spot once the hub is up; in the ship view, after its
# shot, the detail switch's right half and, once the view has handled that
# click, OK (the view takes the presses that came since its last frame as
# one, at the last one's place, and a loaded machine's frame may outlast
# both); the button that switches to
# the mode-9 screen a while after the ship view closed, and the same button
# of the mode-9 screen after its shot (the switch stays on the locked
# panels); the quit box's yes a while after it opened.
export MX_CLICK="570,50,$hub_moment+500;340,180,$ship_view_moment+300;500,375,ship_view_handle_settings_click:1+300;40,455,ship_view_teardown:1+2000;40,455,$mode9_moment+300;206,311,space_confirm_box:1+800"
session_run "$limit_seconds"
session_check_log
session_check_golden "$work/bin/shots/${hub_moment%:*}_${hub_moment#*:}.bmp" hub
session_check_golden "$work/bin/shots/${space_moment%:*}_${space_moment#*:}.bmp" space_mode7
# The ship view whole, its background, key table and controls, but the
# mode-7 screen's 3D rows above it and the field of points in its window.
session_check_golden "$work/bin/shots/${ship_view_moment%:*}_${ship_view_moment#*:}.bmp" ship_view \
  "$mode7_view_above_ship_view" "$ship_view_window" "$player_readouts"
session_check_golden "$work/bin/shots/${mode9_moment%:*}_${mode9_moment#*:}.bmp" space_mode9 \
  "${mode9_clock_bound[@]}"
session_check_golden "$work/bin/shots/${quit_box_moment%:*}_${quit_box_moment#*:}.bmp" \
  space_quit_box "${around_quit_box[@]}"
# The game's end tore the space screens down.
grep -q "^[0-9A-F]\{8\} space_teardown$" "$work/entered.txt" || fail "the space visit was not torn down"
# The flight keys reached their commands; the shots hit the player's target
# until it blew up and its debris flew.
for command in camera_cycle_subject ship_select_next scanner_zoom_in scanner_zoom_out \
               ship_fire_projectile ship_fire_beams; do
  grep -q "^[0-9A-F]\{8\} $command$" "$work/entered.txt" || fail "no key reached $command"
done
# The fire command refuses a volley it cannot launch (at a target gone, or
# from an empty launcher): a shot in flight shows that one left. The
# opponents' launchers are empty, so every shot is the player's.
grep -q "^[0-9A-F]\{8\} space_shots_update$" "$work/entered.txt" ||
  fail "no volley of the player's was launched: no shot was ever in flight"
for routine in ship_take_projectile_hit ship_destroy ship_update_effect_objects; do
  grep -q "^[0-9A-F]\{8\} $routine$" "$work/entered.txt" || fail "no shot of the player's reached $routine"
done
# The raider's beams hit the player's ship and knocked out a system, which
# sounded its hit; no hit went through to the critical damage.
for routine in ship_take_hit ship_damage_random_system ship_play_system_hit_sound; do
  grep -q "^[0-9A-F]\{8\} $routine$" "$work/entered.txt" ||
    fail "no opponent's hit on the player reached $routine"
done
! grep -q "^[0-9A-F]\{8\} ship_critical_hit$" "$work/entered.txt" || fail "a hit reached the critical damage"
# The ship view's OK wrote the keys file with the detail setting (its second
# word) turned on and every other byte as it was; with the file as it was
# put back, no other file of the install changed and no temporary is left.
python3 - "$work/keys_before.dat" "$keys_file" <<'PY' || fail "the keys file is not the one the ship view's OK writes"
import sys
before, after = (bytearray(open(path, "rb").read()) for path in sys.argv[1:3])
before[4:8] = (1).to_bytes(4, "little")
sys.exit(0 if before == after else 1)
PY
cp "$work/keys_before.dat" "$keys_file"
session_check_install_unchanged
session_check_entered
# The space frames, those that began a view pass (each stepping the scene
# by one clock unit however long it took: a few, not every frame) and the
# slowest at each pass scale as a share of the space frame period: this
# run's (RenderScale 4; frames drawn at half resolution after the ship
# view's detail switch count as 1x) and a second run's at RenderScale 1,
# which quits from the mode-7 screen after its fortieth frame.
session_check_space_frames_on_clock "RenderScale 4"
sed -n 's/^pace: \(slowest of .* space frames\)/RenderScale 4: \1/p' "$work/bin/merix.log" | grep . ||
  fail "no space frame was timed"
echo "RenderScale=1" >> "$work/bin/merix_pc.ini"
unset MX_SHOT_AT
# Esc at the fortieth input step (the player's ship handed over by then,
# which the box waits for), the box's yes a while after it opened.
export MX_KEYS="space_input_step:40+300:01:100"
export MX_CLICK="570,50,$hub_moment+500;206,311,space_confirm_box:1+800"
session_run "$short_limit_seconds"
session_check_log
session_check_space_frames_on_clock "RenderScale 1"
sed -n 's/^pace: \(slowest of .* space frames\)/RenderScale 1: \1/p' "$work/bin/merix.log" | grep . ||
  fail "no space frame was timed at RenderScale 1"
echo "PASS: the hub, the space visit's mode-7 screen, ship view and mode-9 screen, and the game's own end from the" \
     "space screens after ${SECONDS} s"
