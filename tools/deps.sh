# Sourced by run.sh and test.sh: makes sure the Debian packages the build needs
# are present. As root it installs what is missing; otherwise it prints the
# apt-get line and stops.

MERIX_PACKAGES=(cmake ninja-build g++ ccache pkg-config libsdl2-dev
                libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
                libgtk-3-dev xvfb xauth libepoxy-dev libimgui-dev
                libgl1-mesa-dri python3 lld clang libclang-rt-14-dev)

merix_install_missing_packages() {
  local missing=()
  local pkg
  for pkg in "${MERIX_PACKAGES[@]}"; do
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
