# The parts every run of the real merix on a generated synthetic install
# shares. A session script sets `generator merix work source` (the
# generator, merix, its work folder and the source folder) and sources this
# file; the functions below then prepare the install, run merix with the
# scripted input and shots the script exported, and check what it left.

session_golden_folder="$source/tests/data"

# The clicks from the hub to the yard, each at the moment that makes it
# safe: the guide's hot spot, its first choice and the line that answers it
# clicked away, the choice that the answer offers and its line clicked away.
session_hub_to_yard_steps=(
  "559,159,mode0_pass_handler:5+500"         # the guide's hot spot
  "379,226,open_choice_list:1+800"           # "What is out there?"
  "319,239,conversation_pass_check:5+300"    # the line clicked away
  "379,264,open_choice_list:2+800"           # "To the yard, please.", offered now
  "319,239,open_conversation_window:2+1500"  # the line clicked away
)

# The clicks from the hub to the game's end: the hub's menu button (bottom
# left) after its shot, which opens the game menu; the menu's quit button
# once its lights have turned a few times; the yes box of its question.
session_hub_to_quit_clicks="25,432,mode0_pass_handler:5+500;440,292,menu_lights_tick:5+300;235,176,menu_quit_button:1+1500"

# Ends the session with a failure; the end of merix's log follows (below).
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The end of merix's log, for the output of a failed session: when the log
# holds a fatal error, the 40 lines before the first one and the 12 after it
# (its machine state and the game functions it was called from), else its
# last 30 lines; the mouse's lines left out.
session_print_log_end() {
  local log="$work/bin/merix.log" fatal
  [ -f "$log" ] || { echo "(merix wrote no log)" >&2; return; }
  echo "---- the end of $log:" >&2
  fatal=$(grep -v '^mouse' "$log" | grep -n -m1 '^FATAL:\|^game fatal:' | cut -d: -f1)
  if [ -n "$fatal" ]; then
    grep -v '^mouse' "$log" | sed -n "$((fatal > 40 ? fatal - 40 : 1)),$((fatal + 12))p" >&2
  else
    grep -v '^mouse' "$log" | tail -n 30 >&2
  fi
  echo "----" >&2
}

# Every way a session script fails (fail, an exit of its own, an unset
# variable that set -u ends it on, a TERM from outside) shows the end of the
# log in the session's output.
trap 'session_exit_status=$?
      [ "$session_exit_status" -eq 0 ] || session_print_log_end
      session_stop_display
      exit "$session_exit_status"' EXIT
trap 'exit 143' TERM

# The hashes of the install's files but the settings and the saved games
# (their data files and the slot directory).
session_install_hashes() {
  (cd "$work/install" && find . -type f ! -iname 'merix.ini' ! -iname '*.sav' \
     ! -iname '*.sa$' ! -iname 'savegame.di[r$]' -exec sha256sum {} + | sort -k2)
}

# A fresh work folder with the install generated twice (it must come out the
# same), with the generator's options the script put in the array
# `session_generator_options` (none when it is unset), and merix beside an
# options file of its own (it keeps its log, options and shots beside the
# executable).
session_prepare() {
  rm -rf "$work"
  mkdir -p "$work/bin"
  session_generate_install
  ln "$merix" "$work/bin/merix" 2>/dev/null || cp "$merix" "$work/bin/merix"
  cat > "$work/bin/merix_pc.ini" <<'INI'
[video]
Fullscreen=0
Filter=0
Sharpen=0
FXAA=0
VSync=0
Widescreen=0
SettingsVersion=2
INI
}

# The install in "$work/install" (which must not be there) generated twice,
# as session_prepare does, and the hashes of its files kept for
# session_check_install_unchanged.
session_generate_install() {
  local options=("${session_generator_options[@]}")
  "$generator" "${options[@]}" "$work/install" || fail "the generator failed"
  "$generator" "${options[@]}" "$work/again" || fail "the generator failed the second time"
  diff -r "$work/install" "$work/again" >/dev/null || fail "two installs generated differ"
  rm -rf "$work/again"
  session_hashes_before=$(session_install_hashes)
}

