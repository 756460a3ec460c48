#!/bin/bash
# A location played through the real merix on a fresh synthetic install:
#   location_session.sh <generator> <merix> <work folder> <source folder>
# From the hub, a click on the guide's hot spot opens the guide's
# conversation; the first answer of its choice list, the question what is
# out there, is chosen and shown in the conversation box and clicked away.
# Its choice has changed the lines' states: the choice list comes again
# without the question and with the way to the yard, which is chosen; its
# line is clicked away and its script takes the player character to the
# yard (location 6) through the mode-1 screen. In the yard, a click at the path's far end walks the player
# character there along a route that bends at the two doors between the
# path's walk areas. In use mode a click on the lamp on the lawn takes it
# into the panel's item row; in walk mode a click on its slot holds it, and
# a click on the crate uses it there: the crate opens with a creak and
# switches on a timed event, which a second later moves the bird across the
# lawn. A click
# on the gate changes the scene to the shed, and a click on its door goes
# back to the yard. In use
# mode (its key) the bird is dragged onto the lawn, its picture the
# pointer; the gate, whose text names no picture,
# is dragged with the plain pointer onto the lawn; the crate, its picture
# the pointer, is dragged onto the bird: it creaks again and the bird's
# event moves it once more. The pebble, which has no numbered text, and the
# stone, whose numbered text is empty, are dragged with the plain pointer
# onto the lawn. Then the game menu is opened from the panel
# and the game quits through it. Every step waits for the moment of the game's flow
# that makes it safe; shots at moments must equal their golden pictures:
# the conversation box, the second choice list (as it closes), the yard's
# screen, the figure walking (at its 200th
# stride, past the first door: each stride asks for the sprite's scale) and
# arrived, the lamp in the item row (as its slot is clicked), the crate open
# (as the bird's script switches the event off, the second event switched),
# the bird moved (as the gate's script runs), the shed (as the door's script
# runs; its label line is empty, as a click makes no hover), the crate's
# picture as the pointer over the bird with the label naming both (as the
# drop gives the plain pointer back) and the yard again with the plain arrow
# back after the drops (as the game menu opens). The bird's event, which
# moves it once more on the game's clock, may come before or after the
# crate's drop on a slow machine: no shot is taken at it. The slot's release is
# not a moment to wait for: when the press is handled late, the taking of
# the item swallows it. The sound driver's log of every sound started shows
# the yard's track, the creak, the shed's track, the yard's again and the
# creak once more.
set -u
generator=$1 merix=$2 work=$3 source=$4
source "$source/tests/whole_game/session.sh"
# With merix held to 3% of a core the session took 191 s alone, and more
# than 270 s beside two whole suites on the machine.
limit_seconds=400

moments=(conversation_pass_check:3 close_choice_list:2 location_tick:20 sprite_get_scale:200 object_walk_ended:1
         item_slot_click:1 script_op_event_switch:2 script_op_location_state:1
         script_op_location_state:2 cursor_from_sprite_frame:9 open_game_menu:1)
moment_names=(conversation conversation_changed yard yard_walking yard_walked yard_lamp_taken yard_crate_opened
              yard_bird_moved shed yard_crate_dragged_onto_bird yard_again)

session_prepare

