# Sourced by the check.sh of each hostile program (check.sh CASE PROGRAM): the case and the
# program, a folder of the check's own that goes at exit, and `fail`, which says why and ends it.
# shellcheck shell=bash disable=SC2034 # the variables are the sourcing script's
case=$1 program=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() {
  echo "check.sh $case: $*" >&2
  exit 1
}
