#!/usr/bin/env bash
# check.sh CASE PROGRAM, PROGRAM built from program.cpp:
#   limit: the capture files cannot grow past a file-size limit (SIGXFSZ ignored, so writes fail
#     with EFBIG): the run fails, standard error says once that output was lost and why, the
#     test's system-out in the JUnit report ends with the same note, and the next test's output is
#     whole again; supervised, on two workers and in process. Without the limit the same run
#     passes with no note. The capture files are made in TMPDIR.
#   full: the same with a full file system (a small tmpfs as TMPDIR; skipped where it cannot be
#     mounted); on two workers the test beside the big one may lose its output too.
#   late: a test leaves a process behind that writes after the test has ended (a child, a
#     daemon's grandchild); the next test's system-out holds its own output and not the late
#     words, on one worker, on two and under --isolate.
set -u
# shellcheck source=../hostile.sh
source "$(dirname "$0")/../hostile.sh"

# The JUnit element of one test, its lines from <testcase ... name="NAME" to </testcase>.
testcase() { sed -n "/<testcase .*name=\"$1\"/,/<\/testcase>/p" "$dir/out"; }

# lost LIMIT WHY ARGS...: a run with the capture files in $TMPDIR, the file-size limit LIMIT
# ("none" for none); output is lost for WHY, or for nothing when WHY is empty.
lost() {
  local limit=$1 why=$2
  shift 2
  # Only the program is limited: the report reaches its file through a pipe.
  (
    [[ $limit == none ]] || ulimit -f "$limit"
    trap '' XFSZ
    exec "$program" --reporter junit --run namesItsOutput --run writesAMegabyte --run writesALine "$@" 2>"$dir/err"
  ) | cat >"$dir/out"
  local got=${PIPESTATUS[0]} what="$limit $why $*"
  if [[ -z $why ]]; then
    [[ $got -eq 0 ]] || fail "$what: exit status $got; standard error: $(cat "$dir/err")"
    grep -q 'output lost' "$dir/out" "$dir/err" && fail "$what: output lost: $(cat "$dir/err")"
    [[ $(testcase writesAMegabyte | grep -o 'x\{1023\}&#10;' | wc -l) -eq 1024 ]] || fail "$what: the megabyte is not in the report"
  else
    [[ $got -eq 1 ]] || fail "$what: exit status $got, not 1; standard error: $(cat "$dir/err")"
    [[ $(cat "$dir/err") == "tavo: output lost: $why" ]] || fail "$what: standard error: $(cat "$dir/err")"
    testcase writesAMegabyte | grep -q "tavo: output lost: $why&#10;</system-out>" ||
      fail "$what: no note at the end of the test's system-out: $(testcase writesAMegabyte | tail -c 300)"
  fi
  # On a full file system two workers share the lack of room: the tests beside the big one may
  # lose their own output too.
  [[ $why == "no space"* && $* == *--jobs* ]] && return
  testcase writesALine | grep -q "<system-out>a line of its own&#10;</system-out>" ||
    fail "$what: the next test's output: $(testcase writesALine)"
  testcase namesItsOutput | grep -q "output at $TMPDIR/tavo-" ||
    fail "$what: the capture file is not in TMPDIR: $(testcase namesItsOutput)"
}

case $case in
limit)
  mkdir "$dir/tmp"
  export TMPDIR=$dir/tmp
  for args in "" "--jobs 2" "--in-process"; do
    # shellcheck disable=SC2086 # the options are words
    lost none "" $args
    # shellcheck disable=SC2086
    lost 256 "file too large" $args
  done
  [[ -z $(ls -A "$dir/tmp") ]] || fail "capture files left in TMPDIR: $(ls -A "$dir/tmp")"
  ;;
full)
  mkdir "$dir/tmp"
  if ! mount -t tmpfs -o size=256k tmpfs "$dir/tmp" 2>/dev/null; then
    echo "check.sh full: skipped, no tmpfs can be mounted here"
    exit 77
  fi
  trap 'umount "$dir/tmp"; rm -rf "$dir"' EXIT
  export TMPDIR=$dir/tmp
  for args in "" "--jobs 2" "--in-process"; do
    # shellcheck disable=SC2086 # the options are words
    lost none "no space left on device" $args
  done
  [[ -z $(ls -A "$dir/tmp") ]] || fail "capture files left in TMPDIR: $(ls -A "$dir/tmp")"
  ;;
late)
  for leaves in leavesAWriter leavesADaemon; do
    for args in "" "--jobs 2" "--isolate"; do
      # shellcheck disable=SC2086 # the options are words
      "$program" --reporter junit --run $leaves --run writesItsOwn --run writesALine $args >"$dir/out" 2>"$dir/err"
      got=$?
      [[ $got -eq 0 ]] || fail "$leaves $args: exit status $got; standard error: $(cat "$dir/err")"
      [[ $(grep -c '<testcase ' "$dir/out") -eq 3 && $(grep -c '<failure\|<error' "$dir/out") -eq 0 ]] ||
        fail "$leaves $args: the report: $(cat "$dir/out")"
      testcase writesItsOwn | grep -q "<system-out>mine&#10;</system-out>" ||
        fail "$leaves $args: writesItsOwn's record: $(testcase writesItsOwn)"
      grep -q late "$dir/out" && fail "$leaves $args: late words in the report: $(cat "$dir/out")"
      [[ -z $(cat "$dir/err") ]] || fail "$leaves $args: standard error: $(cat "$dir/err")"
    done
  done
  ;;
*) fail "no such case" ;;
esac
echo "check.sh $case: as it should be"
