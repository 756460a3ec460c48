#!/usr/bin/env bash
# Builds merix and starts it with the arguments given (for example --root <dir>).
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
merix_install_missing_packages

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DMERIX_TESTS=OFF -DMERIX_BENCHMARKS=OFF >/dev/null
cmake --build build/release --target merix
exec build/release/merix "$@"
