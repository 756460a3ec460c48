#!/usr/bin/env bash
# `merix --help` and `merix -h` print the usage and end at once: the command
# line's options and every environment switch that the runtime or the game
# reads (each "MX_..." name in their sources). `run.sh --help` prints its own
# lines and then that same text, without building or installing anything.
set -euo pipefail
merix=$1
sources=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAILED: $1"; exit 1; }
for option in --help -h; do
  "$merix" "$option" > "$work/usage.txt" 2> "$work/errors.txt" || fail "$option ends with an error"
  [[ ! -s $work/errors.txt ]] || fail "$option writes to stderr: $(cat "$work/errors.txt")"
  for word in --root --state --help; do
    grep -q -- "$word" "$work/usage.txt" || fail "$option does not name $word"
  done
done

# The options file it names is the one merix reads.
options_file=$(grep -ohE '"/[a-z_]+\.ini"' "$sources/runtime/host/host_options.cpp" | tr -d '"/')
[[ -n $options_file ]] || fail "no options file found in the sources"
grep -qF "$options_file" "$work/usage.txt" || fail "the usage does not name $options_file"

# An argument it does not know is named in one line on stderr, and merix goes
# on (here to the usage that --help asks for).
"$merix" --fullscreen --help > "$work/usage.txt" 2> "$work/errors.txt" ||
  fail "an unknown argument ends merix with an error"
[[ $(cat "$work/errors.txt") == "merix: ignored: --fullscreen (merix --help lists the options)" ]] ||
  fail "an unknown argument is not told as it should be: $(cat "$work/errors.txt")"

switches=$(grep -rhoE '"MX_[A-Z0-9_]+"' "$sources/runtime" "$sources/game" | tr -d '"' | sort -u)
[[ -n $switches ]] || fail "no switches found in the sources"
missing=()
for switch in $switches; do
  grep -qE "(^|[^A-Z0-9_])${switch}([^A-Z0-9_]|$)" "$work/usage.txt" || missing+=("$switch")
done
((${#missing[@]} == 0)) || fail "the usage does not name ${missing[*]}"

# run.sh --help with no program on the path: nothing can be built or
# installed, and the usage comes all the same.
mkdir "$work/no_programs"
PATH=$work/no_programs /bin/bash "$sources/run.sh" --root x --help > "$work/run_usage.txt" \
  2> "$work/errors.txt" || fail "run.sh --help ends with an error: $(cat "$work/errors.txt")"
[[ ! -s $work/errors.txt ]] || fail "run.sh --help writes to stderr: $(cat "$work/errors.txt")"
grep -q "^Usage: ./run.sh" "$work/run_usage.txt" || fail "run.sh --help does not give its own usage"
"$merix" --help > "$work/usage.txt"
usage_lines=$(wc -l < "$work/usage.txt")
tail -n "$usage_lines" "$work/run_usage.txt" | cmp -s - "$work/usage.txt" ||
  fail "run.sh --help does not end with merix's usage as merix --help prints it"
echo "passed"
