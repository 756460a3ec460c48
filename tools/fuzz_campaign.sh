#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a while, a few at a time, each
# from its seed corpus (which holds the inputs of past findings). New inputs
# and any crash, leak, timeout or out-of-memory input go to a folder of the
# target's own in the work folder, beside its log. At the end one line per
# target gives its executions, its final coverage figure and its crash files;
# the script fails when any target found a fault.
#
#   tools/fuzz_campaign.sh <fuzz build> [seconds per target] [parallel] [work folder] [target...]
#
# Defaults: 600 seconds, 3 targets at a time, <fuzz build>/work, every target
# of the build.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 <fuzz build> [seconds per target] [parallel] [work folder] [target...]" >&2
  exit 2
fi
build=$(realpath "$1")
seconds=${2:-600}
parallel=${3:-3}
work=$(realpath -m "${4:-$build/work}")
targets=$build/fuzz
corpus=$targets/corpus

mapfile -t names < <(find "$targets" -maxdepth 1 -type f -executable -name '*_fuzz' \
                       -printf '%f\n' | sort)
if [ ${#names[@]} -eq 0 ]; then
  echo "no fuzz targets in $targets: build the fuzz_targets target first" >&2
  exit 2
fi
if [ $# -gt 4 ]; then
  shift 4
  for name in "$@"; do
    if [ ! -x "$targets/$name" ]; then
      echo "no fuzz target $name in $targets" >&2
      exit 2
    fi
  done
  names=("$@")
fi
mkdir -p "$work"

# One target: its new inputs in <work>/<target>/new, its findings and log
# beside them.
run_target() {
  local name=$1 folder=$work/$1
  mkdir -p "$folder/new"
  local seeds=()
  [ -d "$corpus/$name" ] && seeds=("$corpus/$name")
  local status=0
  (cd "$folder" &&
     "$targets/$name" -max_total_time="$seconds" -print_final_stats=1 \
       -artifact_prefix="$folder/" new "${seeds[@]}" >log.txt 2>&1) || status=$?
  echo "$status" >"$folder/status"
  echo "finished $name (exit status $status)"
}
export -f run_target
export work targets corpus seconds

echo "fuzzing ${#names[@]} targets for $seconds s each, $parallel at a time, in $work"
printf '%s\n' "${names[@]}" | xargs -P "$parallel" -I{} bash -c 'run_target "$1"' _ {}

faults=0
printf '%-28s %12s %8s  %s\n' target executions cov findings
for name in "${names[@]}"; do
  folder=$work/$name
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$folder/log.txt" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$folder/log.txt" | tail -1 | cut -d' ' -f2)
  findings=$(find "$folder" -maxdepth 1 -type f \
               \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) |
             sort | tr '\n' ' ')
  # A runtime's fatal error ends a target without a crash file.
  if [ -n "$findings" ] || [ "$(cat "$folder/status")" != 0 ]; then faults=$((faults + 1)); fi
  printf '%-28s %12s %8s  %s\n' "$name" "${executions:-?}" "${cov:-?}" "${findings:--}"
done
if [ "$faults" -ne 0 ]; then
  echo "$faults target(s) found a fault or stopped early: each log.txt holds the report" >&2
  exit 1
fi
