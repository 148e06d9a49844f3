#!/usr/bin/env bash
# hostile_main.cpp built for Windows with MinGW-w64 and run under Wine. Supervised, as it runs by
# default: each misbehaving test's record says why in the system's words, every following test
# runs and passes, --jobs 3 gives the same TAP as one worker, --isolate the same plain report, the
# JUnit file is valid, nothing a test started outlives the run, and Ctrl-C ends it as interrupted.
# In process, each misbehaving test run alone leaves its record and every report's end, and the
# program ends with the crash's code.
#   check_hostile.sh CXX WINE SOURCE_DIR BOOST_INCLUDE WORK_DIR SCHEMA [XMLLINT]
# A missing tool prints "tavo-skip:" with the reason, which CTest counts as skipped.
set -uo pipefail
cxx=$1 wine=$2 source=$3 boost=$4 work=$5 schema=$6 xmllint=${7:-}
who=check_hostile
source "$(dirname "$0")/windows_build.sh"

exe=$work/hostile.exe
build_for_windows "$exe" hostile_main.cpp "$source/tests/mingw/hostile_main.cpp"
wine_or_skip

# Runs the program under Wine with the given options: its standard output without the console's
# carriage returns in $work/$1.out, its exit status in `status`. leavesAChild starts a process of
# its own, which Wine may fail to start as it may fail the supervisor's.
start_failure+='|TAVO_CHECK\(_spawnl\('
run() {
  local name=$1
  shift
  under_wine "$work/$name.out" "$exe" "$@"
}
valid_junit() {
  [[ $(tail -n 1 "$1") == "</testsuites>" ]] || fail "$1: the JUnit report has no end"
  if [[ -n $xmllint && -f $schema ]]; then
    "$xmllint" --noout --schema "$schema" "$1" 2>"$1.lint" || fail "$1: the JUnit report is not valid: $(cat "$1.lint")"
  fi
}

# name | the test's record in the plain report | its record in the IDE report | the exit status
# in process as Wine hands it to Linux (the low byte of the Windows code)
cases=(
  "fails|failure: fails: TAVO_CHECK_EQUAL(2, 1 + 2): 2 vs 3|#failure fails /|1"
  "throws|error: throws: thrown on purpose|#error throws thrown on purpose|1"
  "crashes|error: crashes: crashed: access violation (0xC0000005)|#error crashes crashed: access violation (0xC0000005)|5"
  "aborts|error: aborts: crashed: abort()|#error aborts crashed: abort()|21"
  "exits|error: exits: exited with status 3|#error exits ended the process (exit)|1"
  "hangs|error: hangs: timed out after 2 s|#error hangs timed out after 2 s|1"
  "dividesByZero|error: dividesByZero: crashed: integer division by zero (0xC0000094)|#error dividesByZero crashed: integer division by zero (0xC0000094)|148"
  "overflowsTheStack|error: overflowsTheStack: crashed: stack overflow (0xC00000FD)|#error overflowsTheStack crashed: stack overflow (0xC00000FD)|253"
  "executesIllegal|error: executesIllegal: crashed: illegal instruction (0xC000001D)|#error executesIllegal crashed: illegal instruction (0xC000001D)|29"
)

# Supervised: the whole program, each cause told and each following test passing.
run all --timeout 2 -r plain -r tap:"$work/all.tap" -r junit:"$work/all.xml"
[[ $status == 1 ]] || fail "supervised: exit status $status, not 1: $(cat "$work/all.out")"
for row in "${cases[@]}"; do
  IFS='|' read -r name plain_record _ _ <<<"$row"
  grep -qF -- "$plain_record" "$work/all.out" || fail "supervised: no '$plain_record' in: $(cat "$work/all.out")"
done
tr -d '\r' <"$work/all.tap" >"$work/all.tap.out"
for after in first afterFails afterThrows afterCrashes afterAborts afterExits afterHangs afterDivides afterOverflow \
  afterIllegal leavesAChild; do
  grep -qE "^ok [0-9]+ - $after\$" "$work/all.tap.out" || fail "supervised: $after did not pass: $(cat "$work/all.tap.out")"
done
grep -qF '11 passed, 1 failed, 8 errors' "$work/all.out" || fail "supervised: the counts are wrong: $(cat "$work/all.out")"
valid_junit "$work/all.xml"
[[ $(grep -c '<testcase ' "$work/all.xml") == 20 ]] || fail "supervised: the JUnit report has not 20 tests"
grep -qF '<system-out>out of fails&#10;printf of fails&#10;</system-out>' "$work/all.xml" ||
  fail "supervised: the failing test's output is not in the JUnit report: $(cat "$work/all.xml")"
