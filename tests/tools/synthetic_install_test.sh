#!/bin/bash
# The synthetic install's generator writes only into a new or empty folder:
#   synthetic_install_test.sh <generator> <work folder>
# A folder with a file in it (a real install, say) is refused with status 1
# and left as it was. An install made with --debug differs from the plain
# one in its executable alone; an option it does not know is refused, and
# --help prints the usage on stdout and ends with status 0.
set -u
generator=$1 work=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work/taken/hd" "$work/empty"
printf 'the player owns this\n' > "$work/taken/hd/MERIX.OVL"
"$generator" "$work/taken" 2>"$work/told.txt"
[ $? -eq 1 ] || fail "a folder with a file in it was not refused"
grep -q "is not empty" "$work/told.txt" || fail "the refusal does not say why: $(cat "$work/told.txt")"
[ "$(cat "$work/taken/hd/MERIX.OVL")" = "the player owns this" ] || fail "the file in the folder changed"
[ "$(find "$work/taken" -type f | wc -l)" -eq 1 ] || fail "files were added to the refused folder"
"$generator" "$work/empty" || fail "an empty folder was refused"
"$generator" "$work/new" || fail "a new folder was refused"
[ -f "$work/empty/hd/MERIX.OVL" ] && [ -f "$work/new/hd/MERIX.OVL" ] || fail "no install was written"
"$generator" --debug "$work/debug" || fail "an install with --debug was not written"
[ "$(cd "$work/debug" && find . -type f ! -name MERIX.OVL -exec sha256sum {} + | sort)" = \
  "$(cd "$work/new" && find . -type f ! -name MERIX.OVL -exec sha256sum {} + | sort)" ] ||
  fail "files but the executable differ with --debug"
cmp -s "$work/debug/hd/MERIX.OVL" "$work/new/hd/MERIX.OVL" && fail "--debug changed nothing"
"$generator" --verbose "$work/other" 2>/dev/null
[ $? -eq 2 ] || fail "an unknown option was not refused"
help=$(cd "$work" && "$generator" --help 2>"$work/help_errors.txt")
[ $? -eq 0 ] || fail "--help did not end with status 0"
grep -q -- "--world-story.*<folder>" <<<"$help" || fail "--help does not print the usage: $help"
[ ! -s "$work/help_errors.txt" ] || fail "--help writes to stderr: $(cat "$work/help_errors.txt")"
[ ! -e "$work/--help" ] || fail "--help wrote an install"
echo "PASS"
