#!/bin/bash
# Saved games kept and refused in one run of the real merix on a fresh
# synthetic install:
#   saves_session.sh <generator> <merix> <work folder> <source folder>
# The kept game: from the hub, the guide's conversation (its two choices)
# takes the player character to the yard (location 6); in use mode its gate
# leads to the shed, in look mode the shed's door up to the loft. There the
# rope, whose trigger lets only a second pull through, is pulled once in
# vain; the bell, whose use a trigger allows once, rings and switches on a
# proximity event, whose hatch takes the player character down to the
# shed: the object world keeps the rope's and the bell's states (short
# saves, as only their triggers' counters changed) and their triggers'
# counts. The shed's door leads up again, where both get them back: the
# rope, pulled again, gives and hangs lower (a full save of it replaces its
# short one), where a group places it (its placement record) and the loft's
# placement is kept (a record of the object world too), the bell, used
# again, stays silent. Then the game menu saves
# into slot 1, the game goes on and saves into slot 3, loads slot 1 and
# saves into slot 2.
# Slots 1 and 2 must hold the same game: equal but in the fields that hold
# a time, each masked whole, and the bytes a load renews; slots 1 and 3 must
# differ, and only in those fields. Both must hold the bell's short save and
# the rope's full save, and no other save of the two, the rope's placement
# record and the loft's kept placement. The loft as the load
# left it must equal its golden picture; the sound driver's log must show
# the bell rung once.
# The refused games: the damaged copies of slot 1 (each chunk cut short, a
# byte of each chunk's tag, length and own count or tag flipped, a file cut
# to another saved game's size, an empty file). The game menu loads slots 1
# to 8 in turn, again and again, in one stay; a feeder puts each copy into
# its slot while the game loads the slots before it. The menu refuses every
# copy and stays open (the next row and its resume button are clicked in
# it: a load that is taken closes the menu, and the run would wait for them
# in vain); the game goes on as it was: a save into slot 9 after the loads
# holds the game of slot 2.
# The pending walk: after the save into slot 9, in walk mode, the player
# character walks to the loft floor's far end; while it walks the game menu
# saves into slot 4 (which must hold the walk's arrival mark), loads slot 4
# and, the walk gone on to its end, saves into slot 5 (the mark gone).
# Back where each game was saved: a new start (the initial saved game) takes
# the player from the loft to the hub, whose game menu saves into slot 6 and
# loads it; the hub loads slot 5, which takes the player back to the loft
# with the walk ended, and the loft loads slot 6, which takes the player
# back to the hub. The hub after each of the three loads must equal one
# golden picture, the loft after its load another. (The hub and the
# locations are the screens whose game menu saves: the world screen and the
# space screens open no game menu, and the menu of the menu scene after a
# lost space fight offers no save.)
set -u
generator=$1 merix=$2 work=$3 source=$4
source "$source/tests/whole_game/session.sh"
limit_seconds=240
files="$source/tests/whole_game/saved_game_files.py"

# The game menu's buttons and the row of slot n (from 1).
menu_button="20,450" save_button="431,262" load_button="206,262" quit_button="440,292"
restart_button="211,292" yes_box="235,176" resume_button="434,450" hub_menu_button="25,432"
slot_row() { echo "300,$((47 + 21 * $1))"; }
enter_key=1c

# Menu <n> (counted from the start) saves into slot <slot> with its <k>-th
# press of the save button; the Enter key of the k-th save.
save_clicks() { echo "$save_button,build_game_menu_controls:$1+800;$(slot_row "$2"),menu_save_button:$3+400"; }
save_key() { echo "menu_save_button:$1+1000:$enter_key:100"; }
# The game menu after the n-th save (the new start's own is the first).
menu_after_save() { echo "$menu_button,save_game:$1+1500"; }
# The hub's game menu once the hub has been set up for the n-th time.
hub_menu() { echo "$hub_menu_button,mode0_controls_build:$1+1500"; }

saved() { echo "$work/install/hd/GAME$1.SAV"; }
kept() { echo "$work/kept/GAME$1.SAV"; }

