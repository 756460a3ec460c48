#!/usr/bin/env bash
# run.sh's arguments for merix: the folder of --root and of --root= made
# absolute against the folder the command was run from; an absolute or empty
# one, the value of --state and every other argument passed on as given.
set -euo pipefail
source "$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

failures=0
expect() {
  local name=$1
  shift
  local expected=()
  while [[ $1 != -- ]]; do expected+=("$1"); shift; done
  shift
  merix_resolve_root_arguments "$@"
  if [[ "${merix_arguments[*]@Q}" != "${expected[*]@Q}" ]]; then
    echo "FAILED: $name: got ${merix_arguments[*]@Q}, expected ${expected[*]@Q}"
    failures=$((failures + 1))
  fi
}

expect "no arguments" --
expect "a relative root" --root "$work/my game" -- --root "my game"
expect "a relative root in one argument" "--root=$work/../g" -- --root=../g
expect "an absolute root" --root /opt/game -- --root /opt/game
expect "an empty root" --root= "--root" "" -- --root= --root ""
expect "the root as the last argument" x --root -- x --root
expect "the other arguments kept" --state 1f "a b" --root "$work/r" -v -- \
  --state 1f "a b" --root r -v
expect "a value of --state that looks like --root" --state --root r -- --state --root r
expect "--state as the last argument" --state -- --state
((failures == 0)) && echo "passed"
