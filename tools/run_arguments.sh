# Sourced by run.sh, which changes to the repository before it builds:
# merix's arguments with the folder of --root <dir> (or --root=<dir>) made
# absolute against the folder the command was run from, so a relative one
# still names the folder the user meant. Every other argument stays as it is.

# Fills the array merix_arguments with the arguments given, the root's folder
# resolved against $PWD.
merix_resolve_root_arguments() {
  merix_arguments=()
  while (($# > 0)); do
    case $1 in
      --root)
        merix_arguments+=("$1")
        shift
        if (($# > 0)); then
          merix_arguments+=("$(merix_absolute_folder "$1")")
          shift
        fi
        ;;
      --root=*)
        merix_arguments+=("--root=$(merix_absolute_folder "${1#--root=}")")
        shift
        ;;
      --state)
        # Takes the next argument as its value, as merix does, whatever it is.
        merix_arguments+=("${@:1:2}")
        shift $(($# > 1 ? 2 : 1))
        ;;
      *)
        merix_arguments+=("$1")
        shift
        ;;
    esac
  done
}

merix_absolute_folder() {
  if [[ -z $1 || $1 == /* ]]; then
    printf '%s' "$1"
  else
    printf '%s/%s' "$PWD" "$1"
  fi
}
