#!/usr/bin/env bash
# check.sh CASE PROGRAM, PROGRAM built from program.cpp:
#   notified: tests send SIGUSR1 and SIGUSR2 to the supervisor, which ignores them with one line on
#     standard error; the exit status is the tests', the JUnit report complete, on one worker or two.
#   killed: a test starts a process and kills the supervisor outright; that process ends too.
set -u
# shellcheck source=../hostile.sh
source "$(dirname "$0")/../hostile.sh"

# Well formed, complete, and a test case for each name given, no more.
junit_holds() {
  /usr/bin/python3 - "$@" <<'PY'
import sys, xml.etree.ElementTree as ET
report, names = sys.argv[1], sys.argv[2:]
cases = [c.get("name") for c in ET.parse(report).getroot().iter("testcase")]
if sorted(cases) != sorted(names):
    sys.exit("test cases %s, not %s" % (cases, names))
PY
}

notified() {
  local status=$1 jobs=$2
  shift 2
  local names=("$@") args=()
  for n in "${names[@]}"; do args+=(--run "$n"); done
  "$program" --jobs "$jobs" "${args[@]}" --reporter "junit:$dir/report.xml" >"$dir/out" 2>"$dir/err"
  local got=$?
  [[ $got -eq $status ]] || fail "--jobs $jobs ${names[*]}: exit status $got, not $status; standard error: $(cat "$dir/err")"
  junit_holds "$dir/report.xml" "${names[@]}" || fail "--jobs $jobs: the JUnit report: $(cat "$dir/report.xml")"
  tail -n 1 "$dir/report.xml" | grep -qx '</testsuites>' || fail "--jobs $jobs: the JUnit report is not complete"
  # Both are pending at once as often as not, and which handler runs first is the system's choice.
  [[ $(grep -c 'SIGUSR' "$dir/err") -eq 1 ]] && grep -qx 'tavo: ignored SIGUSR[12] sent to the supervisor' "$dir/err" ||
    fail "--jobs $jobs: standard error, not the one line: $(cat "$dir/err")"
}

# A process is gone once it is no more or a zombie that nobody reaps.
gone() { ! kill -0 "$1" 2>/dev/null || [[ $(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) == Z ]]; }

case $case in
notified)
  notified 0 1 passes notifiesItsParent findsTheDefaultDispositions passesAfterwards
  notified 1 2 passes notifiesItsParent diesOfSIGUSR1 findsTheDefaultDispositions passesAfterwards
  grep -q '<error message="crashed: signal' "$dir/report.xml" || fail "a test that raises SIGUSR1 does not die of it"
  ;;
killed)
  TAVO_GRANDCHILD_FILE=$dir/grandchild "$program" --run passes --run killsTheSupervisor >"$dir/out" 2>"$dir/err"
  status=$?
  [[ $status -eq 137 ]] || fail "the supervisor was not killed: exit status $status; $(cat "$dir/err")"
  [[ -s $dir/grandchild ]] || fail "no process was started"
  pid=$(cat "$dir/grandchild")
  for _ in $(seq 1 50); do
    gone "$pid" && break
    sleep 0.1
  done
  if ! gone "$pid"; then
    kill -9 "$pid"
    fail "the process a test started outlived the supervisor"
  fi
  ;;
*) fail "no such case" ;;
esac
echo "check.sh $case: as it should be"
