#!/usr/bin/env bash
# Builds merix and starts it with the arguments given (for example --root <dir>;
# a relative folder is one of the folder the command was run from).
set -euo pipefail
source "$(dirname "$0")/tools/run_arguments.sh"
merix_resolve_root_arguments "$@"
cd "$(dirname "$0")"
source tools/deps.sh
merix_install_missing_packages
source tools/release_tree.sh
merix_configure_release_tree
cmake --build build/release --target merix
exec build/release/merix "${merix_arguments[@]}"
