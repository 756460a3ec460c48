#!/usr/bin/env bash
# The merge of entered-entries lists: two runs' lists that share an entry,
# counted once, overall and per folder; every registry entry in exactly one
# folder; each entry's line; a line that is no entry refused.
set -euo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '00000000 free\n0042B4C5 list_push\n0042B4FA list_append\n' > "$work/first.txt"
printf '0042B4C5 list_push\n\n00413C99 game_startup\n' > "$work/second.txt"
"$script" "$work/first.txt" "$work/second.txt" > "$work/out.txt"

fail() { echo "FAILED: $1"; cat "$work/out.txt"; exit 1; }
head -n 1 "$work/out.txt" | grep -qE '^entered 4 of [0-9]+ registry entries$' ||
  fail "the overall figure"
grep -qE '^  game/shell +3 of +[0-9]+$' "$work/out.txt" || fail "the shell's figure"
grep -qE '^  game/crt +1 of +[0-9]+$' "$work/out.txt" || fail "the library's figure"
[[ $(tail -n +2 "$work/out.txt" | grep -cE ' [1-9][0-9]* of ') -eq 2 ]] || fail "only two folders entered"
awk 'NR == 1 { total = $4 } NR > 1 { sum += $NF } END { exit !(sum == total) }' "$work/out.txt" ||
  fail "the folders' entries add up to the registry's"

# --entries: every registry entry once, with its folder and whether a run
# entered it.
"$script" --entries "$work/first.txt" "$work/second.txt" > "$work/out.txt"
grep -qP '^0x42B4C5\tlist_push\tgame/shell\t1$' "$work/out.txt" || fail "an entered entry's line"
grep -qP '^0x410010\tread_save_header\tgame/shell\t0$' "$work/out.txt" || fail "an entry not entered"
[[ $(awk -F'\t' '$4 == 1' "$work/out.txt" | wc -l) -eq 4 ]] || fail "four entries entered"
[[ $(wc -l < "$work/out.txt") -eq $(grep -cvE '^#|^ *$' "$(dirname "$script")/../game/binding/game_functions.txt") ]] ||
  fail "one line per registry entry"

printf '0042B4C5 list_push\n00410000 no_such_entry\n' > "$work/bad.txt"
if "$script" "$work/bad.txt" > "$work/out.txt" 2> "$work/err.txt"; then fail "a bad list accepted"; fi
grep -q 'bad.txt:2: no_such_entry is not a registry entry' "$work/err.txt" || fail "the bad line named"
echo "passed"
