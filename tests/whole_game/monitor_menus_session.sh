#!/bin/bash
# The debug monitor's World and Space menus and the game menu's settings
# through the real merix, on a fresh synthetic install made for debugging
# and a machine with a monochrome adapter:
#   monitor_menus_session.sh <generator> <merix> <work folder> <source folder>
# On the hub both mouse buttons open the monitor. Its World menu finds
# object 0 (found) and object -1 (refused, said in a box), asks for a
# location and a scene (both cancelled), loads object 0 into a watch
# window, and dumps the player's systems of set 9 (refused) and of set 0
# (PROF0.DAT, checked and then removed). Every command of its Space menu
# says in a box that there are no ships (no space scene is set up), and its
# last prints a text. The console, its bar dragged to the top, shows the
# texts printed from the page's first line. The monitor is closed; in the game menu the volume
# button shows the bars, a click on each sets the sound's and the music's
# volume, the button hides them, the two option buttons change their
# settings, a new start is refused and the game quits. The settings file
# is written on the way out: it must differ from the one installed in
# exactly the lines of the settings changed. Every step waits for the
# moment of the game's flow that makes it safe; the monitor's text screen,
# shot at the closing click, must equal its golden text.
set -u
generator=$1 merix=$2 work=$3 source=$4
source "$source/tests/whole_game/session.sh"
source "$source/tests/whole_game/monitor_steps.sh"
limit_seconds=120

session_generator_options=(--debug)
session_prepare
settings="$work/install/hd/MERIX.INI"
cp "$settings" "$work/settings_installed.ini"

export MX_MONOCHROME=1
unset MX_SHOT
after_moment=mode0_pass_handler:5 after_ms=500
click_then 8,300 "debug_monitor_run:1+800" both              # the hub: both buttons
menu_item $menu_world 3; typed 0b $key_enter                 # Find object 0: found
menu_item $menu_world 3; typed 0c 02 $key_enter; answer $button_ok  # Find object -1: refused
menu_item $menu_world 5; typed $key_escape                   # Enter loc: cancelled
menu_item $menu_world 6; typed $key_escape                   # Build scene: cancelled
menu_item $menu_world 7; typed 0b $key_enter                 # Load object 0: its watch
menu_item $menu_world 9; typed 0a $key_enter; answer $button_ok  # Dump systems 9: refused
menu_item $menu_world 9; typed 0b $key_enter                 # Dump systems 0: PROF0.DAT
for row in 2 3 4 6 7 8 10 11 13; do                          # the Space menu: no ships
  menu_item $menu_space $row; answer $button_ok
done
menu_item $menu_space 15                                     # Print text
click_then "$(cell 40 20)" "$after_moment+$((after_ms + 700))"  # the console, brought forward
click_then "$(cell 79 12)" "debug_monitor_drag_scroll:1+800"  # its vertical bar, dragged to the top
closing=debug_monitor_menu_bar_click:$((menus + 1))
click_then "$(cell 76 0)" "$closing+1500"                    # the menu bar's right end: closed
click_then 25,432 "menu_lights_tick:5+300"                   # the hub's game menu
click_then 221,342 "menu_volume_button:1+700"                # volume: the bars
click_then 240,160 "menu_volume_button:1+1400"               # the sound's bar, half way
click_then 400,200 "menu_volume_button:1+2100"               # the music's bar, low
click_then 221,342 "menu_volume_button:2+700"                # volume: the bars hidden
click_then 221,390 "menu_switch_option_button:1+700"         # the switch option
click_then 400,343 "menu_level_option_button:1+700"          # the level option
click_then 211,292 "menu_restart_button:1+1000"              # a new start
click_then 406,176 "menu_cancel_choice:1+1000"               # no
click_then 440,292 "menu_quit_button:1+1500"                 # quit
click_then 235,176 "menu_quit_button:1+1500"                 # yes
export_steps
# The drag, while the button is held: the console's bar 200 pixels up, past
# its top arrow.
export MX_MOUSE="debug_monitor_drag_scroll:1+50:0:-200"
export MX_SHOT_AT=$closing${SHOTS:+,$SHOTS}
session_run "$limit_seconds"
session_check_log
shot="$work/bin/shots/${closing/:/_}.txt"
golden="$session_golden_folder/whole_game_monitor_menus.txt"
[ -f "$shot" ] || fail "no shot $shot of the monitor's screen"
# What Find object and Print text printed (the shot shows '%' as '?').
for printed in "100? found" "Monitor text"; do
  grep -qF "$printed" "$shot" || fail "the console in $shot does not show the text printed: $printed"
done
cmp -s "$shot" "$golden" ||
  fail "the monitor's screen $shot is not the golden $golden." \
       "If the screen changed on purpose, renew the golden file with: cp $shot $golden"
dump="$work/install/hd/PROF0.DAT"
[ -f "$dump" ] || fail "the player's systems were not dumped"
rm "$dump"
# The settings file's lines with their line ends and numbers written alike
# (the game writes its numbers in hexadecimal).
settings_lines() {
  local key value
  tr -d '\r' < "$1" | while IFS='=' read -r key value; do
    if [[ $value =~ ^(0x[0-9a-fA-F]+|[0-9]+)$ ]]; then echo "$key=$((value))"; else echo "$key${value:+=$value}"; fi
  done
}
changed=$(diff <(settings_lines "$work/settings_installed.ini") <(settings_lines "$settings") | grep '^[<>]')
expected=$(printf '%s\n' "< VolMusic=100" "< VolSound=100" "< Dialogs=ON" \
                         "> VolMusic=8899" "> VolSound=16990" "> Dialogs=OFF")
[ "$changed" = "$expected" ] || fail "the settings written changed these lines:" "$changed"
grep -q "open 'MERIX.IN\$' -> " "$work/bin/merix.log" ||
  fail "the settings were not written to their temporary first"
check_entries_entered debug_monitor_cmd_find_object debug_monitor_message_box \
  debug_monitor_cmd_enter_location debug_monitor_cmd_build_scene debug_monitor_cmd_load_object \
  debug_monitor_cmd_dump_systems debug_dump_player_systems debug_monitor_cmd_selected_ship_event \
  debug_monitor_cmd_selected_ship_script_a debug_monitor_cmd_selected_ship_script_b \
  debug_monitor_cmd_player_ship_event debug_monitor_cmd_player_ship_script_a \
  debug_monitor_cmd_player_ship_script_b debug_monitor_cmd_object_action_a \
  debug_monitor_cmd_object_action_b debug_monitor_cmd_toggle_ai_trace debug_monitor_cmd_print_text \
  menu_volume_button menu_switch_option_button menu_level_option_button menu_restart_button \
  menu_cancel_choice write_config_file
session_check_install_unchanged
session_check_entered
echo "PASS: the monitor's World and Space menus, the game menu's volumes and options and the" \
     "settings written, and the game's own end after ${SECONDS} s"
