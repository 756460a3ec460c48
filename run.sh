#!/usr/bin/env bash
# Builds merix and starts it with the arguments given (for example --root <dir>).
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
merix_install_missing_packages
source tools/release_tree.sh
merix_configure_release_tree
cmake --build build/release --target merix
exec build/release/merix "$@"
