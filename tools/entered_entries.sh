#!/usr/bin/env bash
# Merges the lists of entered registry entries that runs of merix wrote
# (MX_ENTERED=<file>: one line per entry, its guest address and its name) and
# prints how many of the registry's entries the runs entered together, overall
# and per folder of the tree that binds the entries' bodies; with --entries,
# every registry entry instead, one a line: its guest address (as the
# registry writes it), name, folder and 1 when a run entered it, else 0.
#
#   tools/entered_entries.sh [--entries] run1.txt run2.txt ...
set -euo pipefail

each_entry=0
if [[ ${1:-} == --entries ]]; then
  each_entry=1
  shift
fi
if [[ $# -eq 0 ]]; then
  echo "usage: $0 [--entries] LIST..." >&2
  exit 2
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
registry=$root/game/binding/game_functions.txt

# The files that bind game functions: the binding lists (GameBinding records)
# and the tables of entries they are made from.
binding_files=$(cd "$root" && grep -rlE --include='*.cpp' --include='*.h' \
  'GameBinding|GameFn function;' game runtime | grep -v '^game/binding/' | sort)

# "name folder" for every entry a binding file names (a call such as
# game_call<GameFn::x> is not a binding and is skipped).
bound_in() {
  # shellcheck disable=SC2086 # one file name a word
  (cd "$root" && grep -oHE '(^|[^<A-Za-z0-9_])GameFn::[A-Za-z0-9_]+' $binding_files) |
    awk -F: '{ name = $0; sub(/.*GameFn::/, "", name); folder = $1
               sub(/\/[^\/]*$/, "", folder); print name, folder }' | sort -u
}

bindings=$(mktemp)
trap 'rm -f "$bindings"' EXIT
bound_in > "$bindings"

awk -v bindings="$bindings" -v registry="$registry" -v each_entry="$each_entry" '
  BEGIN {
    while ((getline line < bindings) > 0) {
      split(line, f, " ")
      folder[f[1]] = f[2]
      stem = f[1]
      if (sub(/_[0-9]+$/, "", stem)) family[stem] = f[2]
    }
    while ((getline line < registry) > 0) {
      if (line ~ /^#/ || line !~ /[^ ]/) continue
      split(line, f, " ")
      name = f[3]
      where = (name in folder) ? folder[name] : ""
      stem = name
      # A numbered member of a family that is bound by index, such as the
      # interrupt stubs: where the family is bound.
      if (where == "" && sub(/_[0-9]+$/, "", stem) && (stem in family)) where = family[stem]
      if (where == "") where = "(not bound in a binding list)"
      home[name] = where
      address[name] = f[1]
      order[++total_in_order] = name
      ++total
      ++folder_total[where]
    }
  }
  NF == 0 { next }
  NF != 2 || length($1) != 8 || $1 !~ /^[0-9A-Fa-f]+$/ {
    printf "%s:%d: not an entered-entries line: %s\n", FILENAME, FNR, $0 > "/dev/stderr"
    bad = 1
    next
  }
  !($2 in home) {
    printf "%s:%d: %s is not a registry entry\n", FILENAME, FNR, $2 > "/dev/stderr"
    bad = 1
    next
  }
  !($2 in entered) { entered[$2] = 1; ++count; ++folder_count[home[$2]] }
  END {
    if (bad) exit 1
    if (each_entry) {
      for (i = 1; i <= total_in_order; ++i) {
        name = order[i]
        printf "%s\t%s\t%s\t%d\n", address[name], name, home[name], (name in entered) ? 1 : 0
      }
      exit 0
    }
    printf "entered %d of %d registry entries\n", count, total
    n = 0
    for (where in folder_total) names[++n] = where
    for (i = 2; i <= n; ++i)
      for (j = i; j > 1 && names[j - 1] > names[j]; --j) {
        t = names[j]; names[j] = names[j - 1]; names[j - 1] = t
      }
    for (i = 1; i <= n; ++i)
      printf "  %-32s %5d of %5d\n", names[i], folder_count[names[i]], folder_total[names[i]]
  }
' "$@"