# Without a display, a virtual X server of the script's own, which every run
# of merix in the script shares, ended as the script ends. The server takes
# a free display number by itself and tells it once it listens: no other
# server started beside it at the same moment can take the same number, and
# no authority file is left to clean up.
session_display_server=
session_start_display() {
  [ -n "${DISPLAY:-}" ] && return
  command -v Xvfb >/dev/null || fail "no display and no Xvfb"
  local told="$work/display.txt" waited
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$told" 2>"$work/display.log" &
  session_display_server=$!
  for ((waited = 0; waited < 300; ++waited)); do
    [ -s "$told" ] && break
    kill -0 "$session_display_server" 2>/dev/null || fail "the virtual X server did not start"
    sleep 0.1
  done
  [ -s "$told" ] || fail "the virtual X server did not tell its display within 30 s"
  export DISPLAY=":$(head -n 1 "$told")"
}

session_stop_display() {
  [ -n "$session_display_server" ] || return 0
  kill "$session_display_server" 2>/dev/null
  wait "$session_display_server" 2>/dev/null
  session_display_server=
}

# Starts merix on the install, hidden, with SDL's dummy audio driver (or the
# one the script put in `session_audio_driver`), in a window of the display
# (the script's own virtual one when there is none), with the scripted input
# and shots the caller exported; the registry entries it enters are listed
# in "$work/entered.txt". `timeout` ends it 20 s past <limit seconds>: its
# TERM, which reaches merix alone, ends the game at its next poll, with the
# end of the run written; a merix that polls no more is killed 10 s later.
# Its process is `session_runner`, which passes a TERM on to merix.
session_start() {
  local limit_seconds=$1
  session_limit_seconds=$limit_seconds
  session_started=$SECONDS
  unset SDL_VIDEODRIVER
  session_start_display
  # The hidden window as small as the game's picture: the display's software
  # GL draws the window at every present, a fifth of a session's processor
  # time at the window's usual size. Shots are taken of the game's picture.
  export MX_HIDDEN=1 MX_WINSIZE=320x200 SDL_AUDIODRIVER="${session_audio_driver:-dummy}" \
         MX_ENTERED="$work/entered.txt"
  # The leak check at exit would count the window's GL driver, unloaded by
  # then, against merix.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  (cd "$work/bin" && exec timeout --foreground -k 10 -s TERM $((limit_seconds + 20)) \
     ./merix --root "$work/install") >"$work/told.txt" 2>&1 &
  session_runner=$!
}

# Whether the session is within its limit.
session_in_time() { [ $((SECONDS - session_started)) -lt "$session_limit_seconds" ]; }

