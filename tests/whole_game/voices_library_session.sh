#!/bin/bash
# The loading banner voiced, the hub's talk history and its library left
# for space, through the real merix on a fresh synthetic install made with
# the voices variant (--voices):
#   voices_library_session.sh <generator> <merix> <work folder> <source folder>
# As the start-up loads, the banner's main sequence starts its sound stream
# by name, starts it again once the bar is half full (the sprite holds the
# stream already: found by its name, it is stopped and replayed, not opened
# twice) and then plays its voice, a sample block of four-bit data inside
# the sprite's script, through a sprite-sound slot. The intro follows and
# the hub comes. A click on its talk hot spot sounds the history's chime
# and, since nobody has spoken yet, shows the narrator saying so in the
# conversation box, clicked away. With every movie of the catalogue counted
# as seen (the settings file's Movies=126), the crew deck's movies entry
# opens the replay screen, whose fourth movie the disc does not hold: its
# click closes the list and asks in a list dialog for the disc (the data
# archive closed while it asks); the answer to go on without it opens the
# archive again and the list, whose exit goes back to the hub. A click on
# the hub's library opens the entry library, and
# its third exit leaves it for space: the space screens start the install's
# duel scene, whose leave button ends the visit; back at the hub, its game
# menu quits the game. Shots at moments must equal their golden pictures:
# the loading screen as the start-up leaves it and the hub, as in the
# whole-game session (the sound changes no picture), the narrator's line as
# the conversation box's third pass finds it, the prompt for the disc as it
# closes, the library as its dialog
# loop's second pass finds it, and the mode-7 screen at its frame loop's
# first input step, as in the space session. The sound driver's log of every
# sound started shows the stream started once and then again, the voice
# after it and the history's chime.
set -u
generator=$1 merix=$2 work=$3 source=$4
source "$source/tests/whole_game/session.sh"
limit_seconds=150

session_generator_options=(--voices)
session_prepare
# Every movie of the catalogue counts as seen.
sed -i 's/^Movies=ON$/Movies=126/' "$work/install/hd/MERIX.INI"
session_hashes_before=$(session_install_hashes)
export MX_SHOT_AT=play_intro_and_run:1,mode0_pass_handler:5,conversation_pass_check:3,close_list_dialog:1,library_on_pass:2,space_input_step:1
# The hub's talk hot spot once the hub is up; the narrator's line clicked
# away; the crew deck once the conversation box has closed, its movies
# entry, the lost movie's row, the prompt's second answer and the replay
# screen's exit; the hub's library once the hub has built its controls
# again; the library's third exit once its
# dialog loop runs; in space, the panels' leave button a while after the
# visit's input steps began; back at the hub, the menu's button, its quit
# button and the yes box of its question.
clicks=("320,280,mode0_pass_handler:5+500"
        "319,239,dialogue_run:1+1500"
        "130,170,close_conversation_window:1+800"
        "475,119,open_menu_dialog:1+600"
        "80,174,open_choice_list:1+800"
        "565,295,open_list_dialog:1+1500"
        "544,446,open_choice_list:2+800"
        "499,169,>mode0_pass_handler:1+700"
        "546,449,library_on_pass:1+1000"
        "40,415,space_input_step:10+1000"
        "25,432,>mode0_pass_handler:1+700"
        "440,292,menu_lights_tick:5+300"
        "235,176,menu_quit_button:1+1500")
MX_CLICK=$(IFS=';'; echo "${clicks[*]}")
export MX_CLICK MX_SOSLOG=1
unset MX_KEYS MX_SHOT
session_run "$limit_seconds"
session_check_log
session_check_golden "$work/bin/shots/play_intro_and_run_1.bmp" loading
session_check_golden "$work/bin/shots/mode0_pass_handler_5.bmp" hub
# Every shot is taken while a click's action runs: the pointer's box at the
# last click is left out, drawn or not as the frame being drawn has got on.
session_check_golden "$work/bin/shots/conversation_pass_check_3.bmp" hub_no_talk "$(session_pointer_box 320 280)"
session_check_golden "$work/bin/shots/close_list_dialog_1.bmp" movie_prompt "$(session_pointer_box 565 295)"
session_check_golden "$work/bin/shots/library_on_pass_2.bmp" library_opened
session_check_golden "$work/bin/shots/space_input_step_1.bmp" library_exit_space_mode7
session_check_install_unchanged
session_check_entered
# The sounds started besides the intro's movies', by their sizes and
# callbacks: the stream opened by name (streamed, so of no size yet), the
# same stream replayed whole when the second start found it by its name,
# the voice's 1,500 bytes of four-bit data decoded to 6,000 bytes of 16-bit
# samples, and the history's chime, loaded whole.
sounds=$(sed -n 's/^sos start: .* size=\([0-9]*\) .* cb=\([0-9a-f]*\)$/\1:\2/p' "$work/bin/merix.log" |
         grep -v ':004177bc$' | tr '\n' ' ')
[ "$sounds" = "0:004235bc 14000:004235bc 6000:004235bc 5000:004235bc " ] ||
  fail "the sounds were not the banner's stream, the stream replayed, its voice and the" \
       "history's chime: $sounds"
# The history, empty, said so in the conversation box; the lost movie's
# prompt closed the archive while it asked; the library's third exit led to
# space, whose visit was torn down.
for entry in sound_entry_name sound_play_sprite_sample show_dialogue_history show_conversation_text \
             close_conversation_window open_list_dialog close_list_dialog archive_close_handle \
             archive_reopen_wait library_on_exit_button_3 space_teardown; do
  grep -q " $entry\$" "$work/entered.txt" || fail "the session never entered $entry"
done
echo "PASS: the loading banner's stream started, found by its name and replayed, and its voice" \
     "played; the empty talk history said so; the lost movie's prompt answered; the library left for space, the visit left for the hub, and the game's own end" \
     "after ${SECONDS} s"
