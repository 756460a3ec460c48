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
# presses a key the hub ignores. Scripted input then opens the game menu,
# asks it to quit and says yes; merix shows the closing text and ends on
# its own, with exit status 0, after a shot on the timer (one every half
# second) equal to the golden picture of the menu's quit question.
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
limit_seconds=240

# The moments' shots, named <entry>_<n>.bmp, in the order of the moments.
moments=(play_intro_and_run:1 movie_output_frame:2 mode0_pass_handler:5 mode0_hotspot_hover:2)
moment_names=(loading intro hub hub_hover)

# Each moment's shot equals its golden picture, and merix logged the shots
# in the order of the moments.
check_moment_shots() {
  local i moment logged
  for i in "${!moments[@]}"; do
    moment=${moments[$i]}
    session_check_golden "$work/bin/shots/${moment%:*}_${moment#*:}.bmp" "${moment_names[$i]}"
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
# a key the hub has no use for (Q). Then the clicks to the game's end: on
# the hub's menu button (bottom left), which opens the game menu; on the
# menu's quit button once the menu's lights have turned a few times; on the
# yes box of its question after a while in which shots on the timer show
# it. The loading screen and the movies end early on Escape and pay no heed
# to the mouse.
export MX_CLICK="300,430,mode0_pass_handler:5+300;${session_hub_to_quit_clicks/mode0_pass_handler:5+500/mode0_key_handler:1+500}"
export MX_MOUSE="mode0_log_row_click:1+500:0:-260;mode0_hotspot_hover:1+600:0:150"
export MX_KEYS="mode0_hotspot_hover:2+300:10:100"
# The hub's entries that this play must enter: the row's click, the hot
# spot's label as the pointer enters and leaves, the key's handler.
hub_entries=(mode0_log_row_click mode0_hotspot_hover mode0_key_handler)
export MX_PACE_REPORT=1
session_run "$limit_seconds"
session_check_log
check_moment_shots
waiting_passes=$(sed -n 's/^pace: the waiting loops: \([0-9.]*\) passes a second.*/\1/p' "$work/bin/merix.log")
[ -n "$waiting_passes" ] || fail "the pace report gives no passes a second of the waiting loops"
awk -v passes="$waiting_passes" 'BEGIN { exit !(passes < 300) }' ||
  fail "the waiting loops made $waiting_passes passes a second: they spin instead of sleeping"
grep "^pace: merix used\|^pace: the waiting loops" "$work/bin/merix.log"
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
