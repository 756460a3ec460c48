#!/usr/bin/env bash
# Builds everything with the sanitizers and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
merix_install_missing_packages

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DMERIX_SANITIZE=ON >/dev/null
cmake --build build/test
# Windows need a display: without one, the tests get a virtual one.
display=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  display=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
"${display[@]}" ctest --test-dir build/test --output-on-failure -j "$(nproc)" "$@"
