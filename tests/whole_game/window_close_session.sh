#!/bin/bash
# The pointer on the picture's last column and row, and the ways merix ends
# from outside the game:
#   window_close_session.sh <generator> <merix> <work folder> <source folder>
# merix runs on the install (see session.sh) twice, with its pace report on
# (MX_PACE_REPORT). In the first run, scripted motion moves the pointer on
# the hub into the saucer's hot spot and from there far past the picture's
# bottom right corner: the pointer stops on the last column and row, and the
# game draws its cursor there, its tip alone showing; the shot as the pointer
# leaves the hot spot must equal its golden picture. The window then gets
# the close message of a window manager's close button (WM_DELETE_WINDOW):
# the game ends as its own quit does, with exit status 0, the close and the
# end of the run in the log (the game's exit, the pace report, the whole
# shutdown). In the second run, the hub's shot taken, merix gets a TERM, as
# a session's time limit sends it: the game ends at its next poll, with
# exit status 143, the signal and the end of the run in the log.
# Checked besides: no fatal error and no sanitizer's report in either run,
# and that the runs changed no file of the install but the settings and
# saved games.
set -u
generator=$1 merix=$2 work=$3 source=$4
source "$source/tests/whole_game/session.sh"
limit_seconds=120
log="$work/bin/merix.log"

# The end of the run after the game's exit: the pace report, then the
# whole shutdown; no sanitizer's report.
check_end_of_run() {
  grep -q "Sanitizer\|runtime error" "$work/told.txt" &&
    fail "a sanitizer's report: $(grep -m1 'Sanitizer\|runtime error' "$work/told.txt")"
  grep -q "^FATAL:\|^game fatal:" "$log" && fail "a fatal error: $(grep -m1 '^FATAL:\|^game fatal:' "$log")"
  sed -n "/^==== MERIX exit $1\$/,\$p" "$log" > "$work/end_of_run.txt"
  grep -q "^pace: merix used" "$work/end_of_run.txt" || fail "no pace report after the game's exit $1"
  grep -q "^game finished$" "$work/end_of_run.txt" || fail "merix did not finish its shutdown"
}

session_prepare
export MX_MOUSE="mode0_pass_handler:5+300:0:-53;mode0_hotspot_hover:1+600:1000:1000"
export MX_SHOT_AT=mode0_hotspot_hover:2 MX_PACE_REPORT=1
unset MX_CLICK MX_KEYS MX_SHOT
session_start "$limit_seconds"
session_wait_for_log_line "^screenshot mode0_hotspot_hover_2.bmp$"
merix_pid=$(session_merix_pid) || exit 1
python3 "$source/tests/whole_game/close_window.py" "$merix_pid" || fail "merix's window was not found"
session_wait
session_check_log
grep -q "^window closed$" "$log" || fail "the log does not say that the window was closed"
sed -n '/^window closed$/,$p' "$log" | grep -q "^==== MERIX exit 0$" ||
  fail "the game did not end after the window closed"
check_end_of_run 0
session_check_golden "$work/bin/shots/mode0_hotspot_hover_2.bmp" hub_pointer_corner
grep "^pace: merix used" "$log"

unset MX_MOUSE
export MX_SHOT_AT=mode0_pass_handler:5
rm -f "$log"
session_start "$limit_seconds"
session_wait_for_log_line "^screenshot mode0_pass_handler_5.bmp$"
kill -TERM "$session_runner"
session_wait
[ "$session_status" -eq 143 ] || fail "merix ended by TERM with exit status $session_status, not 143"
grep -q "^ended by signal 15$" "$log" || fail "the log does not say that a TERM ended the game"
grep -q "^window closed$" "$log" && fail "the second run's log tells of a window closed"
check_end_of_run 143
grep "^pace: merix used" "$log"

session_check_install_unchanged
echo "PASS: the pointer drawn on the last column and row; the window's close and a TERM" \
     "ended the game with the end of its run, after ${SECONDS} s"
