# Sourced by run.sh and test.sh: configures build/release, the optimised tree
# of every target, from which run.sh builds merix alone and test.sh all of it.

merix_configure_release_tree() {
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DMERIX_TESTS=ON -DMERIX_BENCHMARKS=ON >/dev/null
}