# Where the scripted input stands, from merix's log: the entry that each
# script waits for, or that it played out or stopped at an entry that does
# not read.
session_input_standing() {
  local log="$work/bin/merix.log" variable line standing=()
  for variable in MX_CLICK MX_KEYS MX_MOUSE; do
    line=$(grep "^test: $variable \(waits for\|played out\|stops at\)" "$log" 2>/dev/null |
           tail -n 1)
    [ -n "$line" ] && standing+=("${line#test: }")
  done
  [ ${#standing[@]} -gt 0 ] || { echo "no scripted input was logged"; return; }
  line=$(printf '%s; ' "${standing[@]}")
  echo "${line%; }"
}

# Waits until merix ends, failing past the limit with the step that the
# scripted input waits for; its exit status in `session_status`.
session_wait() {
  while kill -0 "$session_runner" 2>/dev/null && session_in_time; do
    sleep 0.1
  done
  if kill -0 "$session_runner" 2>/dev/null; then
    wait "$session_runner"
    fail "merix did not end within $session_limit_seconds s: $(session_input_standing)"
  fi
  wait "$session_runner"
  session_status=$?
}

# Waits until merix's log has a line that matches the pattern (grep's),
# failing when merix ends first or past the limit.
session_wait_for_log_line() {
  until grep -q "$1" "$work/bin/merix.log" 2>/dev/null; do
    kill -0 "$session_runner" 2>/dev/null || fail "merix ended before its log said: $1"
    session_in_time || fail "merix's log did not say within $session_limit_seconds s: $1"
    sleep 0.1
  done
}

# The process of merix itself, which `session_runner` started.
session_merix_pid() {
  local pid
  read -r pid < "/proc/$session_runner/task/$session_runner/children" 2>/dev/null
  [ -n "$pid" ] || fail "no merix process under $session_runner"
  echo "$pid"
}

# session_start and session_wait in one.
session_run() {
  session_start "$1"
  session_wait
}

# The log shows the image loaded, no fatal error, no missing resource or
# case, the game's own exit 0 and the whole shutdown.
session_check_log() {
  local log="$work/bin/merix.log"
  [ -f "$log" ] || fail "merix wrote no log"
  grep -q "^loaded MERIX: entry 004e9000" "$log" || fail "the install's executable was not loaded"
  grep -q "^FATAL:\|^game fatal:" "$log" && fail "a fatal error: $(grep -m1 '^FATAL:\|^game fatal:' "$log")"
  grep -q "Cannot load resource\|unknown code" "$log" &&
    fail "data missing: $(grep -m1 'Cannot load resource\|unknown code' "$log")"
  [ "$session_status" -eq 0 ] || fail "merix ended with exit status $session_status"
  grep -q "^==== MERIX exit 0$" "$log" || fail "the game did not end with its exit 0"
  grep -q "^game finished$" "$log" || fail "merix did not finish its shutdown"
}

# The space frames that the run's pace report (MX_PACE_REPORT) counted: a
# frame that begins a view pass of the space frame loop steps the scene by
# one clock unit however long it took, so most must not, or the ships and
# shots move by frames while beams and timers run on the clock and a slow
# machine plays another fight. A visit's first frame begins a pass, so a
# count without one counted nothing. Prints the count, after `label: ` when
# a label is given.
session_check_space_frames_on_clock() {
  local counted frames first
  counted=$(sed -n 's/^pace: \([0-9]*\) space frames, \([0-9]*\) of them the first of a view pass.*/\1 \2/p' \
            "$work/bin/merix.log")
  [ -n "$counted" ] || fail "no space frame was counted"
  read -r frames first <<<"$counted"
  [ "$first" -gt 0 ] || fail "none of $frames space frames began a view pass: the passes were not counted"
  [ $((2 * first)) -lt "$frames" ] ||
    fail "$first of $frames space frames began a view pass: the scene moved by frames, not by the clock"
  echo "${1:+$1: }$frames space frames, $first of them the first of a view pass"
}

# The golden picture <name> (tests/data/whole_game_<name>.bmp.gz) unpacked
# into the work folder; prints its path.
session_golden() {
  local golden="$session_golden_folder/whole_game_$1.bmp.gz"
  gzip -dc "$golden" > "$work/$1.bmp" || fail "no golden picture $golden"
  echo "$work/$1.bmp"
}

# session_check_golden <shot> <name> [<area> ...]: the shot equals the
# golden picture; or, where it does not, the same but in the areas given
# (session_same_picture), which the output then names: a readout of the
# game's clock, <x>,<y>,<width>,<height>, which runs on further while a
# loaded machine draws, or the square in which a shot taken while a click's
# action runs may show the busy pointer (session_pointer_box). With
# MERIX_RENEW_GOLDENS set, a shot that is not the golden picture, even but
# in those areas, becomes it, and the output names it: look at each before
# it is committed. A shot that shows the busy pointer never becomes one.
session_check_golden() {
  local shot=$1 name=$2 golden renewed
  shift 2
  [ -f "$shot" ] || fail "no shot $shot of the $name picture"
  golden=$(session_golden "$name") || exit 1
  cmp -s "$shot" "$golden" && return
  if [ $# -gt 0 ] && session_same_picture "$shot" "$golden" "$@"; then
    echo "the $name picture but in the areas left out, $*${session_busy_shown:+; it shows the" \
         "busy pointer at ${session_busy_shown//$'\n'/, }}"
    return
  fi
  renewed="$session_golden_folder/whole_game_$name.bmp.gz"
  if [ -n "${MERIX_RENEW_GOLDENS:-}" ]; then
    session_same_picture "$shot" "$shot" "$@"
    [ -z "$session_busy_shown" ] ||
      fail "the shot $shot shows the busy pointer ($session_busy_shown): run the session again to renew it"
    gzip -9nc "$shot" > "$renewed" || fail "the golden $renewed could not be written"
    echo "RENEWED: $renewed from $shot"
    return
  fi
  fail "the shot $shot is not the golden $name picture." \
       "If the picture changed on purpose, renew the golden file with:" \
       "gzip -9nc $shot > $renewed" \
       "(or run the session with MERIX_RENEW_GOLDENS=1, which renews each of its goldens)"
}

# session_pointer_box <x> <y>: the busy pointer's square with its hot spot
# at <x>,<y> (32 by 32 pixels about it, within which the install's other
# pointers lie about theirs), an area of session_check_golden for a shot
# taken while a click's action runs: once the action has lasted a moment of
# the clock, which a loaded machine's slow action does, the shot shows the
# busy pointer there (any of its shapes, as its animation has got on)
# instead of the pointer at the click. Nothing else in it may differ from
# the golden.
session_pointer_box() { echo "busy@$1,$2"; }

# session_same_picture <bmp> <bmp> [<area> ...]: the two shots (32-bit,
# bottom-up) are the same but in the areas given, each a left-out
# <x>,<y>,<width>,<height> or a busy pointer's square of session_pointer_box,
# in which the first must show the busy pointer of the install's busy set
# where it differs from the second. The squares in which the first shows the
# busy pointer, a `busy <x>,<y>` line each, in `session_busy_shown`.
session_same_picture() {
  local status
  session_busy_shown=$(python3 "$source/tests/whole_game/same_picture.py" \
                       --archive "$work/install/cd/DATA.ZIP" "$@")
  status=$?
  [ "$status" -le 1 ] || fail "the shots $1 and $2 could not be compared"
  return "$status"
}

# The run changed no file of the install but the settings and saved games.
session_check_install_unchanged() {
  [ "$(session_install_hashes)" = "$session_hashes_before" ] || fail "the run changed files of the install"
}

# The loops that wait for input (a run with MX_PACE_REPORT set) made fewer
# than 300 passes a second: a loop that waits by sleeping makes one or two a
# timer period (72.8 a second) and a few more for input and presents,
# however loaded the machine, where one that spins makes thousands. Prints
# the pace report's figures of the run and of the waiting loops.
session_check_waiting_loops() {
  local log="$work/bin/merix.log" passes
  passes=$(sed -n 's/^pace: the waiting loops: \([0-9.]*\) passes a second.*/\1/p' "$log")
  [ -n "$passes" ] || fail "the pace report gives no passes a second of the waiting loops"
  awk -v passes="$passes" 'BEGIN { exit !(passes < 300) }' ||
    fail "the waiting loops made $passes passes a second: they spin instead of sleeping"
  grep "^pace: merix used\|^pace: the waiting loops" "$log"
}

# The list of entered registry entries, each line checked against the
# registry, and the figure of the whole and of each folder.
session_check_entered() {
  [ -f "$work/entered.txt" ] || fail "merix wrote no list of the entries it entered"
  "$source/tools/entered_entries.sh" "$work/entered.txt" || fail "the list of entered entries is wrong"
}
