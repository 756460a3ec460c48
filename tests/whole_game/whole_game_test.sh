#!/bin/bash
# The real merix on a freshly generated synthetic install:
#   whole_game_test.sh <generator> <merix> <work folder> <source folder>
# The install is generated twice (it must come out the same). merix runs on
# it hidden, with the dummy audio driver, in a window of the display (one of
# xvfb-run's when there is none), from a folder of its own (its log, options
# and screenshots beside it), with a screenshot every half second and one
# at each of two moments of the game's own flow, which show the same picture
# however loaded the machine: the loading screen as the start-up leaves it
# (the entry into the intro) and the intro's first frame (the movie player's
# second frame output, before which the first stands whole). They must equal
# their golden pictures and come in this order, before the hub. The run must
# reach the hub: a shot equal to the golden picture of the hub, which waits
# for input there. Scripted input then opens the game menu, asks it to quit
# and says yes; merix shows the closing text and ends on its own, with exit
# status 0, after a shot equal to the golden picture of the menu's quit
# question.
# Checked besides: the log (the image loaded, no fatal error, no missing
# resource or case, the whole shutdown) and that the run changed no file of
# the install but the settings and saved games. Prints how many registry
# entries the run entered.
set -u
generator=$1 merix=$2 work=$3 source=$4
golden="$source/tests/data/whole_game_hub.bmp.gz"
menu_golden="$source/tests/data/whole_game_menu.bmp.gz"
limit_seconds=240

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/bin/merix.log" ] && grep -v '^  \|^mouse' "$work/bin/merix.log" | tail -n 25 >&2
  exit 1
}

# The moments' shots, named <entry>_<n>.bmp, in the order of the moments.
moments=(play_intro_and_run:1 movie_output_frame:2)
moment_names=(loading intro)

