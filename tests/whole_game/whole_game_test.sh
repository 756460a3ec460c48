#!/bin/bash
# The real merix on a freshly generated synthetic install:
#   whole_game_test.sh <generator> <merix> <work folder> <source folder>
# merix runs on the install (see session.sh) with a shot at each of three
# moments of the game's own flow, which show the same picture however loaded
# the machine: the loading screen as the start-up leaves it (the entry into
# the intro), the intro's first frame (the movie player's second frame
# output, before which the first stands whole) and the hub, which waits for
# input (its loop's fifth pass). They must equal their golden pictures and
# come in this order. On the hub the player then clicks the empty first row
# of the conversation log (nothing to go to: the click only sounds), moves
# the pointer onto the star map's hot spot, whose label the strip beside
# the view button shows (a fourth moment: the entry that the pointer's
# leaving makes, with the label drawn and shown), moves it off again and
# presses a key the hub ignores. Then the player talks with the crew on the
# conversation screen: the crew's hot spot offers the navigator in a menu,
# which a click beside it cancels (a fifth moment, the menu as the click
# comes); the hot spot again, and the navigator chosen: the hub gives way
# to the conversation screen, whose fixed choice list shows two of the
# navigator's six lines; its down button, held, scrolls it a line at a time
# until its last line shows (a sixth moment, as the up button's press
# comes), its up button, held, back to the first, and the backspace
# key asks for the last voice again. The first line, a report
# to the bridge, is chosen; the window that says it is dragged by its left
# border up and to the left (a seventh moment, the outline drawn at its new
# place as the button is released) and moves there (an eighth, as the click
# that closes it comes); the bridge asks four questions in boxes (a ninth
# moment, the first as its button's click comes), each answered and logged,
# and the report sets the flight scene by the navigator's own reference.
# The second line asks for the screen again and ends the talk: the hub,
# back, serves the request with the conversation that it names, whose only
# line is said at once (a tenth moment, as the click that closes it comes).
# On the hub again its log, four entries long, is scrolled down a row by
# its down button and back by its up button (an eleventh moment, as the up
# button's click comes). Scripted input then opens the game menu, asks it
# to quit and says yes; merix shows the closing text and ends on its own,
# with exit status 0, after a shot on the timer (one every half second)
# equal to the golden picture of the menu's quit question.
# Checked besides: the log (the image loaded, no fatal error, no missing
# resource or case, the whole shutdown), that the run changed no file of
# the install but the settings and saved games, and that the loops that wait
# for input (the hub's, the menu's, its question's) made fewer than 300
# passes a second (the pace report's count, MX_PACE_REPORT): a loop that
# waits by sleeping makes one or two a timer period (72.8 a second) and a
# few more for input and presents, however loaded the machine, where one
# that spins makes thousands. Prints how many registry entries the run
# entered, and the pace report's figures.
set -u
generator=$1 merix=$2 work=$3 source=$4
source "$source/tests/whole_game/session.sh"
# With merix held to 3% of a core the session took 193 s and 203 s.
limit_seconds=270

# The moments' shots, named <entry>_<n>.bmp, in the order of the moments.
moments=(play_intro_and_run:1 movie_output_frame:2 mode0_pass_handler:5 mode0_hotspot_hover:2
         menu_cancel:1 choice_list_scroll_up:1 dialog_drag_end:1 conversation_input_handler:1
         close_message_box:1 conversation_input_handler:3 mode0_log_scroll_up:1)
moment_names=(loading intro hub hub_hover crew_menu conversation_scrolled conversation_dragged
              conversation_moved bridge_question conversation_requested hub_log_scrolled)

# A shot taken while a click's action runs shows the pointer at the click
# drawn or not as the frame being drawn has got on with it: the pointer's
# box around each such click is left out.
declare -A moment_areas=([crew_menu]=$(session_pointer_box 500 300)
                         [conversation_scrolled]=$(session_pointer_box 574 410)
                         [conversation_dragged]="$(session_pointer_box 223 280) $(session_pointer_box 323 430)"
                         [conversation_moved]=$(session_pointer_box 320 240)
                         [bridge_question]=$(session_pointer_box 204 222)
                         [conversation_requested]=$(session_pointer_box 320 240)
                         [hub_log_scrolled]=$(session_pointer_box 140 437))

