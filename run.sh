#!/usr/bin/env bash
# Builds merix and setup and starts merix with the arguments given (for
# example --root <dir>; a relative folder is one of the folder the command
# was run from). --help prints the usage without building anything.
set -euo pipefail
here=$(cd "${BASH_SOURCE[0]%/*}" && pwd)

for argument in "$@"; do
  if [[ $argument == --help || $argument == -h ]]; then
    printf '%s\n' \
      "Usage: ./run.sh [merix's arguments]" \
      "" \
      "Installs the Debian packages that merix and setup need (as root; otherwise it" \
      "prints the apt-get line), builds both in build/release and starts" \
      "build/release/merix with the arguments given. --help prints this text." \
      "" \
      "build/release/setup/setup installs the game from your disc; see README.md." \
      ""
    printf '%s' "$(<"$here/runtime/host/merix_usage.txt")"
    printf '\n'
    exit 0
  fi
done

source "$here/tools/run_arguments.sh"
merix_resolve_root_arguments "$@"
cd "$here"
source tools/deps.sh
merix_install_missing_packages player
source tools/release_tree.sh
merix_configure_release_tree_for_play
cmake --build build/release --target merix setup
exec build/release/merix "${merix_arguments[@]}"
