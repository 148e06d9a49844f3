#!/usr/bin/env bash
# The examples whose reports have golden files (examples/checks.cpp, shapes.cpp, command_line/),
# built for Windows with MinGW-w64 and run under Wine: each run's exit status and report are the
# Linux ones, line ends aside (the golden files as this build configured them).
#   check_examples.sh CXX WINE SOURCE_DIR BOOST_INCLUDE WORK_DIR GOLDEN_DIR
# A missing tool prints "tavo-skip:" with the reason, which CTest counts as skipped.
set -uo pipefail
cxx=$1 wine=$2 source=$3 boost=$4 work=$5 golden=$6
who=check_examples
source "$(dirname "$0")/windows_build.sh"
build() {
  local name=$1
  shift
  build_for_windows "$work/$name.exe" "example $name" "$@"
}
build checks "$source/examples/checks.cpp" &
build shapes "$source/examples/shapes.cpp" &
build command_line "$source/examples/command_line/parser_tests.cpp" "$source/examples/command_line/main.cpp" &
wait
for name in checks shapes command_line; do
  [[ -f $work/$name.exe ]] || fail "example $name was not built"
done
wine_or_skip

# program | golden file | exit status | arguments, one per field
runs=(
  "checks|checks.out|0"
  "command_line|command_line.list|0|--list|--verbose"
  "command_line|command_line.plain|1|--reporter|plain"
  "command_line|command_line.selected|0|--filter|-[todo]|--reporter|plain|--verbose"
  "command_line|command_line.ide|1|--run|knowsNegatives|--run|rejects letters, e.g. \"12a\""
  "shapes|shapes.list|0|--list|--verbose"
  "shapes|shapes.plain|1|--reporter|plain|--verbose"
  "shapes|shapes.ide|1"
  "shapes|shapes.tap|1|--reporter|tap"
  "shapes|shapes.hidden|0|--filter|[slow]|--reporter|plain"
)
for row in "${runs[@]}"; do
  IFS='|' read -ra fields <<<"$row"
  name=${fields[0]} file=${fields[1]} want=${fields[2]}
  args=("${fields[@]:3}")
  [[ -f $golden/$file ]] || fail "no golden file $golden/$file"
  under_wine "$work/$file" "$work/$name.exe" "${args[@]}"
  [[ $status == "$want" ]] || fail "$name ${args[*]}: exit status $status, not $want"
  cmp -s "$golden/$file" "$work/$file" ||
    fail "$name ${args[*]} reports otherwise on Windows: $(diff "$golden/$file" "$work/$file")"
done
echo "${#runs[@]} runs of the examples under Wine report as their golden files say"