grep -qF '<system-err>err of fails&#10;</system-err>' "$work/all.xml" ||
  fail "supervised: the failing test's error output is not in the JUnit report"
# The copy that leavesAChild started ran in its worker's job, which ended with the run.
# Wine may take a moment to take the killed process's Linux side away.
left=$(basename "$work").hostile\.exe' --run hangs --in-process'
for _ in $(seq 100); do
  pgrep -f -- "$left" >/dev/null || break
  sleep 0.1
done
pgrep -f -- "$left" >/dev/null && fail "a process a test started outlived the run"

# The same reports by several workers, and by a worker for each test.
run jobs1 --timeout 2 -r tap
run jobs3 --timeout 2 -r tap --jobs 3
[[ $status == 1 ]] || fail "--jobs 3: exit status $status, not 1"
cmp -s "$work/jobs1.out" "$work/jobs3.out" || fail "--jobs 3 reports otherwise: $(diff "$work/jobs1.out" "$work/jobs3.out")"
run isolated --timeout 2 -r plain --isolate
[[ $status == 1 ]] || fail "--isolate: exit status $status, not 1"
cmp -s "$work/all.out" "$work/isolated.out" || fail "--isolate reports otherwise: $(diff "$work/all.out" "$work/isolated.out")"
grep -q -- --tavo-worker "$work/all.out.err" && fail "the worker's argument shows on standard error"
run help --help
grep -q -- --tavo-worker "$work/help.out" && fail "--help shows the worker's argument"

# Ctrl-C (SIGINT, which Wine gives the console program as Ctrl-C) while a test runs: that test is
# interrupted, no other starts, every report ends, and the program ends as Ctrl-C ends one.
rm -f "$work/interrupted.ide"
"$wine" "$exe" --filter first --filter hangs --filter afterHangs -r plain -r junit:"$work/interrupted.xml" \
  -r ide:"$work/interrupted.ide" >"$work/interrupted.raw" 2>/dev/null &
supervisor=$!
for _ in $(seq 300); do
  grep -qF "#starting hangs" "$work/interrupted.ide" 2>/dev/null && break
  sleep 0.1
done
grep -qF "#starting hangs" "$work/interrupted.ide" || fail "Ctrl-C: the hanging test did not start"
sleep 0.5
kill -INT "$supervisor"
wait "$supervisor"
status=$?
tr -d '\r' <"$work/interrupted.raw" >"$work/interrupted.out"
grep -qF "error: hangs: interrupted: SIGINT" "$work/interrupted.out" ||
  fail "Ctrl-C: no interrupted record in: $(cat "$work/interrupted.out")"
grep -qF afterHangs "$work/interrupted.out" "$work/interrupted.xml" && fail "Ctrl-C: a test ran after it"
[[ $status == 58 ]] || fail "Ctrl-C: exit status $status, not 58 (0xC000013A, the code of a program ended by Ctrl-C)"
valid_junit "$work/interrupted.xml"

# In process: each misbehaving test alone, its record in every report and every report's end.
for row in "${cases[@]}"; do
  IFS='|' read -r name plain_record ide_record want_status <<<"$row"
  [[ $name == exits ]] && plain_record="error: exits: ended the process (exit)"
  rm -f "$work/$name".*
  run "$name" --in-process --run "$name" --timeout 2 -r plain -r "ide:$work/$name.ide" -r "junit:$work/$name.xml"
  [[ $status == "$want_status" ]] || fail "in process, $name: exit status $status, not $want_status: $(cat "$work/$name.out")"
  grep -qF -- "$plain_record" "$work/$name.out" || fail "in process, $name: no '$plain_record' in: $(cat "$work/$name.out")"
  grep -qF -- "$ide_record" "$work/$name.ide" ||
    fail "in process, $name: no '$ide_record' in the IDE report: $(cat "$work/$name.ide")"
  [[ $(grep -v '^$' "$work/$name.ide" | tail -n 1) == "#ending hostile" ]] || fail "in process, $name: the IDE report has no end"
  valid_junit "$work/$name.xml"
done
# In process, a failing and a throwing test leave the run going; the crash ends it there.
run whole --in-process -r plain
[[ $status == 5 ]] || fail "in process, the whole run: exit status $status, not 5"
for record in "failure: fails:" "error: throws: thrown on purpose" "error: crashes: crashed: access violation (0xC0000005)" \
  "3 passed, 1 failed, 2 errors"; do
  grep -qF -- "$record" "$work/whole.out" || fail "in process, the whole run: no '$record' in: $(cat "$work/whole.out")"
done
echo "hostile.exe under Wine: every cause told, supervised and in process, and every report complete"
