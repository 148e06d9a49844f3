#!/usr/bin/env bash
# tests/mingw/consumer configured with the shipped toolchain file (cmake/mingw-w64.cmake), built
# for Windows and tested by CTest under Wine: tavo_discover_tests lists each program through the
# emulator, every test is registered, and each passes or fails as it should.
#   check_cmake.sh SOURCE_DIR BOOST_INCLUDE WORK_DIR GENERATOR
# Without the cross compiler or Wine it prints "tavo-skip:", which CTest counts as skipped.
set -uo pipefail
source=$1 boost=$2 work=$3 generator=$4
command -v x86_64-w64-mingw32-g++-posix >/dev/null || {
  echo "tavo-skip: no MinGW-w64 cross compiler (x86_64-w64-mingw32-g++-posix)"
  exit 0
}
[[ -x /usr/lib/wine/wine64 ]] || command -v wine64 >/dev/null || {
  echo "tavo-skip: no wine64 to run what the cross build makes"
  exit 0
}
fail() {
  echo "check_cmake: $*" >&2
  exit 1
}
rm -rf "$work/build"
mkdir -p "$work/include"
ln -sfn "$boost/boost" "$work/include/boost"
# One prefix for the Windows tests when CTest gives it (windows.wine_prefix makes it), else its own.
export WINEPREFIX=${WINEPREFIX:-$work/wineprefix} WINEDEBUG=-all
cmake -S "$source/tests/mingw/consumer" -B "$work/build" -G "$generator" \
  -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DTAVO_SOURCE_DIR="$source" -DBoost_INCLUDE_DIR="$work/include" >"$work/configure.log" 2>&1 ||
  fail "the cross build does not configure: $(cat "$work/configure.log")"
grep -q "CMAKE_CROSSCOMPILING_EMULATOR:.*wine" "$work/build/CMakeCache.txt" ||
  grep -q "TAVO_WINE:FILEPATH=.*wine" "$work/build/CMakeCache.txt" || fail "the toolchain file found no Wine"
cmake --build "$work/build" >"$work/build.log" 2>&1 || fail "the cross build fails: $(tail -n 40 "$work/build.log")"
file "$work/build/hostile.exe" | grep -q "PE32+" || fail "hostile.exe is not a Windows program"

ctest --test-dir "$work/build" -N >"$work/listed.txt"
grep -q "Total Tests: 24" "$work/listed.txt" || fail "CTest does not know the 24 tests: $(cat "$work/listed.txt")"
for name in "mystring" "discovered: adds up" "discovered: joins a;b" "discovered: orders \[1\] before \[2\]" \
  "hostile: first" "hostile: crashes" "hostile: leavesAChild"; do
  grep -q "Test *#[0-9]*: $name\$" "$work/listed.txt" || fail "CTest does not list '$name': $(cat "$work/listed.txt")"
done

ctest --test-dir "$work/build" -j 8 --timeout 60 >"$work/ctest.log" 2>&1
sed -n '/The following tests FAILED/,$p' "$work/ctest.log" | grep -o 'hostile: [A-Za-z]*\|discovered: .*\|mystring' |
  sed 's/ (.*//' | sort >"$work/failed.txt"
printf 'hostile: %s\n' aborts crashes dividesByZero executesIllegal exits fails hangs overflowsTheStack throws |
  sort >"$work/want.txt"
cmp -s "$work/want.txt" "$work/failed.txt" ||
  fail "CTest under Wine failed other tests than the misbehaving ones: $(diff "$work/want.txt" "$work/failed.txt"; cat "$work/ctest.log")"
grep -q "tests passed, 9 tests failed out of 24" "$work/ctest.log" || fail "CTest's count is wrong: $(tail "$work/ctest.log")"
echo "the cross build with cmake/mingw-w64.cmake lists and runs its 24 tests under Wine"