session_prepare
mkdir -p "$work/damaged" "$work/kept"
copy_count=37
# The clicks in the yard's scenes, each once the key that chose its mode was
# handled, and the mode keys (scan codes: L 26, U 16).
gate="610,300" shed_door="80,300" bell="320,290" rope="200,230" floor_end="600,385"
# Where the walk to the floor's far end ends.
walk_end="600 385"
look_key=26 use_key=16 walk_key=11
steps=(
  # From the hub to the yard, through its gate to the shed, up to the loft.
  "${session_hub_to_yard_steps[@]}"
  "$gate,location_key_command:1+400"
  "$shed_door,location_key_command:2+400"
  # The rope pulled in vain, the bell rung (the hatch takes the player
  # character down), up again, the rope pulled through, the bell rung in
  # vain (each use tests its trigger); the game menu.
  "$rope,location_key_command:3+400"
  "$bell,script_entry_evaluate:1+800"
  "$shed_door,location_key_command:4+400"
  "$rope,location_key_command:5+400"
  "$bell,script_entry_evaluate:3+800"
  "$menu_button,script_entry_evaluate:4+1500"
  # Save into slot 1, then into slot 3, load slot 1 and save into slot 2.
  "$(save_clicks 1 1 1)" "$(menu_after_save 2)"
  "$(save_clicks 2 3 2)" "$(menu_after_save 3)"
  "$load_button,build_game_menu_controls:3+800" "$(slot_row 1),menu_load_button:1+400"
  "$menu_button,load_game:1+4000"
  "$(save_clicks 4 2 3)" "$(menu_after_save 4)"
  # The damaged copies, slot after slot, in one stay of the menu.
  "$load_button,build_game_menu_controls:5+800" "$(slot_row 1),menu_load_button:2+400"
)
# Each further row half a second after the load before began, when that
# load is over: a click that came while the game was still busy loading
# would go unseen. (Loads are the moments to count: the game makes none before the
# scripted input's first play, unlike the files it opens and closes.)
for load in $(seq 2 "$copy_count"); do
  steps+=("$(slot_row $(((load - 1) % 8 + 1))),load_game:$load+500")
done
steps+=("$resume_button,load_game:$((copy_count + 1))+1000"
        "$menu_button,menu_resume_button:1+1500"
        "$(save_clicks 6 9 4)"
        # In walk mode, a walk to the floor's far end; the game menu while it
        # lasts saves into slot 4, loads it and, once the walk has ended (the
        # run's only walk), saves into slot 5.
        "$floor_end,location_key_command:6+400" "$menu_button,location_key_command:6+700"
        "$(save_clicks 7 4 5)" "$(menu_after_save 6)"
        "$load_button,build_game_menu_controls:8+800" "$(slot_row 4),menu_load_button:3+400"
        "$menu_button,object_walk_ended:1+1000"
        "$(save_clicks 9 5 6)" "$(menu_after_save 7)"
        # A new start takes the player to the hub, whose game menu saves into
        # slot 6 and loads it; the hub loads slot 5 (the loft), the loft
        # slot 6 (the hub), and the hub's menu quits.
        "$restart_button,build_game_menu_controls:10+800" "$yes_box,menu_restart_button:1+1000"
        "$(hub_menu 2)" "$(save_clicks 11 6 7)" "$hub_menu_button,save_game:8+1500"
        "$load_button,build_game_menu_controls:12+800" "$(slot_row 6),menu_load_button:4+400"
        "$(hub_menu 3)"
        "$load_button,build_game_menu_controls:13+800" "$(slot_row 5),menu_load_button:5+400"
        # (The loft's screen is the second location screen of the run: the
        # yard's gates and doors change scenes inside the first.)
        "$menu_button,build_location_panel:2+1500"
        "$load_button,build_game_menu_controls:14+800" "$(slot_row 6),menu_load_button:6+400"
        "$(hub_menu 4)"
        "$quit_button,build_game_menu_controls:15+800" "$yes_box,menu_quit_button:1+1500")
MX_CLICK=$(IFS=';'; echo "${steps[*]}")
# Use mode in the yard, look mode in the shed, use mode in the loft, twice.
MX_KEYS="location_tick:20+300:$use_key:100"
for scene in 1 3; do
  MX_KEYS+=";script_op_location_state:$scene+1500:$look_key:100"
  MX_KEYS+=";script_op_location_state:$((scene + 1))+1500:$use_key:100"
done
# The Enter key of each save's description; walk mode after the save into
# slot 9 (each key waits for the one before it).
MX_KEYS+=";$(save_key 1);$(save_key 2);$(save_key 3);$(save_key 4)"
MX_KEYS+=";save_game:5+1500:$walk_key:100;$(save_key 5);$(save_key 6);$(save_key 7)"
# The loft as the load of slot 1 left it; the hub after the new start and
# after each load of slot 6, and the loft after the load of slot 5, each as
# the game menu that follows opens.
export MX_SHOT_AT=run_game_menu:4,run_game_menu:11,run_game_menu:13,run_game_menu:14,run_game_menu:15
export MX_CLICK MX_KEYS MX_SOSLOG=1
unset MX_SHOT
# The feeder makes the damaged copies of slot 1 as soon as the game has put
# it in place (whole: the game writes a temporary file and renames it), and
# puts them into the slots once slot 2 holds its game; the game gives it the
# few seconds of its menu steps for that. It runs before the game starts: on
# a loaded machine, starting a program takes longer than those steps.
python3 "$files" feed "$work/bin/merix.log" "$work/install/hd" "$work/damaged" "$work/kept" &
feeder=$!
while [ ! -e "$work/kept/feeding" ]; do
  kill -0 "$feeder" 2>/dev/null || fail "the feeder of damaged copies did not start"
  sleep 0.05
