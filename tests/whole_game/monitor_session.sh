#!/bin/bash
# The debug monitor through the real merix, on a fresh synthetic install
# made for debugging (its debug flag set at load) and a machine with a
# monochrome adapter beside the VGA, on which the monitor shows itself:
#   monitor_session.sh <generator> <merix> <work folder> <source folder>
# On the hub both mouse buttons are held, which opens the monitor, as a
# player can. Its Tools menu runs two commands that print on its console
# (the counters, the DPMI memory figures); its World menu inspects object 0,
# whose number is typed into the query box, which sets a watch on the
# object in a window of its own; that window is dragged by its title bar to
# another place; a click at the right end of the menu bar closes the
# monitor, and the game quits through its game menu. Every step waits for
# the moment of the game's flow that makes it safe. The monitor's text
# screen, shot at the moment of the closing click, must equal its golden
# text.
set -u
generator=$1 merix=$2 work=$3 source=$4
source "$source/tests/whole_game/session.sh"
limit_seconds=120

# A text cell's middle in the monitor's mouse pixels (8 x 19 a cell).
cell() { echo "$(($1 * 8 + 4)),$(($2 * 19 + 9))"; }

session_generator_options=(--debug)
session_prepare

export MX_MONOCHROME=1
unset MX_SHOT
export MX_SHOT_AT=debug_monitor_menu_bar_click:4
steps=(
  "8,300,mode0_pass_handler:5+500,both"              # the hub: both buttons open the monitor
  "$(cell 19 0),debug_monitor_run:1+800"             # Tools
  "$(cell 20 6),debug_monitor_run_menu:1+500"        # Counters
  "$(cell 19 0),debug_show_counters:1+500"           # Tools
  "$(cell 20 7),debug_monitor_run_menu:2+500"        # DPMI memory
  "$(cell 27 0),debug_show_dpmi_memory:1+500"        # World
  "$(cell 28 2),debug_monitor_run_menu:3+500"        # Inspect
  "$(cell 10 9),debug_monitor_watch_window:1+800"    # the watch's window, brought forward
  "$(cell 10 5),monitor_window_to_front:1+500"       # its title bar, dragged
  "$(cell 76 0),monitor_window_move_drag:1+1000"     # the right end of the menu bar: closed
  "25,432,debug_monitor_menu_bar_click:4+1500"       # the hub's game menu
  "440,292,menu_lights_tick:5+300"                   # quit
  "235,176,menu_quit_button:1+1500"                  # yes
)
MX_CLICK=$(IFS=';'; echo "${steps[*]}")
export MX_CLICK
# Object 0 typed into the query box, then Enter.
export MX_KEYS="debug_monitor_query_box:1+500:0b:50;debug_monitor_query_box:1+800:1c:50"
# The drag, while the button is held: 160 pixels to the right, 57 down.
export MX_MOUSE="monitor_window_move_drag:1+50:160:57"
session_run "$limit_seconds"
session_check_log
shot="$work/bin/shots/debug_monitor_menu_bar_click_4.txt"
[ -f "$shot" ] || fail "no shot of the monitor's screen"
golden="$session_golden_folder/whole_game_monitor.txt"
cmp -s "$shot" "$golden" ||
  fail "the monitor's screen $shot is not the golden $golden." \
       "If the screen changed on purpose, renew the golden file with: cp $shot $golden"
session_check_install_unchanged
session_check_entered
echo "PASS: the debug monitor opened from the hub with both buttons, two commands, a watch" \
     "window dragged, the monitor closed and the game's own end after ${SECONDS} s"