# Each moment's shot equals its golden picture, and merix logged the shots
# in the order of the moments.
check_moment_shots() {
  local i moment logged
  for i in "${!moments[@]}"; do
    moment=${moments[$i]}
    session_check_golden "$work/bin/shots/${moment%:*}_${moment#*:}.bmp" "${moment_names[$i]}" \
      ${moment_areas[${moment_names[$i]}]:-}
  done
  logged=$(grep -o '^screenshot [a-z0-9_]*\.bmp$' "$work/bin/merix.log" | sed 's/^screenshot //' |
           tr '\n' ' ')
  [ "$logged" = "$(for moment in "${moments[@]}"; do printf '%s ' "${moment%:*}_${moment#*:}.bmp"; done)" ] ||
    fail "the moments' shots came in the order $logged"
}

session_prepare

export MX_SHOT=500
MX_SHOT_AT=$(IFS=,; echo "${moments[*]}")
export MX_SHOT_AT
# Input at moments of the game's flow, however long the start takes. The
# hub's play, each step after the one before: a click on the log's first row
# (300,430) after the hub's shot; the pointer moved from there onto the star
# map's hot spot (300,170) and, once the label is shown, below it (300,320);
# a key the hub has no use for (Q). The talk with the navigator: the crew's
# hot spot, a click beside its menu, the hot spot again and the menu's only
# entry; on the conversation screen the choice list's down button (574,440)
# and up button (574,410), each held while its press repeats once a pass
# and let go at its fourth scroll (the list's four lines below its first
# two, down and back up: a button held for a time scrolls as many lines as
# the passes that a loaded machine makes in it), the backspace once the up
# button is let go, the first line's row (200,395), a press on the
# left border of the window that says it held while the pointer moves by
# (-100,-150) once the drag's loop has made its first pass, and let go at its
# sixth (the loop reads the pointer at each pass: a release read with the
# motion in one pass of a slow machine would end the drag where it began),
# a click that closes the window, the first button of each
# question's box (204,222), the second line's row (200,432) and a click
# that closes its window; on the requested conversation a click that
# closes its only line's window; on the hub the log's down button
# (140,461) and up button (140,437). Then the clicks
# to the game's end: on the hub's menu button (bottom left), which opens
# the game menu; on the menu's quit button once the menu's lights have
# turned a few times; on the yes box of its question after a while in
# which shots on the timer show it. The loading screen and the movies end
# early on Escape and pay no heed to the mouse.
talk_clicks=(
  "130,270,mode0_key_handler:1+500"                  # the crew's hot spot
  "500,300,open_menu_dialog:1+800"                   # beside the menu: cancelled
  "130,270,menu_cancel:1+800"                        # the crew's hot spot again
  "340,170,open_menu_dialog:2+800"                   # the navigator
  "574,440,open_choice_list:1+800,left,choice_list_scroll_down:4+0"  # the list's down button, held
  "574,410,choice_list_scroll_down:4+500,left,choice_list_scroll_up:4+0"  # its up button, held
  "200,395,choice_list_key:1+600"                    # the report to the bridge
  "323,430,open_conversation_window:1+500,left,dialog_drag_move:6+0"  # the window's left border, held
  "320,240,dialog_drag_end:1+800"                    # the moved window closed
  "204,222,open_message_box:1+800"                   # the bridge's four questions:
  "204,222,open_message_box:2+800"                   # each box's first button
  "204,222,open_message_box:3+800"
  "204,222,open_message_box:4+800"
  "200,432,open_choice_list:2+800"                   # the call back
  "320,240,open_conversation_window:2+800"           # its window closed
  "320,240,open_conversation_window:3+800"           # the requested line's window closed
  "140,461,>mode0_pass_handler:1+1000"              # the hub's log scrolled down
  "140,437,mode0_log_scroll_down:1+600"              # and up
)
export MX_CLICK="300,430,mode0_pass_handler:5+300;$(IFS=';'; echo "${talk_clicks[*]}");${session_hub_to_quit_clicks/mode0_pass_handler:5+500/mode0_log_scroll_up:1+600}"
export MX_MOUSE="mode0_log_row_click:1+500:0:-260;mode0_hotspot_hover:1+600:0:150;dialog_drag_move:1+0:-100:-150"
# Scan codes: Q 10, backspace 0E.
export MX_KEYS="mode0_hotspot_hover:2+300:10:100;choice_list_scroll_up:4+500:0E:100"
# The hub's entries that this play must enter: the row's click, the hot
# spot's label as the pointer enters and leaves, the key's handler; the
# crew's menu and its cancel; the conversation screen for the chosen object
# and for the request, with the speaker's sprite and the fixed choice
# list's layout, background, scroll buttons and key; the window's drag with
# its outline; the report's reference read from the navigator's
# conversation name; the log's scroll buttons.
hub_entries=(mode0_log_row_click mode0_hotspot_hover mode0_key_handler
             choose_object_from_group menu_cancel mode2_4_screen_run run_object_conversation
             run_request_conversation conversation_sprite_name set_conversation_layout
             set_choice_list_layout choice_list_fill choice_list_scroll_down choice_list_scroll_up
             choice_list_key dialog_drag_start dialog_drag_move dialog_drag_end draw_xor_frame
             dialogue_parse_reference mode0_log_scroll_down mode0_log_scroll_up)
export MX_PACE_REPORT=1
session_run "$limit_seconds"
session_check_log
check_moment_shots
session_check_waiting_loops
hub="$work/bin/shots/mode0_pass_handler_5.bmp"
menu_golden=$(session_golden menu) || exit 1
menu=""
for shot in "$work"/bin/shots/shot_*.bmp; do
  [ "$shot" -nt "$hub" ] && cmp -s "$shot" "$menu_golden" && { menu=$shot; break; }
done
[ -n "$menu" ] ||
  fail "no shot after the hub shows the golden menu asking to quit." \
       "If the picture changed on purpose, renew the golden file with the shot that shows it:" \
       "gzip -9nc $work/bin/shots/shot_NNNN.bmp > $session_golden_folder/whole_game_menu.bmp.gz"
session_check_install_unchanged
session_check_entered
for entry in "${hub_entries[@]}"; do
  grep -q "^[0-9A-F]\{8\} $entry$" "$work/entered.txt" || fail "the hub's play never reached $entry"
done
echo "PASS: the loading screen, the intro's first frame and the hub at their moments, the" \
     "menu's quit question ($(basename "$menu")) and the game's own end after ${SECONDS} s"
