#!/usr/bin/env bash
# check.sh CASE PROGRAM, PROGRAM built from program.cpp, whose tests fail soft checks and then
# crash, exit, hang or abort:
#   supervised: each error record names the checks that failed before the test's process ended,
#     with their values, sections and lines, a check failed on the test's own thread included, and
#     the checks are counted; the same on one worker, on three and a worker for each test.
set -u
# shellcheck source=../hostile.sh
source "$(dirname "$0")/../hostile.sh"

src=$(cd "$(dirname "$0")" && pwd)/program.cpp
expected="
$src:13: error: failsThenCrashes: crashed: SIGSEGV | after failed checks: $src:16: TAVO_EXPECT_EQUAL(2 * 2, 5): 4 vs 5 | line 17: TAVO_EXPECT(false): false

$src:21: error: failsThenExits: exited with status 3 (in section 'one step' at $src:23) | after failed checks: $src:25: one step: TAVO_EXPECT_EQUAL(1, 2): 1 vs 2

$src:30: error: failsThenHangs: timed out after 1 s | after failed checks: $src:32: TAVO_EXPECT(0 > 1): 0 > 1

$src:36: error: failsOnAThreadThenAborts: crashed: SIGABRT | after failed checks: $src:38: TAVO_EXPECT(2 < 1): 2 < 1

1 passed, 0 failed, 4 errors, 0 skipped, 6 checks"

case $case in
supervised)
  for args in "" "--jobs 3" "--isolate"; do
    # shellcheck disable=SC2086 # the options are words
    "$program" --timeout 1 --reporter plain $args >"$dir/out" 2>"$dir/err"
    got=$?
    [[ $got -eq 1 ]] || fail "$args: exit status $got, not 1; standard error: $(cat "$dir/err")"
    [[ $(cat "$dir/out") == "$expected" ]] || fail "$args: the report: $(diff <(echo "$expected") "$dir/out")"
  done
  ;;
in_process)
  # The crash guard's last words: bytes some report would escape show as '?'; the checks are
  # not counted. A test that calls _Exit leaves no words in process at all, so it is not here.
  for t in "failsThenCrashes:139:13:crashed: SIGSEGV | after failed checks: $src:16: TAVO_EXPECT_EQUAL(2 * 2, 5): 4 vs 5 | line 17: TAVO_EXPECT(false): false" \
    "failsThenHangs:1:30:timed out after 1 s | after failed checks: $src:32: TAVO_EXPECT(0 ? 1): 0 ? 1" \
    "failsOnAThreadThenAborts:134:36:crashed: SIGABRT | after failed checks: $src:38: TAVO_EXPECT(2 ? 1): 2 ? 1"; do
    name=${t%%:*} rest=${t#*:}
    status=${rest%%:*} rest=${rest#*:}
    line=${rest%%:*} record=${rest#*:}
    for reporter in plain ide junit; do
      "$program" --in-process --timeout 1 --run "$name" --reporter $reporter >"$dir/out" 2>"$dir/err"
      got=$?
      [[ $got -eq $status ]] || fail "$name $reporter: exit status $got, not $status; standard error: $(cat "$dir/err")"
      case $reporter in
      plain) want="$src:$line: error: $name: $record" ;;
      ide) want="#error $name $record" ;;
      junit) want="<error message=\"$record\" type=\"error\">$src:$line: $record</error>" ;;
      esac
      grep -qxF -- "$want" <(sed 's/^ *//' "$dir/out") || fail "$name $reporter: no line '$want' in: $(cat "$dir/out")"
    done
  done
  ;;
*) fail "no such case" ;;
esac
echo "check.sh $case: as it should be"
