#!/usr/bin/env bash
# Checks every file with clang's front end; builds everything with the
# sanitizers and runs every test; builds the optimised tree of every target
# too, the one a player runs, runs every test there as well and each
# benchmark once, briefly, so that neither the release build nor a benchmark
# breaks unseen.
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
merix_install_missing_packages

# No folder includes a higher layer.
tools/check_layers.py

# clang's front end over every file of the whole tree (the tests, the
# benchmarks and the libFuzzer targets with the rest), as a clang build
# would compile it with -Werror, without generating code: both compilers
# build the tree, and the trees below are built with g++. It runs beside
# everything else at the lowest priority, so that it takes the processor
# time the builds' links and the sessions, which mostly wait on the game's
# clock, leave idle; its verdict is taken at the end.
CC=clang CXX=clang++ cmake -S . -B build/clang-check -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DMERIX_FUZZ=ON -DMERIX_TESTS=ON -DMERIX_BENCHMARKS=ON >/dev/null
cmake --build build/clang-check --target game_registry_tables >/dev/null
nice -n 19 tools/clang_syntax_check.py build/clang-check >build/clang-check/check.log 2>&1 &
clang_check=$!
trap 'kill "$clang_check" 2>/dev/null || true' EXIT

# The benchmarks are built and run in the release tree below: the checked
# tree leaves them out, as each of its programs carries the whole game. Its
# tests include the fuzz targets' replays of their corpora.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DMERIX_SANITIZE=ON -DMERIX_BENCHMARKS=OFF >/dev/null
cmake --build build/test
# The release tree that ./run.sh builds merix from, here with every target.
source tools/release_tree.sh
merix_configure_release_tree
cmake --build build/release

# Windows need a display: without one, the tests get a virtual one.
display=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  display=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
# The whole suite in both trees: the optimiser may not change a result that
# the checked build gives. Both run before a failure in either ends the run.
failed=()
for tree in build/test build/release; do
  echo "Running the tests of $tree"
  "${display[@]}" ctest --test-dir "$tree" --output-on-failure -j "$(nproc)" "$@" ||
    failed+=("$tree")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Tests failed in ${failed[*]}" >&2
  exit 1
fi

# Every benchmark program once, each benchmark for a moment only: a failed
# check of a benchmark's result is an error.
for program in $(find build/release/bench -maxdepth 2 -type f -executable | sort); do
  echo "Running $program"
  if ! output=$("${display[@]}" "$program" --benchmark_min_time=0.001 2>&1) ||
     grep -q 'ERROR OCCURRED' <<<"$output"; then
    printf '%s\n' "$output"
    echo "$program failed" >&2
    exit 1
  fi
done

# The clang check's verdict.
if ! wait "$clang_check"; then
  cat build/clang-check/check.log
  echo "clang's front end found errors" >&2
  exit 1
fi
tail -n 1 build/clang-check/check.log
