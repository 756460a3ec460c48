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
# monitor, and both buttons open it again. Its File menu shows the settings
# file on the console, which scrolls, saves the console window to a file
# (W.TXT, checked and then removed) and asks whether to quit, answered no;
# its Entries menu stores the top window's entries (asked first, answered
# yes) and refreshes them; its Tools menu runs its two empty commands and asks
# for a text and two numbers (the last cancelled). The console is brought
# forward, scrolled by its four arrows and by a drag of its vertical bar,
# and minimized; the watch's window is brought forward, its first entry
# flashed and then edited by a double click (the edit's box confirmed
# unchanged), the window resized by its grip, zoomed, minimized and brought back from its
# bar, and the console from its own. The monitor is closed, and the game
# quits through its game menu. Every step waits for the moment of the
# game's flow that makes it safe. The monitor's text screen, shot at the
# moment of the first closing click and at that of the last, must equal
# its golden texts. The loops that wait, the monitor's among them, make
# fewer than 300 passes a second (see whole_game_test.sh).
set -u
generator=$1 merix=$2 work=$3 source=$4
source "$source/tests/whole_game/session.sh"
source "$source/tests/whole_game/monitor_steps.sh"
limit_seconds=120

session_generator_options=(--debug)
session_prepare

export MX_MONOCHROME=1 MX_PACE_REPORT=1
unset MX_SHOT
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
  "8,300,debug_monitor_menu_bar_click:4+1500,both"   # opened again
)
# Object 0 typed into the query box, then Enter.
keys=("debug_monitor_query_box:1+500:0b:50" "debug_monitor_query_box:1+800:1c:50")
menus=3 queries=1 closed=1 after_moment=debug_monitor_run:2 after_ms=800
menu_item $menu_file 3; typed 32 12 13 17 2d 34 17 31 17 $key_enter  # Show file: MERIX.INI
menu_item $menu_file 2; typed 11 34 14 2d 14 $key_enter              # Save window: W.TXT
menu_item $menu_file 5; answer $button_no                            # Quit monitor? No
menu_item $menu_entries 2; answer $button_yes                        # Store entries? Yes
menu_item $menu_entries 3                                            # Refresh all
menu_item $menu_tools 4                                              # Do nothing
menu_item $menu_tools 2                                              # the frame flush's: nothing
menu_item $menu_tools 9; typed 1e 30 $key_enter                      # Ask for a text: ab
menu_item $menu_tools 10; typed 08 $key_enter                        # Ask number A: 7
menu_item $menu_tools 11; typed $key_escape                          # Ask number B: cancelled
click_then "$(cell 40 20)" "$after_moment+$((after_ms + 700))"  # the console, brought forward
click_then "$(cell 79 3)" "monitor_window_activate:1+500"   # its vertical bar's up arrow
click_then "$(cell 79 22)" "monitor_window_activate:2+500"  # its down arrow
click_then "$(cell 77 23)" "monitor_window_activate:3+500"  # its horizontal bar's right arrow
click_then "$(cell 4 23)" "monitor_window_activate:4+500"   # its left arrow
click_then "$(cell 79 12)" "debug_monitor_drag_scroll:1+800"  # its vertical bar, dragged up
click_then "$(cell 76 2)" "monitor_window_minimize:1+500"   # minimized
click_then "$(cell 35 14)" "monitor_window_minimize:1+1200" # the watch, brought forward
# Its id flashed by a short click, and a second one a double click after
# it, which edits the entry: its query box confirmed as it stands.
click_then "$(cell 28 10)" "debug_monitor_flash_entry:1+190" left,10
click_then "$(cell 28 10)" "debug_monitor_edit_entry:1+0" left,10  # the box waits for the keys
typed $key_enter
click_then "$(cell 44 18)" "monitor_window_resize_drag:1+800" # its grip, dragged
click_then "$(cell 47 8)" "monitor_window_zoom:1+500"       # zoomed
click_then "$(cell 76 1)" "monitor_window_minimize:2+800"   # minimized
click_then "$(cell 15 24)" "monitor_window_zoom:2+800"     # the console's bar: back
click_then "$(cell 4 24)" "monitor_window_zoom:3+1200"      # the watch's bar: back
# Every menu bar click opened a menu but the first closing one.
closing=debug_monitor_menu_bar_click:$((menus + 2))
click_then "$(cell 76 0)" "$closing+1500"                   # the right end of the menu bar: closed
click_then 25,432 "menu_lights_tick:5+300"                  # the hub's game menu
click_then 440,292 "menu_quit_button:1+1500"                # quit
click_then 235,176 "menu_quit_button:1+1500"                # yes
export_steps
# The drags, while the button is held: the watch's window 160 pixels to the
# right and 57 down, the console's bar 60 up, the watch's grip 40 and 38.
export MX_MOUSE="monitor_window_move_drag:1+50:160:57;debug_monitor_drag_scroll:1+50:0:-60;monitor_window_resize_drag:1+50:40:38"
export MX_SHOT_AT=debug_monitor_menu_bar_click:4,$closing${SHOTS:+,$SHOTS}
session_run "$limit_seconds"
session_check_log
session_check_waiting_loops
# The texts of both shots equal their goldens.
for shot_golden in debug_monitor_menu_bar_click_4:monitor ${closing/:/_}:monitor_windows; do
  shot="$work/bin/shots/${shot_golden%:*}.txt"
  golden="$session_golden_folder/whole_game_${shot_golden#*:}.txt"
  [ -f "$shot" ] || fail "no shot $shot of the monitor's screen"
  cmp -s "$shot" "$golden" ||
    fail "the monitor's screen $shot is not the golden $golden." \
         "If the screen changed on purpose, renew the golden file with: cp $shot $golden"
done
# The saved console window: its four header lines, then the page's 25 rows
# of 80 cells, each row ended.
saved="$work/install/hd/W.TXT"
[ -f "$saved" ] || fail "the console window was not saved"
head -c 21 "$saved" | cmp -s - <(printf 'H1\r\nT:Debug console\r\n') ||
  fail "the saved window $saved does not begin with its header"
[ "$(stat -c %s "$saved")" -eq $((4 + 17 + 4 + 4 + 25 * 82)) ] ||
  fail "the saved window $saved is not the header and 25 rows of 80 cells"
rm "$saved"
check_entries_entered debug_monitor_cmd_show_file debug_console_scroll debug_monitor_cmd_save_window \
  debug_monitor_cmd_quit debug_monitor_question_box debug_monitor_wait_answer \
  debug_monitor_cmd_store_entries monitor_entries_store debug_monitor_cmd_refresh_entries \
  debug_command_stub sprite_module_noop_1 debug_monitor_cmd_ask_text debug_monitor_cmd_ask_number_a \
  debug_monitor_cmd_ask_number_b monitor_window_activate debug_monitor_drag_scroll \
  monitor_window_minimize monitor_window_zoom monitor_window_to_back debug_monitor_flash_entry \
  debug_monitor_draw_entry monitor_window_resize_drag debug_monitor_edit_entry
session_check_install_unchanged
session_check_entered
echo "PASS: the debug monitor opened from the hub with both buttons, closed and opened again," \
     "the commands of its File, Entries and Tools menus run, its windows scrolled, moved," \
     "resized, zoomed, minimized and brought back, and the game's own end after ${SECONDS} s"
