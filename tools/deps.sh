# Sourced by run.sh and test.sh: makes sure the Debian packages are present.
# As root it installs what is missing; otherwise it prints the apt-get line
# and stops.

# What building and playing merix and setup takes: the compiler and build
# tools (the build uses ccache and lld where they are), SDL, OpenGL through
# epoxy and Mesa's drivers, Dear ImGui for the menu strip, GTK 3 for setup's
# window, and zlib, which the configure step finds for the synthetic install.
MERIX_PLAYER_PACKAGES=(cmake ninja-build g++ ccache lld pkg-config libsdl2-dev
                       libepoxy-dev libgl1-mesa-dri libimgui-dev libgtk-3-dev
                       zlib1g-dev)
# What the suite, the benchmarks and test.sh's checks take besides: the test
# frameworks, a virtual display, python for the checks and session helpers,
# and clang with its run-time libraries for the front-end check and fuzzing.
MERIX_TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
                     python3 clang libclang-rt-14-dev)

# merix_install_missing_packages [player]: the player's packages alone with
# "player", else every package.
merix_install_missing_packages() {
  local wanted=("${MERIX_PLAYER_PACKAGES[@]}")
  [ "${1:-}" = player ] || wanted+=("${MERIX_TEST_PACKAGES[@]}")
  local missing=()
  local pkg
  for pkg in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}" >&2
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}