unset MX_SHOT
MX_SHOT_AT=$(IFS=,; echo "${moments[*]}")
export MX_SHOT_AT
steps=(
  "${session_hub_to_yard_steps[@]}"
  "600,388,location_tick:20+300"             # the path's far end
  "168,437,object_walk_ended:1+300"          # use mode
  "300,312,object_walk_ended:1+1000"         # the lamp, taken by its script
  "168,463,panel_add_item:1+500"             # walk mode
  "267,450,panel_add_item:1+1200"            # the lamp's slot: the lamp held
  "420,312,item_slot_click:1+800"            # the crate, the lamp used on it
  "610,300,script_op_event_switch:2+500"     # the gate: to the shed
  # The gate's action ends as the scene it changed to, the shed, is drawn
  # (the fourth redraw of the location's screen, after the party screen's
  # and the yard's two): a click before that is taken while the gate's
  # script still runs and is lost.
  "80,300,redraw_location_screen:4+300"      # the shed's door: back to the yard
  # Each drag: the press, the motion (below) while the button is held, and
  # the release at a moment counted from the press. The motion follows the
  # press's moment too, later than the press, so it comes after the press
  # however late a play finds both. The pointer takes a picture as the drag
  # moves and gives it back as the drop begins, two entries into
  # cursor_from_sprite_frame: a drag with a picture lets go once it is
  # shown. The gate's drag takes none: it lets go after the press's
  # handling (handle_view_click), later than its motion, so the drop finds
  # the pointer where the motion took it.
  "540,292,location_key_command:1+500,left,cursor_from_sprite_frame:1+300"  # the bird
  "610,300,cursor_from_sprite_frame:6+500,left,handle_view_click:1+300"     # the gate
  "420,312,cursor_from_sprite_frame:7+500,left,cursor_from_sprite_frame:1+300"  # the crate
  # The pebble and the stone take no picture either; each drop gives the
  # plain pointer back, one entry into cursor_from_sprite_frame each.
  "250,297,script_op_event_switch:4+1500,left,handle_view_click:1+300"    # the pebble
  "360,297,cursor_from_sprite_frame:10+500,left,handle_view_click:1+300"  # the stone
  "20,450,cursor_from_sprite_frame:11+1500"  # the panel's game-menu button
  "440,292,menu_lights_tick:5+300"           # quit
  "235,176,menu_quit_button:1+1500"          # yes
)
MX_CLICK=$(IFS=';'; echo "${steps[*]}")
export MX_CLICK
# The door's action ends as the yard is drawn again, the fifth redraw.
MX_KEYS="redraw_location_screen:5+300:16:100"   # U: use mode, back in the yard
export MX_KEYS
motions=(
  "location_key_command:1+800:-60:20"       # the bird onto the lawn
  "cursor_from_sprite_frame:6+700:-60:20"   # the gate onto the lawn
  "cursor_from_sprite_frame:7+800:120:-18"  # the crate onto the bird
  "script_op_event_switch:4+1700:-40:20"    # the pebble onto the lawn
  "cursor_from_sprite_frame:10+700:-40:20"  # the stone onto the lawn
)
MX_MOUSE=$(IFS=';'; echo "${motions[*]}")
export MX_MOUSE
export MX_SOSLOG=1
session_run "$limit_seconds"
session_check_log
# The sounds started in the location, by their sizes and callbacks (the
# movies' sound before it aside): the tracks are loaded whole (no callback,
# 10,000 and 12,000 bytes), the creak streams.
sounds=$(sed -n 's/^sos start: .* size=\([0-9]*\) .* cb=\([0-9a-f]*\)$/\1:\2/p' "$work/bin/merix.log" |
         grep -v ':004177bc$' | tr '\n' ' ')
[ "$sounds" = "10000:00000000 0:004235bc 12000:00000000 10000:00000000 0:004235bc " ] ||
  fail "the location's sounds were not the yard's track, the creak, the shed's track, the" \
       "yard's again and the creak: $sounds"
# A shot taken while a click's action runs shows the pointer at the click
# (the lamp over the crate, the arrow over the gate) drawn or not as the frame
# being drawn has got on with it, which a loaded machine changes: the
# pointer's box around each such click is left out.
declare -A moment_areas=([yard_lamp_taken]=$(session_pointer_box 267 450)
                         [yard_crate_opened]=$(session_pointer_box 420 312)
                         [yard_bird_moved]=$(session_pointer_box 610 300)
                         [shed]=$(session_pointer_box 80 300)
                         [yard_again]=$(session_pointer_box 20 450))
for i in "${!moments[@]}"; do
  moment=${moments[$i]}
  name=${moment_names[$i]}
  session_check_golden "$work/bin/shots/${moment%:*}_${moment#*:}.bmp" "$name" \
    ${moment_areas[$name]:-}
done
session_check_install_unchanged
session_check_entered
echo "PASS: the guide's conversation box, its lines' states changed by the choice, the yard's location screen, the walk along the path," \
     "the lamp taken into the item row and used on the crate, the bird moved by a timed event," \
     "through the gate to the shed and back, their tracks and the creak," \
     "the bird, the gate, the crate and two stones without a picture dragged, the crate's picture as the pointer," \
     "the game's own end through the yard's game menu after ${SECONDS} s"
