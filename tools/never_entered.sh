#!/usr/bin/env bash
# Lists the registry entries that no whole-game session entered, sorted by
# the reasons of tests/whole_game/never_entered_reasons.txt, with the figure
# of the whole registry and of each folder, into
# tests/whole_game/never_entered.txt:
#
#   tools/never_entered.sh LIST...   from the sessions' lists of entered
#                                    entries (MX_ENTERED), merged
#   tools/never_entered.sh --check   whether the file is current: made again
#                                    from the entries it lists, it comes out
#                                    the same (the registry, the folders and
#                                    the reasons unchanged since)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
reasons=$root/tests/whole_game/never_entered_reasons.txt
listing=$root/tests/whole_game/never_entered.txt

if [[ $# -eq 0 ]]; then
  echo "usage: $0 LIST... | --check" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [[ $1 == --check ]]; then
  # Every registry entry the file does not list was entered.
  awk -v listing="$listing" '
    BEGIN { while ((getline line < listing) > 0) if (line ~ /^  /) { split(line, f, " "); listed[f[2]] = 1 } }
    /^#/ || !/[^ ]/ { next }
    !($3 in listed) { print "00000000", $3 }
  ' "$root/game/binding/game_functions.txt" > "$work/entered.txt"
  set -- "$work/entered.txt"
fi

"$root/tools/entered_entries.sh" --entries "$@" > "$work/entries.tsv"

awk -F'\t' -v reasons="$reasons" '
  function fail(message) { printf "%s: %s\n", reasons, message > "/dev/stderr"; failed = 1; exit 1 }
  function reason_of(name, folder,    i, best, best_length) {
    if (name in entry_rule) return entry_rule[name]
    for (i = 1; i <= name_rules; ++i) if (name ~ name_pattern[i]) return name_reason[i]
    best = ""; best_length = 0
    for (i = 1; i <= folder_rules; ++i)
      if ((folder == folder_name[i] || index(folder, folder_name[i] "/") == 1) &&
          length(folder_name[i]) > best_length) {
        best = folder_reason[i]; best_length = length(folder_name[i])
      }
    return best == "" ? "unsorted" : best
  }
  BEGIN {
    while ((getline line < reasons) > 0) {
      if (line ~ /^#/ || line !~ /[^ ]/) continue
      kind = line; sub(/ .*/, "", kind)
      rest = line; sub(/^[a-z]+ +/, "", rest)
      key = rest; sub(/ .*/, "", key)
      value = rest; sub(/^[^ ]+ +/, "", value)
      if (kind == "reason") {
        order[++reason_count] = key; text[key] = value
      } else if (kind == "unreachable") {
        if (rest !~ /^[a-z0-9-]+$/) fail("no reason key in: " line)
        unreachable[rest] = 1; used[rest] = 1; continue
      } else if (value !~ /^[a-z0-9-]+$/) {
        fail("no reason key in: " line)
      } else if (kind == "entry") {
        entry_rule[key] = value
      } else if (kind == "name") {
        name_pattern[++name_rules] = key; name_reason[name_rules] = value
      } else if (kind == "folder") {
        folder_name[++folder_rules] = key; folder_reason[folder_rules] = value
      } else {
        fail("not a rule: " line)
      }
      if (kind != "reason") used[value] = 1
    }
    for (key in used) if (!(key in text)) fail("no reason " key)
    order[++reason_count] = "unsorted"
    text["unsorted"] = "Not yet looked at: no rule gives a reason"
  }
  {
    ++total; ++folder_total[$3]
    if ($4 == 1) { ++entered; ++folder_entered[$3]; next }
    r = reason_of($2, $3)
    listed[r] = listed[r] sprintf("  %-8s %-44s %s\n", $1, $2, $3)
    ++reason_total[r]
  }
  END {
    if (failed) exit 1
    print "# The registry entries that no whole-game session enters, by reason. Made by"
    print "# tools/never_entered.sh from the sessions'"'"' lists of entered entries and the"
    print "# rules of tests/whole_game/never_entered_reasons.txt; not edited by hand."
    print ""
    printf "Entered %d of %d registry entries (%.1f%%); never entered %d.\n", entered, total,
           100 * entered / total, total - entered
    beyond = 0; beyond_keys = ""
    for (i = 1; i <= reason_count; ++i)
      if (order[i] in unreachable) {
        beyond += reason_total[order[i]]
        beyond_keys = beyond_keys (beyond_keys == "" ? "" : ", ") order[i]
      }
    if (beyond_keys != "")
      printf "No run of the game can enter %d of them (%s): a run enters at most %d (%.1f%%).\n",
             beyond, beyond_keys, total - beyond, 100 * (total - beyond) / total
    print ""
    printf "%-32s %7s %7s %7s\n", "folder", "entered", "never", "total"
    n = 0
    for (folder in folder_total) names[++n] = folder
    for (i = 2; i <= n; ++i)
      for (j = i; j > 1 && names[j - 1] > names[j]; --j) { t = names[j]; names[j] = names[j - 1]; names[j - 1] = t }
    for (i = 1; i <= n; ++i)
      printf "%-32s %7d %7d %7d\n", names[i], folder_entered[names[i]],
             folder_total[names[i]] - folder_entered[names[i]], folder_total[names[i]]
    for (i = 1; i <= reason_count; ++i) {
      r = order[i]
      if (!(r in reason_total)) continue
      printf "\n## %s (%s): %d\n", text[r], r, reason_total[r]
      printf "%s", listed[r]
    }
  }
' "$work/entries.tsv" > "$work/never_entered.txt"

if [[ ${1:-} == "$work/entered.txt" ]]; then
  diff -u "$listing" "$work/never_entered.txt" >&2 ||
    { echo "$listing is not current: make it again with $0 LIST..." >&2; exit 1; }
else
  mv "$work/never_entered.txt" "$listing"
  grep -m1 '^Entered' "$listing"
fi
