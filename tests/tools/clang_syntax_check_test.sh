#!/usr/bin/env bash
# The clang check on a small tree of its own: a target of two unity batches
# and three of one batch, which share a precompiled header. A header that
# compiles only at the top of that header shows that every unit reads it. A
# warning that clang alone gives fails the check and is named in its batch,
# also one that the other batch would silence in a unit of both (a private
# field never used, beside a defaulted comparison); a local name that shadows
# another batch's file-local one, which only a unit of both shows, does not.
# The check runs no more front ends than the processors it may use.
set -euo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

write_tree() {
  local a_body=$1 c_body=$2
  mkdir -p "$work/src" "$work/include" "$work/tree/CMakeFiles/two.dir/Unity"
  # Compiles only where a header includes it at its top, as the shared
  # header does: a unit that reads it itself reads it a level deeper.
  printf '%s\n' '#ifndef SHARED_MARKER' '#define SHARED_MARKER' \
    'static_assert(__INCLUDE_LEVEL__ == 1, "read from the shared precompiled header");' \
    '#endif' >"$work/include/shared_marker"
  printf '#include <shared_marker>\n#include <vector>\nint a_value() { std::vector<int> v{1}; return v[0]; }\n%s\n' \
    "$a_body" >"$work/src/a.cpp"
  printf 'static int shared = 1;\nint b_value() { return shared; }\n' >"$work/src/b.cpp"
  printf '#include <shared_marker>\n%s\n' "$c_body" >"$work/src/c.cpp"
  printf '#include "%s"\n#include "%s"\n' "$work/src/a.cpp" "$work/src/b.cpp" \
    >"$work/tree/CMakeFiles/two.dir/Unity/unity_0_cxx.cxx"
  printf '#include "%s"\n' "$work/src/c.cpp" >"$work/tree/CMakeFiles/two.dir/Unity/unity_1_cxx.cxx"
  local units=("$work/tree/CMakeFiles/two.dir/Unity/unity_0_cxx.cxx"
               "$work/tree/CMakeFiles/two.dir/Unity/unity_1_cxx.cxx")
  local one
  for one in 1 2 3; do
    mkdir -p "$work/tree/CMakeFiles/one$one.dir/Unity"
    printf '#include <shared_marker>\n#include <string>\n#include <vector>\nint one%s() { return int(std::string("x").size()); }\n' \
      "$one" >"$work/src/one$one.cpp"
    printf '#include "%s"\n' "$work/src/one$one.cpp" \
      >"$work/tree/CMakeFiles/one$one.dir/Unity/unity_0_cxx.cxx"
    units+=("$work/tree/CMakeFiles/one$one.dir/Unity/unity_0_cxx.cxx")
  done
  local unit separator=""
  {
    echo "["
    for unit in "${units[@]}"; do
      printf '%s{"directory": "%s", "file": "%s", "command": "/usr/bin/clang++ -isystem %s -Wall -Wextra -Wshadow -Werror -std=c++20 -o %s.o -c %s"}\n' \
        "$separator" "$work/tree" "$unit" "$work/include" "$unit" "$unit"
      separator=","
    done
    echo "]"
  } >"$work/tree/compile_commands.json"
}

write_tree '' 'int c_value() { int shared = 2; return shared; }'
if ! output=$("$check" "$work/tree" 2>&1); then
  fail "a shadowed name that only the batches together show, or a unit without the shared header: $output"
fi

write_tree '' 'int c_value(int x) { x = x; return x; }'
if output=$("$check" "$work/tree" 2>&1); then
  fail "a warning of clang's passed"
fi
grep -q 'unity_1_cxx.cxx:' <<<"$output" || fail "the failing batch not named: $output"
grep -q -- '-Wself-assign' <<<"$output" || fail "the warning not shown: $output"
grep -q 'unity_0_cxx.cxx:' <<<"$output" && fail "the clean batch named: $output"
grep -q '1 with diagnostics' <<<"$output" || fail "the count of failing units: $output"

write_tree 'class Holder {
public:
  int get() const { return 1; }
private:
  int unused_ = 0;
};
int holder_value() { return Holder{}.get(); }' '#include <compare>
struct Version {
  int major = 0;
  auto operator<=>(const Version&) const = default;
};
bool c_newer() { return Version{2} > Version{1}; }'
if output=$("$check" "$work/tree" 2>&1); then
  fail "an unused private field passed beside a batch with a defaulted comparison"
fi
grep -q 'unity_0_cxx.cxx:' <<<"$output" || fail "the batch of the unused field not named: $output"
grep -q -- '-Wunused-private-field' <<<"$output" || fail "the unused field not shown: $output"

processors=$(python3 -c '
import os, runpy, sys
sys.dont_write_bytecode = True
os.sched_setaffinity(0, {min(os.sched_getaffinity(0))})
check = runpy.run_path(sys.argv[1], run_name="check")
print(check["usable_processors"]())' "$check")
[[ $processors == 1 ]] || fail "one processor allowed, $processors front ends"

((failures == 0)) && echo "passed"
