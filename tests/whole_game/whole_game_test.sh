#!/bin/bash
# The real merix on a freshly generated synthetic install:
#   whole_game_test.sh <generator> <merix> <work folder> <source folder>
# The install is generated twice (it must come out the same), merix runs on
# it hidden, with the dummy audio driver, in a window of the display (one of
# xvfb-run's when there is none), from a folder of its own (its log and
# options beside it). Checked: the log (the image loaded, no runtime fatal
# error, no missing resource or case, the game's exit and the whole
# shutdown) and that the run changed no file of the install but the settings
# and saved games. Prints where the game stopped when it ended early and how
# many registry entries the run entered.
set -u
generator=$1 merix=$2 work=$3 source=$4

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/bin/merix.log" ] && tail -n 30 "$work/bin/merix.log" >&2
  exit 1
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
INI

hashes() { (cd "$work/install" && find . -type f ! -iname 'merix.ini' ! -iname '*.sav' \
            -exec sha256sum {} + | sort -k2); }
before=$(hashes)

unset SDL_VIDEODRIVER
display=()
if [ -z "${DISPLAY:-}" ]; then
  command -v xvfb-run >/dev/null || fail "no display and no xvfb-run"
  display=(xvfb-run -a)
fi
export MX_HIDDEN=1 SDL_AUDIODRIVER=dummy MX_ENTERED="$work/entered.txt"
timeout 150 "${display[@]}" "$work/bin/merix" --root "$work/install" >"$work/told.txt" 2>&1
status=$?

log="$work/bin/merix.log"
[ -f "$log" ] || fail "merix wrote no log"
grep -q "^loaded MERIX: entry 004e9000" "$log" || fail "the install's executable was not loaded"
grep -q "^FATAL:" "$log" && fail "a fatal error: $(grep -m1 '^FATAL:' "$log")"
grep -q "Cannot load resource\|unknown code" "$log" &&
  fail "data missing: $(grep -m1 'Cannot load resource\|unknown code' "$log")"
grep -q "^==== MERIX exit" "$log" || fail "the game did not exit through DOS"
grep -q "^timer: 18 Hz" "$log" || fail "the shutdown did not put the timer back"
grep -q "^game finished" "$log" || fail "merix did not finish"
[ "$(hashes)" = "$before" ] || fail "the run changed files of the install"
# The install does not yet hold all that the game reads on its way to the
# hub: the game ends at the first record it lacks, with a fatal error of its
# own and its whole shutdown. Until it reaches quit, that end is reported.
if [ "$status" -ne 0 ] || grep -q "^game fatal:" "$log"; then
  echo "the game stopped early (status $status): $(grep -m1 '^game fatal:' "$log")"
fi

# The registry entries entered, one line each, when this merix writes them.
registry=$(grep -c '^0x\|^- ' "$source/game/binding/game_functions.txt")
if [ -f "$work/entered.txt" ]; then
  echo "entered $(wc -l <"$work/entered.txt") of $registry registry entries"
else
  echo "entered: this merix does not write the entries it entered (of $registry)"
fi
echo "PASS"
