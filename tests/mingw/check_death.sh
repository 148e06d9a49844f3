#!/usr/bin/env bash
# death_main.cpp built for Windows with MinGW-w64 and run under Wine gives the report that its
# Linux build gives, supervised, with --jobs 3 and in process: every death check passes and fails
# alike, the crashes' words aside (Windows says "crashed: abort()" where Linux says SIGABRT).
#   check_death.sh CXX WINE SOURCE_DIR BOOST_INCLUDE WORK_DIR LINUX_PROGRAM
# A missing tool prints "tavo-skip:" with the reason, which CTest counts as skipped.
set -uo pipefail
cxx=$1 wine=$2 source=$3 boost=$4 work=$5 linux=$6
who=check_death
source "$(dirname "$0")/windows_build.sh"
exe=$work/death.exe
build_for_windows "$exe" death_main.cpp "$source/tests/mingw/death_main.cpp"
wine_or_skip

"$linux" -r plain >"$work/linux.out" 2>/dev/null
[[ $? == 1 ]] || fail "the Linux program does not exit with 1"
grep -qF "5 passed, 8 failed" "$work/linux.out" || fail "the Linux program's report is not the one expected: $(cat "$work/linux.out")"
for how in supervised "--jobs 3" --isolate --in-process; do
  options=()
  [[ $how != supervised ]] && read -ra options <<<"$how"
  under_wine "$work/windows.run" "$exe" -r plain "${options[@]}"
  sed 's/crashed: abort()/crashed: SIGABRT/' "$work/windows.run" >"$work/windows.out"
  [[ $status == 1 ]] || fail "$how: exit status $status, not 1: $(cat "$work/windows.out")"
  cmp -s "$work/linux.out" "$work/windows.out" ||
    fail "$how: the death checks report otherwise on Windows: $(diff "$work/linux.out" "$work/windows.out")"
done
# A program with its own main never takes the hidden argument: the process started for its check
# runs the whole program again, starts no process for its own check, and the check fails once.
"$cxx" -std=c++17 -O1 -static -Wall -Wextra -Wpedantic -Werror -I "$source" -isystem "$work/include" \
  "$source/tests/mingw/own_main_death.cpp" -o "$work/own_main.exe" || fail "own_main_death.cpp does not build"
timeout 120 "$wine" "$work/own_main.exe" 2>/dev/null | tr -d '\r' >"$work/own_main.out"
[[ ${PIPESTATUS[0]} == 0 ]] || fail "the program with its own main did not end by itself"
[[ $(grep -c "failure: exits: TAVO_CHECK_EXITS(std::exit(3), 3): exited with status 0" "$work/own_main.out") == 1 ]] ||
  fail "the program with its own main: $(cat "$work/own_main.out")"
echo "death checks under Wine report as on Linux, supervised, in several workers, isolated and in process"
