#!/usr/bin/env bash
# prove, the TAP harness, on an example program:
#   check_prove.sh pass PROGRAM             every test passes: prove says PASS
#   check_prove.sh fail PROGRAM TESTS FAILED  prove fails the run with these counts, cleanly parsed
#   check_prove.sh ended PROGRAM TESTS FAILED PLANNED  the run ended early: these counts, and the
#                                                       plan of PLANNED tests not met
set -u
mode=$1 program=$2
out=$(prove --exec '' "$program" 2>&1)
status=$?
echo "$out"
fail() { echo "check_prove: $*" >&2; exit 1; }
if [[ $mode == ended ]]; then
  grep -q "Bad plan.  You planned $5 tests but ran $3." <<<"$out" || fail "no unmet plan of $5 tests"
  out=$(grep -v 'Bad plan' <<<"$out")
  mode=fail
fi
if grep -qE 'Parse errors: [^B]|Bad plan|No plan found' <<<"$out"; then
  fail "prove could not read the stream"
fi
case $mode in
  pass)
    [[ $status -eq 0 ]] || fail "prove exited $status"
    grep -qx 'Result: PASS' <<<"$out" || fail "no PASS verdict"
    ;;
  fail)
    [[ $status -ne 0 ]] || fail "prove passed a failing suite"
    grep -qx 'Result: FAIL' <<<"$out" || fail "no FAIL verdict"
    grep -q "Tests: $3 Failed: $4)" <<<"$out" || fail "counts are not $3 tests, $4 failed"
    ;;
  *) fail "unknown mode $mode" ;;
esac
