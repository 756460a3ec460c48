#!/usr/bin/env bash
# Builds everything with the sanitizers and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
merix_install_missing_packages

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DMERIX_SANITIZE=ON >/dev/null
cmake --build build/test
# The parsers' fuzz targets need clang with its libFuzzer: where it is there
# they are built (not run) in a tree of their own, with only what they need.
has_libfuzzer() {
  command -v clang++ >/dev/null &&
    printf 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }\n' |
    clang++ -fsanitize=fuzzer -x c++ - -o /dev/null 2>/dev/null
}
if has_libfuzzer; then
  cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++ -DMERIX_FUZZ=ON -DMERIX_TESTS=OFF \
        -DMERIX_BENCHMARKS=OFF >/dev/null
  cmake --build build/fuzz --target fuzz_targets
fi
# Each fuzz target replays its corpus once: its seeds and the inputs of its
# past findings (fuzz/findings), so that a fault found before fails here.
if has_libfuzzer; then
  mkdir -p build/fuzz/replay
  for target in build/fuzz/fuzz/*_fuzz; do
    name=$(basename "$target")
    if ! (cd build/fuzz/replay &&
            "../fuzz/$name" -runs=0 "../fuzz/corpus/$name" >"$name.log" 2>&1); then
      cat "build/fuzz/replay/$name.log" >&2
      echo "$name fails on its corpus (build/fuzz/replay/$name.log)" >&2
      exit 1
    fi
  done
fi
# Windows need a display: without one, the tests get a virtual one.
display=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  display=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
"${display[@]}" ctest --test-dir build/test --output-on-failure -j "$(nproc)" "$@"
