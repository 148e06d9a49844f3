#!/usr/bin/env bash
# check.sh CASE PROGRAM, PROGRAM built from program.cpp, whose static destructors act after the
# last test as TAVO_LATE says:
#   checks: a soft check fails there (on the destructor's thread, on one it starts, on one a test
#     started): the run fails, exit status 1, with the check named on standard error, on one worker,
#     on two, and a worker for each test.
#   words: words written to standard output and error reach standard error, after a line naming
#     the worker's tests; the reports and the exit status are as without them.
#   leaks: in a build with LeakSanitizer, a test's leak is told on standard error the same way.
set -u
# shellcheck source=../hostile.sh
source "$(dirname "$0")/../hostile.sh"

# run STATUS ARGS...: the program with ARGS, standard output in $dir/out and error in $dir/err.
run() {
  local status=$1
  shift
  "$program" "$@" >"$dir/out" 2>"$dir/err"
  local got=$?
  [[ $got -eq $status ]] || fail "TAVO_LATE=${TAVO_LATE:-} $*: exit status $got, not $status; standard error: $(cat "$dir/err")"
}

case $case in
checks)
  for late in check:'TAVO_EXPECT(false): false' thread:'TAVO_EXPECT(1 + 1 == 3): 2 == 3' \
    joined:'TAVO_EXPECT(2 * 2 == 5): 4 == 5'; do
    export TAVO_LATE=${late%%:*}
    check=${late#*:}
    for args in "" "--jobs 2" "--isolate"; do
      # shellcheck disable=SC2086 # the options are words
      run 1 $args
      [[ $(grep -c "^#success" "$dir/out") -eq 3 ]] || fail "$TAVO_LATE $args: the report: $(cat "$dir/out")"
      line=$(grep '^tavo: a check failed outside any test: ' "$dir/err")
      [[ $line == *"program.cpp:"*": $check" ]] ||
        fail "$TAVO_LATE $args: standard error does not name $check: $(cat "$dir/err")"
    done
  done
  ;;
words)
  unset TAVO_LATE
  run 0
  [[ ! -s $dir/err ]] || fail "nothing written late, yet standard error: $(cat "$dir/err")"
  export TAVO_LATE=words
  run 0
  cp "$dir/out" "$dir/report"
  printf '%s\n' "tavo: a worker wrote this after its last test (it ran 3 tests, 'passes' first and 'passesLast' last):" \
    'late words' 'late words' >"$dir/want"
  diff "$dir/want" "$dir/err" >/dev/null || fail "standard error: $(cat "$dir/err")"
  grep -q 'late' "$dir/out" && fail "late words in the report: $(cat "$dir/out")"
  unset TAVO_LATE
  run 0
  cmp -s "$dir/out" "$dir/report" || fail "the report changed with the late words: $(cat "$dir/report")"
  export TAVO_LATE=words
  run 0 --run passes --run passesLast --jobs 2
  [[ $(grep -c '^tavo: a worker wrote this after its last test (it ran 1 test, .passes\(Last\)\?.):$' "$dir/err") -eq 2 &&
    $(grep -cx 'late words' "$dir/err") -eq 4 ]] || fail "--jobs 2, standard error: $(cat "$dir/err")"
  run 0 --in-process
  grep -qx 'late words' "$dir/out" && grep -qx 'late words' "$dir/err" && ! grep -q 'worker' "$dir/err" ||
    fail "--in-process: standard output $(cat "$dir/out"), standard error $(cat "$dir/err")"
  ;;
leaks)
  # A sanitizer build's: the leak a test left is reported at the worker's exit, which aborts.
  export TAVO_LATE=leak
  "$program" >"$dir/out" 2>"$dir/err" && fail "a leak, yet exit status 0"
  grep -qx "tavo: a worker wrote this after its last test (it ran 3 tests, 'passes' first and 'passesLast' last):" \
    "$dir/err" && grep -q 'ERROR: LeakSanitizer: detected memory leaks' "$dir/err" ||
    fail "the leak is not on standard error: $(cat "$dir/err")"
  ;;
*) fail "no such case" ;;
esac
echo "check.sh $case: as it should be"
