#!/usr/bin/env bash
# check.sh CASE PROGRAM, PROGRAM built from program.cpp, whose test logsIntoEveryPipe writes a log
# line into every pipe it did not open, the worker's event pipe among them:
#   one_worker: the default supervisor, one worker for the whole run.
#   two_workers: --jobs 2.
# Either way that test is an error saying the worker's messages were corrupted, every other test
# is reported once and passes, and the run ends with status 1.
set -u
# shellcheck source=../hostile.sh
source "$(dirname "$0")/../hostile.sh"

# The JUnit report: every test once, logsIntoEveryPipe an error with the corruption text, the rest
# passed.
report_holds() {
  /usr/bin/python3 - "$1" <<'PY'
import sys, xml.etree.ElementTree as ET
names = ["logsIntoEveryPipe"] + ["quick%d" % i for i in range(1, 7)]
cases = list(ET.parse(sys.argv[1]).getroot().iter("testcase"))
got = sorted(c.get("name") for c in cases)
if got != sorted(names):
    sys.exit("test cases %s, not each of %s once" % (got, names))
for c in cases:
    bad = [e for e in c if e.tag in ("error", "failure", "skipped")]
    if c.get("name") != "logsIntoEveryPipe":
        if bad:
            sys.exit("%s: %s %r" % (c.get("name"), bad[0].tag, bad[0].get("message")))
        continue
    message = (bad[0].get("message") or "") if bad else ""
    if not bad or bad[0].tag != "error" or "the worker's messages were corrupted while this test ran" not in message:
        sys.exit("logsIntoEveryPipe: %r" % ([(e.tag, e.get("message")) for e in bad],))
PY
}

run() {
  timeout -k 5 30 "$program" "$@" --reporter "junit:$dir/report.xml" --reporter plain >"$dir/out" 2>"$dir/err"
  local got=$?
  [[ $got -ne 124 && $got -ne 137 ]] || fail "$*: the run did not end"
  [[ $got -eq 1 ]] || fail "$*: exit status $got, not 1; standard error: $(cat "$dir/err")"
  report_holds "$dir/report.xml" || fail "$*: the JUnit report: $(cat "$dir/report.xml")"
  # Each test's record once on the console too: a test run twice would show twice.
  local records
  records=$(grep -c '^[^ ]*: error: logsIntoEveryPipe: ' "$dir/out")
  [[ $records -eq 1 ]] || fail "$*: $records error records for logsIntoEveryPipe: $(cat "$dir/out")"
  grep -q '^6 passed, 0 failed, 1 errors' "$dir/out" || fail "$*: the closing count: $(cat "$dir/out")"
}

case $case in
one_worker) run ;;
two_workers) run --jobs 2 ;;
*) fail "no such case" ;;
esac
echo "check.sh $case: as it should be"