# Each moment's shot equals its golden picture, and merix logged the shots
# in the order of the moments.
check_moment_shots() {
  local i moment shot golden logged
  for i in "${!moments[@]}"; do
    moment=${moments[$i]}
    shot="$work/bin/shots/${moment%:*}_${moment#*:}.bmp"
    golden="$source/tests/data/whole_game_${moment_names[$i]}.bmp.gz"
    [ -f "$shot" ] || fail "no shot of the ${moment_names[$i]} picture at $moment"
    gzip -dc "$golden" > "$work/${moment_names[$i]}.bmp" || fail "no golden picture $golden"
    cmp -s "$shot" "$work/${moment_names[$i]}.bmp" ||
      fail "the shot at $moment is not the golden ${moment_names[$i]} picture." \
           "If the picture changed on purpose, renew the golden file with:" \
           "gzip -9nc $shot > $golden"
  done
  logged=$(grep -o '^screenshot [a-z0-9_]*\.bmp$' "$work/bin/merix.log" | sed 's/^screenshot //' |
           tr '\n' ' ')
  [ "$logged" = "$(for moment in "${moments[@]}"; do printf '%s ' "${moment%:*}_${moment#*:}.bmp"; done)" ] ||
    fail "the moments' shots came in the order $logged"
}

rm -rf "$work"
mkdir -p "$work/bin"
"$generator" "$work/install" || fail "the generator failed"
"$generator" "$work/again" || fail "the generator failed the second time"
diff -r "$work/install" "$work/again" >/dev/null || fail "two installs generated differ"
rm -rf "$work/again"

# merix keeps its log and options beside the executable: a link of its own.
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

hashes() { (cd "$work/install" && find . -type f ! -iname 'merix.ini' ! -iname '*.sav' \
            ! -iname '*.sa$' -exec sha256sum {} + | sort -k2); }
before=$(hashes)
gzip -dc "$golden" > "$work/hub.bmp" || fail "no golden picture $golden"

unset SDL_VIDEODRIVER
display=()
if [ -z "${DISPLAY:-}" ]; then
  command -v xvfb-run >/dev/null || fail "no display and no xvfb-run"
  display=(xvfb-run -a)
fi
export MX_HIDDEN=1 SDL_AUDIODRIVER=dummy MX_SHOT=500 MX_ENTERED="$work/entered.txt"
MX_SHOT_AT=$(IFS=,; echo "${moments[*]}")
export MX_SHOT_AT
# Every 20 s from 10 s on: a click on the hub's menu button (bottom left),
# which opens the game menu; 8 s later one on the menu's quit button, 6 s
# after it one on the yes box of its question. Only clicks: the loading
# screen and the movies end early on Escape, which a slow start would meet,
# and pay no heed to the mouse. Clicks that come while the hub is not up, or
# beside the open menu, fall on nothing, so the first round after the hub
# that opens the menu ends the game, however long the start took.
clicks=""
for round in 0 1 2 3 4 5 6 7 8 9 10; do
  at=$((10000 + 20000 * round))
  clicks+="25,432,$at;440,292,$((at + 8000));235,176,$((at + 14000));"
done
export MX_CLICK=${clicks%;}
unset MX_KEYS
# The leak check at exit would count the window's GL driver, unloaded by
# then, against merix.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# merix is ended by `timeout` if it is still running well after the limit.
(cd "$work/bin" && exec "${display[@]}" timeout -s TERM $((limit_seconds + 20)) \
   ./merix --root "$work/install") >"$work/told.txt" 2>&1 &
runner=$!

# The hub is up once a shot shows it.
hub=""
tenth=0
while [ -z "$hub" ] && [ "$tenth" -lt $((10 * limit_seconds)) ]; do
  sleep 0.1
  tenth=$((tenth + 1))
  kill -0 "$runner" 2>/dev/null || break
  # The newest shot but one: the newest may still be being written.
  shot=$(ls "$work"/bin/shots/shot_*.bmp 2>/dev/null | tail -n 2 | head -n 1)
  [ -n "$shot" ] && cmp -s "$shot" "$work/hub.bmp" && hub=$shot
done
# Then merix quits through the menu by itself; the shots on the way must
# show the menu's quit question.
while kill -0 "$runner" 2>/dev/null && [ "$tenth" -lt $((10 * limit_seconds)) ]; do
  sleep 0.1
  tenth=$((tenth + 1))
done
if kill -0 "$runner" 2>/dev/null; then
  wait "$runner"
  fail "merix did not quit through the menu within $limit_seconds s"
fi
wait "$runner"
status=$?

log="$work/bin/merix.log"
[ -f "$log" ] || fail "merix wrote no log"
grep -q "^loaded MERIX: entry 004e9000" "$log" || fail "the install's executable was not loaded"
grep -q "^FATAL:\|^game fatal:" "$log" && fail "a fatal error: $(grep -m1 '^FATAL:\|^game fatal:' "$log")"
grep -q "Cannot load resource\|unknown code" "$log" &&
  fail "data missing: $(grep -m1 'Cannot load resource\|unknown code' "$log")"
[ "$status" -eq 0 ] || fail "merix ended with exit status $status"
grep -q "^==== MERIX exit 0$" "$log" || fail "the game did not end with its exit 0"
grep -q "^game finished$" "$log" || fail "merix did not finish its shutdown"
check_moment_shots
# The hub may have been up between two looks of the loop.
for shot in "$work"/bin/shots/shot_*.bmp; do
  [ -z "$hub" ] && cmp -s "$shot" "$work/hub.bmp" && hub=$shot
done
if [ -z "$hub" ]; then
  newest=$(ls "$work"/bin/shots/shot_*.bmp 2>/dev/null | tail -n 1)
  fail "no shot shows the golden hub within $limit_seconds s; the last is ${newest:-none}." \
       "If the picture changed on purpose, renew the golden file with:" \
       "gzip -9nc ${newest:-<shot>} > $golden"
fi
last_moment=${moments[-1]}
[ "$work/bin/shots/${last_moment%:*}_${last_moment#*:}.bmp" -ot "$hub" ] ||
  fail "the hub ($(basename "$hub")) came before the ${moment_names[-1]} picture"
gzip -dc "$menu_golden" > "$work/menu.bmp" || fail "no golden picture $menu_golden"
menu=""
for shot in "$work"/bin/shots/shot_*.bmp; do
  [ "$shot" \> "$hub" ] && cmp -s "$shot" "$work/menu.bmp" && { menu=$shot; break; }
done
[ -n "$menu" ] ||
  fail "no shot after the hub shows the golden menu asking to quit." \
       "If the picture changed on purpose, renew the golden file with the shot that shows it:" \
       "gzip -9nc $work/bin/shots/shot_NNNN.bmp > $menu_golden"
[ "$(hashes)" = "$before" ] || fail "the run changed files of the install"

# The registry entries entered, each line checked against the registry, and
# the figure of the whole and of each folder.
[ -f "$work/entered.txt" ] || fail "merix wrote no list of the entries it entered"
"$source/tools/entered_entries.sh" "$work/entered.txt" || fail "the list of entered entries is wrong"
echo "PASS: the loading screen and the intro's first frame at their moments, the hub" \
     "($(basename "$hub")), the menu's quit question ($(basename "$menu")) and the game's own" \
     "end after ${SECONDS} s"
