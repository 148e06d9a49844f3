#!/usr/bin/env bash
# hostile_main.cpp built for Windows with MinGW-w64 and run under Wine: each misbehaving test, run
# alone, leaves its record in the system's words in every report, each report complete (the IDE
# report's #ending, a JUnit file valid against the schema), and the program ends with the crash's
# code; a failing or throwing test does not end the run.
#   check_hostile.sh CXX WINE SOURCE_DIR BOOST_INCLUDE WORK_DIR SCHEMA [XMLLINT]
# A missing tool prints "tavo-skip:" with the reason, which CTest counts as skipped.
set -uo pipefail
cxx=$1 wine=$2 source=$3 boost=$4 work=$5 schema=$6 xmllint=${7:-}
if [[ -z $cxx ]]; then
  echo "tavo-skip: no MinGW-w64 cross compiler (x86_64-w64-mingw32-g++-posix)"
  exit 0
fi
fail() {
  echo "check_hostile: $*" >&2
  exit 1
}

mkdir -p "$work/include"
ln -sfn "$boost/boost" "$work/include/boost"
exe=$work/hostile.exe
rm -f "$exe"
"$cxx" -std=c++17 -O1 -static -Wall -Wextra -Wpedantic -Werror -I "$source" -isystem "$work/include" \
  "$source/tests/mingw/hostile_main.cpp" -o "$exe" || fail "hostile_main.cpp does not build for Windows"
if [[ -z $wine ]]; then
  echo "tavo-skip: built for Windows, but not run: no wine64"
  exit 0
fi
export WINEPREFIX=$work/wineprefix WINEDEBUG=-all

# name | options | exit status as Wine hands it to Linux (the low byte of the Windows code) |
# the test's record in the plain report | its record in the IDE report
cases=(
  "first||0|1 passed, 0 failed|#success first OK"
  "fails||1|failure: fails: TAVO_CHECK_EQUAL(2, 1 + 2): 2 vs 3|#failure fails"
  "throws||1|error: throws: thrown on purpose|#error throws thrown on purpose"
  "crashes||5|error: crashes: crashed: access violation (0xC0000005)|#error crashes crashed: access violation (0xC0000005)"
  "aborts||21|error: aborts: crashed: abort()|#error aborts crashed: abort()"
  "exits||1|error: exits: ended the process (exit)|#error exits ended the process (exit)"
  "hangs|--timeout 2|1|error: hangs: timed out after 2 s|#error hangs timed out after 2 s"
  "dividesByZero||148|crashed: integer division by zero (0xC0000094)|#error dividesByZero crashed: integer division by zero (0xC0000094)"
  "overflowsTheStack||253|crashed: stack overflow (0xC00000FD)|#error overflowsTheStack crashed: stack overflow (0xC00000FD)"
  "executesIllegal||29|crashed: illegal instruction (0xC000001D)|#error executesIllegal crashed: illegal instruction (0xC000001D)"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name options want_status plain_record ide_record <<<"$row"
  rm -f "$work/$name".*
  # shellcheck disable=SC2086 # the options are words
  "$wine" "$exe" --run "$name" $options -r plain -r "ide:$work/$name.ide" -r "junit:$work/$name.xml" \
    >"$work/$name.out" 2>"$work/$name.err"
  status=$?
  tr -d '\r' <"$work/$name.out" >"$work/$name.plain"
  [[ $status == "$want_status" ]] || fail "$name: exit status $status, not $want_status: $(cat "$work/$name.plain")"
  grep -qF -- "$plain_record" "$work/$name.plain" || fail "$name: no '$plain_record' in: $(cat "$work/$name.plain")"
  grep -qF -- "$ide_record" "$work/$name.ide" || fail "$name: no '$ide_record' in the IDE report: $(cat "$work/$name.ide")"
  [[ $(grep -v '^$' "$work/$name.ide" | tail -n 1) == "#ending hostile" ]] || fail "$name: the IDE report has no end"
  [[ $(tail -n 1 "$work/$name.xml") == "</testsuites>" ]] || fail "$name: the JUnit report has no end"
  if [[ -n $xmllint && -f $schema ]]; then
    "$xmllint" --noout --schema "$schema" "$work/$name.xml" 2>"$work/$name.lint" ||
      fail "$name: the JUnit report is not valid: $(cat "$work/$name.lint")"
  fi
done

# The output a failing test wrote, through std::cout, printf and std::cerr, is filed with it.
grep -qF '<system-out>out of fails&#10;printf of fails&#10;</system-out>' "$work/fails.xml" ||
  fail "fails: its output is not in the JUnit report: $(cat "$work/fails.xml")"
grep -qF '<system-err>err of fails&#10;</system-err>' "$work/fails.xml" ||
  fail "fails: its error output is not in the JUnit report"

# The whole program in process: the failing and the throwing test leave the run going, the crash
# ends it there with its record.
"$wine" "$exe" -r plain >"$work/all.out" 2>/dev/null
status=$?
tr -d '\r' <"$work/all.out" >"$work/all.plain"
[[ $status == 5 ]] || fail "the whole run: exit status $status, not 5"
for record in "failure: fails:" "error: throws: thrown on purpose" "error: crashes: crashed: access violation (0xC0000005)"; do
  grep -qF -- "$record" "$work/all.plain" || fail "the whole run: no '$record' in: $(cat "$work/all.plain")"
done
grep -qF "0 passed" "$work/all.plain" && fail "the whole run counted no passing test"
"$wine" "$exe" --list | tr -d '\r' >"$work/list.txt"
[[ $(wc -l <"$work/list.txt") == 19 ]] || fail "--list gives $(wc -l <"$work/list.txt") tests, not 19"
echo "hostile.exe under Wine: every case's record and report end, in process"
