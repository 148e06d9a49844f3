#!/usr/bin/env bash
# check.sh CASE PROGRAM, PROGRAM built from program.cpp:
#   once: each fixture's set_up_suite runs once in each process that runs its tests, before the
#     first, and tear_down_suite once after the last; a set-up that throws or fails a check puts
#     each of its tests in error with the cause, unrun; a tear-down's failed check fails the run.
#     On one worker, in process, a worker for each test and two workers.
set -u
# shellcheck source=../hostile.sh
source "$(dirname "$0")/../hostile.sh"

src=$(cd "$(dirname "$0")" && pwd)/program.cpp
errors="
$src:34: error: connects: set_up_suite of no_server failed: threw: no server

$src:35: error: sends: set_up_suite of no_server failed: threw: no server

$src:36: error: starts: set_up_suite of half_ready failed: TAVO_EXPECT_EQUAL(1, 2): 1 vs 2

$src:37: error: stops: set_up_suite of half_ready failed: TAVO_EXPECT_EQUAL(1, 2): 1 vs 2
"

case $case in
once)
  # ARGS : the set-ups of database (one per process that ran its tests) : checks
  for run in ":1:3" "--in-process:1:3" "--isolate:2:4" "--jobs 2:-:-"; do
    args=${run%%:*} rest=${run#*:}
    setups=${rest%%:*} checks=${rest#*:}
    # shellcheck disable=SC2086 # the options are words
    "$program" --reporter plain $args >"$dir/out" 2>"$dir/err"
    got=$?
    [[ $got -eq 1 ]] || fail "$args: exit status $got, not 1; standard error: $(cat "$dir/err")"
    report=$(grep -v '^set up$' "$dir/out")
    n=$(grep -c '^set up$' "$dir/out")
    [[ $report == "$errors"* && $report == *"2 passed, 0 failed, 4 errors, 0 skipped, "*" checks" ]] ||
      fail "$args: the report: $(cat "$dir/out")"
    if [[ $setups != - ]]; then
      [[ $n -eq $setups && $report == *", $checks checks" ]] || fail "$args: $n set-ups, not $setups: $(cat "$dir/out")"
      [[ $(grep -c '^torn down after' "$dir/err") -eq $setups ]] || fail "$args: tear-downs: $(cat "$dir/err")"
    else
      # Two workers: each runs a share; the database is set up in one or both, and torn down as often.
      [[ $n -ge 1 && $(grep -c '^torn down after' "$dir/err") -eq $n ]] || fail "$args: set-ups and tear-downs: $(cat "$dir/out" "$dir/err")"
    fi
    # A process that ran both database tests set up once: its tear-down's check holds. Any other fails it.
    grep -q '^tavo: a check failed outside any test' "$dir/err" || fail "$args: the tear-down's failure is not told: $(cat "$dir/err")"
  done
  ;;
*) fail "no such case" ;;
esac
echo "check.sh $case: as it should be"
