#!/bin/bash
# Saved games kept and refused in the real merix on a fresh synthetic install:
#   saves_session.sh <generator> <merix> <work folder> <source folder>
# The kept game: from the hub, the guide's conversation takes the player
# character to the yard (location 6); there the game menu saves into slot 1,
# the game goes on and saves into slot 3, loads slot 1 and saves into slot 2.
# Slots 1 and 2 must hold the same game: equal but in the bytes that time
# changes (those in which slots 1 and 3 differ) and those a load renews. The
# yard as the load left it must equal its golden picture.
# The refused games: damaged copies of slot 1 (each chunk cut short, a byte
# of each chunk's tag, length and own count or tag flipped, a file cut to
# another saved game's size, an empty file), eight at a time in slots 1 to 8
# of further runs, each from the yard with a save into slot 9 before the
# loads. The game menu's load refuses every one of them and stays open (the
# next row and its resume button are clicked in it); the game goes on as it was: a save into slot 1 after the loads holds the game
# of slot 9. Those runs go side by side, each in a work folder of its own.
set -u
generator=$1 merix=$2 work=$3 source=$4
source "$source/tests/whole_game/session.sh"
limit_seconds=150
files="$source/tests/whole_game/saved_game_files.py"

# The game menu's buttons, its slot rows and the resume button; the slot
# row of slot n (from 1).
menu_button="20,450" save_button="431,262" load_button="206,262" quit_button="440,292"
yes_box="235,176" resume_button="434,450"
slot_row() { echo "300,$((47 + 21 * $1))"; }
enter_key=1c

# From the hub to the yard: the guide's hot spot, "To the yard, please.",
# its reply clicked away; the game menu once the yard shows.
to_the_yard=(
  "560,160,mode0_pass_handler:5+500"
  "380,265,open_choice_list:1+800"
  "320,240,conversation_pass_check:40+300"
  "$menu_button,location_tick:20+300"
)

# Menu <n> (counted from the start) saves into slot <slot> as its <k>-th
# save button: the clicks, then the Enter key in `save_keys`.
save_clicks() {
  local n=$1 slot=$2 k=$3
  echo "$save_button,run_game_menu:$n+800;$(slot_row "$slot"),menu_save_button:$k+400"
}
save_key() { echo "menu_save_button:$1+1000:$enter_key:100"; }

# The game menu after a save (the n-th of the run, the new start's own
# first), and the way out through menu <n>.
menu_after_save() { echo "$menu_button,save_game:$1+1500"; }
quit_clicks() { echo "$quit_button,run_game_menu:$1+800;$yes_box,menu_quit_button:1+1500"; }

saved() { echo "$work/install/hd/GAME$1.SAV"; }

# The kept game.
session_prepare
unset MX_SHOT
export MX_SHOT_AT=run_game_menu:4
steps=("${to_the_yard[@]}"
       "$(save_clicks 1 1 1)" "$(menu_after_save 2)"
       "$(save_clicks 2 3 2)" "$(menu_after_save 3)"
       "$load_button,run_game_menu:3+800" "$(slot_row 1),menu_load_button:1+400"
       "$menu_button,load_game:1+2500"
       "$(save_clicks 4 2 3)" "$(menu_after_save 4)"
       "$(quit_clicks 5)")
MX_CLICK=$(IFS=';'; echo "${steps[*]}")
MX_KEYS="$(save_key 1);$(save_key 2);$(save_key 3)"
export MX_CLICK MX_KEYS
session_run "$limit_seconds"
session_check_log
for slot in 1 2 3; do [ -s "$(saved $slot)" ] || fail "no saved game in slot $slot"; done
cmp -s "$(saved 1)" "$(saved 3)" && fail "the game did not go on between the saves into slots 1 and 3"
python3 "$files" same "$(saved 1)" "$(saved 3)" "$(saved 1)" "$(saved 2)" ||
  fail "the loaded game is not the game saved"
session_check_golden "$work/bin/shots/run_game_menu_4.bmp" after_load
session_check_install_unchanged
session_check_entered
kept_work=$work

# The refused games, eight to a run.
damaged="$kept_work/damaged"
mkdir -p "$damaged"
python3 "$files" damage "$(saved 1)" "$(saved 0)" "$damaged" || fail "no damaged copies"
mapfile -t copies < <(cd "$damaged" && ls)
[ "${#copies[@]}" -eq 37 ] || fail "${#copies[@]} damaged copies instead of 37"

# One run of the damaged copies given: each in its slot from 1 on; the
# save into slot 9, the loads of every slot in one stay of the menu, its
# resume button, the save into slot 1, the way out.
refusing_run() {
  local count=$# slot=0 copy steps
  for copy in "$@"; do
    slot=$((slot + 1))
    cp "$damaged/$copy" "$(saved "$slot")"
  done
  steps=("${to_the_yard[@]}"
         "$(save_clicks 1 9 1)" "$(menu_after_save 2)"
         "$load_button,run_game_menu:2+800" "$(slot_row 1),menu_load_button:1+400")
  for slot in $(seq 2 "$count"); do steps+=("$(slot_row "$slot"),load_game:$((slot - 1))+400"); done
  steps+=("$resume_button,load_game:$count+500"
          "$menu_button,menu_resume_button:1+1500"
          "$(save_clicks 3 1 2)" "$(menu_after_save 3)"
          "$(quit_clicks 4)")
  MX_CLICK=$(IFS=';'; echo "${steps[*]}")
  MX_KEYS="$(save_key 1);$(save_key 2)"
  export MX_CLICK MX_KEYS
  unset MX_SHOT_AT
  session_run "$limit_seconds"
  session_check_log
  # Every slot was opened; each load was refused, since the menu stayed open
  # for the next slot's row and the resume button (a load that is taken
  # closes the menu, and the run would wait for them in vain).
  for slot in $(seq 1 "$count"); do
    grep -q "^dos: open 'C:.GAME$slot.SAV' -> " "$work/bin/merix.log" ||
      fail "slot $slot ($*) was not loaded"
  done
  python3 "$files" same "$(kept_saved 1)" "$(kept_saved 3)" "$(saved 9)" "$(saved 1)" ||
    fail "the game did not go on as it was after the loads of $*"
  session_check_install_unchanged
  session_check_entered >/dev/null
}
kept_saved() { echo "$kept_work/install/hd/GAME$1.SAV"; }

batches=()
for ((i = 0; i < ${#copies[@]}; i += 8)); do batches+=("${copies[*]:i:8}"); done
pids=()
for batch in "${!batches[@]}"; do
  (work="$kept_work/refusing$batch"; session_prepare >/dev/null
   # shellcheck disable=SC2086
   refusing_run ${batches[$batch]}) > "$kept_work/refusing$batch.txt" 2>&1 &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
for batch in "${!batches[@]}"; do cat "$kept_work/refusing$batch.txt"; done
[ -z "${failed:-}" ] || fail "a run of damaged saved games failed"
work=$kept_work
echo "PASS: the game loaded from slot 1 is the game saved, the yard after the load is its golden" \
     "picture, and ${#copies[@]} damaged saved games were refused with the game going on as" \
     "it was, after ${SECONDS} s"
