#!/bin/bash
# The loading banner voiced, through the real merix on a fresh synthetic
# install made with the banner's sound (--voices):
#   voices_session.sh <generator> <merix> <work folder> <source folder>
# As the start-up loads, the banner's main sequence starts its sound stream
# by name, starts it again once the bar is half full (the sprite holds the
# stream already: found by its name, it is stopped and replayed, not opened
# twice) and then plays its voice, a sample block of four-bit data inside
# the sprite's script, through a sprite-sound slot. The intro follows and
# the hub comes; scripted input quits through the hub's game menu. Shots
# at moments must equal their golden pictures: the loading screen as the
# start-up leaves it and the hub, as in the whole-game session (the sound
# changes no picture). The sound driver's log of every sound started shows
# the stream started once and then again, and the voice after it.
set -u
generator=$1 merix=$2 work=$3 source=$4
source "$source/tests/whole_game/session.sh"
limit_seconds=120

session_generator_options=(--voices)
session_prepare
export MX_SHOT_AT=play_intro_and_run:1,mode0_pass_handler:5
export MX_CLICK="$session_hub_to_quit_clicks" MX_SOSLOG=1
unset MX_KEYS MX_SHOT
session_run "$limit_seconds"
session_check_log
session_check_golden "$work/bin/shots/play_intro_and_run_1.bmp" loading
session_check_golden "$work/bin/shots/mode0_pass_handler_5.bmp" hub
session_check_install_unchanged
session_check_entered
# The sounds started before the intro's movies, by their sizes and
# callbacks: the stream opened by name (streamed, so of no size yet), the
# same stream replayed whole when the second start found it by its name,
# and the voice's 1,500 bytes of four-bit data decoded to 6,000 bytes of
# 16-bit samples.
sounds=$(sed -n '/^sos start: .* cb=004177bc$/q; s/^sos start: .* size=\([0-9]*\) .* cb=\([0-9a-f]*\)$/\1:\2/p' \
             "$work/bin/merix.log" | tr '\n' ' ')
[ "$sounds" = "0:004235bc 14000:004235bc 6000:004235bc " ] ||
  fail "the banner's sounds were not its stream, the stream replayed and its voice: $sounds"
for entry in sound_entry_name sound_play_sprite_sample; do
  grep -q " $entry\$" "$work/entered.txt" || fail "the session never entered $entry"
done
echo "PASS: the loading banner's stream started, found by its name and replayed, and its voice" \
     "played; the hub, and the game's own end after ${SECONDS} s"
