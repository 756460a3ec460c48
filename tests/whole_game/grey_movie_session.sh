#!/bin/bash
# The drawing variant's grey logo movie in the game's own movie mode:
#   grey_movie_session.sh <generator> <merix> <work folder> <source folder>
# merix runs on an install of the generator's drawing variant (--drawing)
# with its settings as written (Video=LO8: movies in mode 13h with 256
# colours). The intro plays in colour; the logo, a grey movie, loads a ramp
# of greys into the palette range above the game's colours and is drawn
# through it: a frame of the logo (its picture in the first of six) must
# equal its golden picture. The hub comes; its star map opens the world
# screen, whose view's reset button (twice) stops the view's turn, and the
# cell view of the start's cell draws its places' marks, each scaled to its
# depth through the scaled blit, which clips to the screen in this variant,
# and its title in the variant's eight-bit font, each glyph's cell whole:
# the cell view as the leave button is taken must equal its golden picture
# (but the readout of the game's clock). Back at the hub, scripted input
# quits through its game menu as whole_game_test.sh does. Checked besides:
# the log, the grey ramp, the 8-bit grey output, the scaled blit's column
# walks and the eight-bit glyphs' blit entered, and that the run changed no
# file of the install but the settings and saved games.
# Then the same install as a scratched disc leaves it: a damaged file laid
# in the installation folder takes the place of the archive's member of its
# name, one a run. The hub's sprite file with its tag gone ends the game as
# the hub starts, with the game's own message; that run's settings ask for
# movies in 640 x 480 with 16-bit colour (Video=HI16), so that the logo is
# drawn in 16-bit greys first: a frame of it must equal its golden picture
# (the settings are put back after the run). The player's ship's model of
# another version, and then one that counts more points than the 3D engine
# has room for, end it as the space screens load their ships, after the
# picture library's report and its wait for a key (a key is pressed). Each
# run must end with exit status 1 and the game's message told to the user
# (on stderr, since the window is hidden) and logged, after the whole
# shutdown; the install is checked unchanged once the damaged files are
# gone again.
set -u
generator=$1 merix=$2 work=$3 source=$4
source "$source/tests/whole_game/session.sh"
limit_seconds=90

# The intro's 26 frames, then the logo's fourth.
logo_moment=movie_output_frame:30

session_generator_options=(--drawing)
session_prepare
grep -q '^Video=LO8$' "$work/install/hd/MERIX.INI" ||
  fail "the install's settings do not ask for movies in mode 13h"
# The cell view as the game takes the leave button's click.
cell_view_moment=world_leave_to_mode0:1
clock_readout=320,342,40,12
export MX_SHOT_AT="$logo_moment,$cell_view_moment"
# The hub's star map; the view's reset button twice; the cell kind; the
# leave button; the hub's menu, its quit button and the yes box.
clicks=("300,170,mode0_pass_handler:5+500"
        "62,428,world_screen_pass:40+300"
        "62,428,world_view_button_click:1+700"
        "140,420,world_view_button_click:2+700"
        "549,385,world_map_kind_click:1+1500"
        "25,432,>mode0_pass_handler:1+700"
        "440,292,menu_lights_tick:5+300"
        "235,176,menu_quit_button:1+800")
MX_CLICK=$(IFS=';'; echo "${clicks[*]}")
export MX_CLICK
unset MX_KEYS MX_SHOT
session_run "$limit_seconds"
session_check_log
session_check_golden "$work/bin/shots/${logo_moment%:*}_${logo_moment#*:}.bmp" grey_logo
for entry in load_grey_ramp put_block_grey8; do
  grep -q "^[0-9A-F]\{8\} $entry\$" "$work/entered.txt" || fail "the grey logo did not reach $entry"
done
grep -q "^[0-9A-F]\{8\} mode0_pass_handler\$" "$work/entered.txt" || fail "the hub did not come"
session_check_golden "$work/bin/shots/${cell_view_moment%:*}_${cell_view_moment#*:}.bmp" \
  cell_view_scaled_marks "$clock_readout"
for entry in blit_scaled_columns step_walk_skip step_walk_fill blit_glyphs_8bit; do
  grep -q "^[0-9A-F]\{8\} $entry\$" "$work/entered.txt" || fail "the cell view did not reach $entry"