done
session_start "$limit_seconds"
session_wait
wait "$feeder" || fail "the damaged copies were not all fed to the game"
[ "$(ls "$work/damaged" | wc -l)" -eq "$copy_count" ] || fail "not $copy_count damaged copies"
session_check_log

# The bell: rung once (the numbered sounds stream, through the driver's
# callback); the loft's states and triggers kept and given back, the rope's
# short save replaced; the ring's event tested.
rings=$(grep -c "^sos start: .* size=0 .* cb=004235bc$" "$work/bin/merix.log")
[ "$rings" -eq 1 ] || fail "the bell rang $rings times, not once: its trigger's spent use was lost"
for entry in script_entry_evaluate object_save_short object_save_triggers object_restore_short \
             object_restore_triggers record_pool_unlink event_test_proximity; do
  grep -q "^[0-9A-F]\{8\} $entry$" "$work/entered.txt" || fail "the loft's play never reached $entry"
done

# The kept game.
for slot in 1 2 3; do [ -s "$(kept $slot)" ] || fail "no saved game in slot $slot"; done
cmp -s "$(kept 1)" "$(kept 3)" && fail "the game did not go on between the saves into slots 1 and 3"
python3 "$files" same "$(kept 1)" "$(kept 3)" "$(kept 1)" "$(kept 2)" ||
  fail "the loaded game is not the game saved"
for slot in 1 2; do
  pool=$(python3 "$files" pool "$(kept $slot)") || fail "slot $slot: $pool"
  grep -qx "1 6040a" <<<"$pool" || fail "slot $slot holds no short save of the bell"
  grep -qx "2 6040a" <<<"$pool" && fail "slot $slot holds a full save of the bell, changed by its use alone"
  grep -qx "2 6040c" <<<"$pool" || fail "slot $slot holds no full save of the rope, pulled through"
  grep -qx "1 6040c" <<<"$pool" && fail "slot $slot keeps the rope's short save beside its full one"
  grep -qx "8 6040c" <<<"$pool" || fail "slot $slot holds no placement record of the rope, placed by a group"
  grep -qx "16 4" <<<"$pool" || fail "slot $slot holds no kept placement of the loft"
done
# Each game menu's shot is taken as its button's click is handled: the
# pointer's box at the button is left out.
session_check_golden "$work/bin/shots/run_game_menu_4.bmp" after_load \
  "$(session_pointer_box ${menu_button/,/ })"

# Back where each game was saved: the hub after the new start and after both
# loads of slot 6, the loft after the hub's load of slot 5.
for menu in 11 13 15; do
  session_check_golden "$work/bin/shots/run_game_menu_$menu.bmp" hub_loaded \
    "$(session_pointer_box ${hub_menu_button/,/ })"
done
session_check_golden "$work/bin/shots/run_game_menu_14.bmp" loft_loaded_on_hub \
  "$(session_pointer_box ${menu_button/,/ })"

# The walk saved while it lasted: slot 4 holds the walk's mark on the list
# of arrival actions (kind 4, the player character's, to the point the
# click chose) with the player character on the way; after the load the
# walk went on to its end, which took the mark off (slot 5).
[ "$(python3 "$files" pending "$(saved 4)")" = "arrival 4 0 0 $walk_end" ] ||
  fail "slot 4 does not hold the walk under way: $(python3 "$files" pending "$(saved 4)")"
walk_place=$(python3 "$files" place "$(saved 4)" 0) || fail "slot 4: $walk_place"
[[ $walk_place =~ ^-?[0-9]+\ -?[0-9]+$ ]] || fail "slot 4 holds no place of the player character: $walk_place"
[ "$walk_place" != "$walk_end" ] || fail "the walk had ended before slot 4 was saved"
[ -z "$(python3 "$files" pending "$(saved 5)")" ] || fail "slot 5 holds pending actions"
[ "$(python3 "$files" place "$(saved 5)" 0)" = "$walk_end" ] ||
  fail "the walk loaded from slot 4 did not go on to its end"

# The refused games.
[ "$(wc -l < "$work/kept/loads.txt")" -eq "$copy_count" ] || fail "not every damaged copy was loaded"
python3 "$files" same "$(kept 1)" "$(kept 3)" "$(kept 2)" "$(saved 9)" ||
  fail "the game did not go on as it was after the loads of the damaged copies"

session_check_install_unchanged
session_check_entered
echo "PASS: the bell rung once and the rope pulled through at its second pull, their states and" \
     "triggers' counts kept through a trip to the shed, the game loaded from slot 1 is the game" \
     "saved with the bell's short save, the rope's full save and placement record and the loft's" \
     "kept placement, the loft after" \
     "the load is its golden picture, $copy_count damaged saved games were refused with the game" \
     "going on as it was, a walk saved while under way went on to its end after its load, and" \
     "the new start and the games saved on the hub and in the loft loaded back where they were" \
     "saved, from either screen, after ${SECONDS} s"
