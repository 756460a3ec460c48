# The debug monitor's sessions write their scripted input step by step with
# these functions: the clicks in the array `steps`, the keys in `keys`.
# `after_moment` and `after_ms` say when the next click is safe; the counts
# follow the entries that the steps make (the menus run, the message and
# question boxes answered, the query boxes' text entries and the boxes
# closed), so that each step waits for the moment that makes it safe. A
# script sets the counts of what its own steps made before it uses them.
steps=() keys=() after_moment="" after_ms=0 menus=0 answers=0 queries=0 closed=0

# A text cell's middle in the monitor's mouse pixels (8 x 19 a cell).
cell() { echo "$(($1 * 8 + 4)),$(($2 * 19 + 9))"; }

# The menu bar's menus by their first column, and the columns of the boxes'
# buttons (on row 10 for a one-line text), and the scan codes of the keys
# that answer a query box.
menu_file=1 menu_entries=9 menu_tools=18 menu_world=26 menu_space=34
button_ok=38 button_yes=26 button_no=49 key_enter=1c key_escape=01

# A click at <x,y> [<buttons>] at the safe moment, after which the next
# waits for <moment>+<ms>.
click_then() {
  steps+=("$1,$after_moment+$after_ms${3:+,$3}")
  after_moment=${2%+*} after_ms=${2#*+}
}

# The menu at column <menu> opened, and its item at row <row> chosen.
menu_item() {
  local menu=$1 row=$2
  menus=$((menus + 1))
  click_then "$(cell "$menu" 0)" "debug_monitor_run_menu:$menus+700"
  click_then "$(cell $((menu + 1)) "$row")" "debug_monitor_run_menu:$menus+1400"
}

# The message or question box just opened, answered by its button at column
# <column>.
answer() {
  answers=$((answers + 1))
  closed=$((closed + 1))
  after_moment=debug_monitor_wait_answer:$answers after_ms=500
  click_then "$(cell "$1" 10)" "monitor_window_close:$closed+500"
}

# The query box just opened, answered with the keys of these scan codes.
# The keys play one a frame at most, so the next click waits for the box to
# close, not for a time after them.
typed() {
  local at=400 code
  queries=$((queries + 1)) closed=$((closed + 1))
  for code in "$@"; do
    keys+=("debug_monitor_edit_text:$queries+$at:$code:50")
    at=$((at + 100))
  done
  after_moment=monitor_window_close:$closed after_ms=500
}

# Exports the steps as MX_CLICK and the keys as MX_KEYS.
export_steps() {
  MX_CLICK=$(IFS=';'; echo "${steps[*]}")
  MX_KEYS=$(IFS=';'; echo "${keys[*]}")
  export MX_CLICK MX_KEYS
}

# Fails unless the run entered every registry entry named.
check_entries_entered() {
  local name
  for name in "$@"; do
    grep -q " $name\$" "$work/entered.txt" || fail "the run did not enter $name"
  done
}