done
session_check_install_unchanged
session_check_entered
mv "$work/entered.txt" "$work/entered_grey_logo.txt"

# damaged_run <file> <entry>...: merix on the install with <file> (a damaged
# copy, already laid in the installation folder) must end with exit status 1
# after the whole shutdown, having logged the game's message, the lines of
# the array `message`, and told the user it (on one line), and having
# entered the entries named; the file is taken away again.
damaged_run() {
  local file=$1 log="$work/bin/merix.log" name line entry
  shift
  name=$(basename "$file")
  session_run "$limit_seconds"
  rm -f "$file"
  [ "$session_status" -eq 1 ] || fail "merix ended with exit status $session_status on a damaged $name"
  grep -q "^FATAL:" "$log" && fail "merix itself failed on a damaged $name"
  grep -qxF "game fatal: ${message[0]}" "$log" ||
    fail "no game fatal \"${message[0]}\" logged for a damaged $name"
  for line in "${message[@]:1}"; do
    grep -qxF "$line" "$log" || fail "the message of a damaged $name did not log \"$line\""
  done
  grep -qxF "merix: ${message[*]}" "$work/told.txt" ||
    fail "the user was not told \"${message[*]}\" of a damaged $name"
  grep -q "^game finished$" "$log" || fail "merix did not finish its shutdown after a damaged $name"
  for entry in "$@"; do
    grep -q "^[0-9A-F]\{8\} $entry\$" "$work/entered.txt" ||
      fail "the damaged $name did not reach $entry"
  done
  cat "$work/entered.txt" >> "$work/entered_damaged.txt"
  rm "$work/entered.txt"
}

unset MX_KEYS MX_CLICK
# The hub's sprite file, its tag (and all after it) overwritten; the movies
# in 16-bit colour, the logo's fourth frame shot as before.
head -c 64 /dev/zero | tr '\0' '\377' > "$work/install/hd/HUB.SPR"
settings="$work/install/hd/MERIX.INI"
cp "$settings" "$work/settings_before.ini"
sed -i 's/^Video=LO8$/Video=HI16/' "$settings"
export MX_SHOT_AT=$logo_moment
message=("Bad sprite file")
damaged_run "$work/install/hd/HUB.SPR" sprite_create fatal_error return_minus_one put_block_grey16
cp "$work/settings_before.ini" "$settings"
grep -q '^video: VESA mode 111 (640x480)$' "$work/bin/merix.log" ||
  fail "the logo did not play in the 16-bit VESA mode"
session_check_golden "$work/bin/shots/${logo_moment%:*}_${logo_moment#*:}.bmp" grey_logo_16
unset MX_SHOT_AT

# The player's ship's model: an image of 16 bytes announced, then version
# 100 where the library reads 110. The hub's space hot spot; a key for the
# report's wait.
printf '\x10\x00\x00\x00\x64\x00' > "$work/install/hd/PLAYER.3D"
head -c 40 /dev/zero >> "$work/install/hd/PLAYER.3D"
export MX_CLICK="570,50,mode0_pass_handler:5+500"
export MX_KEYS="picture_wait_key:1+300:39:100"
message=("Model version 1.00" "Library version 1.10" "Model version differs")
damaged_run "$work/install/hd/PLAYER.3D" picture_error_begin picture_format_float \
  picture_message picture_wait_key picture_error_end picture_fatal_exit
# The same model of version 110, whose header counts 6000 points.
printf '\x10\x00\x00\x00\x6e\x00\x70\x17' > "$work/install/hd/PLAYER.3D"
head -c 40 /dev/zero >> "$work/install/hd/PLAYER.3D"
message=("Model has 6000 points" "At most 5000 points" "Too many points")
damaged_run "$work/install/hd/PLAYER.3D" picture_format_int picture_fatal_exit
unset MX_CLICK MX_KEYS

sort -u "$work"/entered_*.txt > "$work/entered.txt"
session_check_install_unchanged
session_check_entered
echo "PASS: the grey logo through its ramp of greys, the cell view's scaled marks, the" \
     "game's own end, the grey logo in 16-bit colour, and a damaged sprite file and two" \
     "damaged models each ending the game with its message after ${SECONDS} s"
