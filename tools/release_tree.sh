# Sourced by run.sh and test.sh: configures build/release, the optimised tree
# from which run.sh builds merix and setup and test.sh every target.

# With the tests and the benchmarks, whose frameworks test.sh installs.
merix_configure_release_tree() {
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DMERIX_TESTS=ON -DMERIX_BENCHMARKS=ON >/dev/null
}

# For a player's run: a new tree without the tests and the benchmarks, so
# that neither GoogleTest nor the benchmark library is needed; a tree that
# test.sh configured keeps them (its packages are there). The two options
# change no compile option of merix or setup: switching them rebuilds neither.
merix_configure_release_tree_for_play() {
  local parts=()
  [ -f build/release/CMakeCache.txt ] || parts=(-DMERIX_TESTS=OFF -DMERIX_BENCHMARKS=OFF)
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release "${parts[@]}" >/dev/null
}
