#!/usr/bin/env bash
# check.sh CASE PROGRAM, PROGRAM built from program.cpp, whose first test leaves threads reading
# the worker's command pipe:
#   two_workers: --jobs 2 --timeout 1; the stolen test is a timeout error, reported once, and the
#     run ends with status 1, every other test passed once.
#   one_worker: the same on one worker handed one test at a time (--max-failures).
#   whole_range: one worker handed every test at once reads no command pipe: all pass, status 0,
#     under a timeout shorter than the whole run.
set -u
# shellcheck source=../hostile.sh
source "$(dirname "$0")/../hostile.sh"

# The JUnit report: every test once, STOLEN of them with a timeout error, the rest passed.
report_holds() {
  /usr/bin/python3 - "$1" "$2" <<'PY'
import sys, xml.etree.ElementTree as ET
report, stolen = sys.argv[1], int(sys.argv[2])
names = ["leavesAThiefBehind"] + ["quick%d" % i for i in range(1, 7)]
cases = list(ET.parse(report).getroot().iter("testcase"))
got = sorted(c.get("name") for c in cases)
if got != sorted(names):
    sys.exit("test cases %s, not each of %s once" % (got, names))
timed_out = []
for c in cases:
    bad = [e for e in c if e.tag in ("error", "failure", "skipped")]
    if not bad:
        continue
    message = bad[0].get("message") or ""
    if bad[0].tag != "error" or not message.startswith("timed out after 1 s before it started"):
        sys.exit("%s: %s %r" % (c.get("name"), bad[0].tag, message))
    timed_out.append(c.get("name"))
if len(timed_out) != stolen or "leavesAThiefBehind" in timed_out:
    sys.exit("timed out before they started: %s, not %d of the quick tests" % (timed_out, stolen))
PY
}

run() {
  local status=$1 stolen=$2
  shift 2
  timeout -k 5 30 "$program" "$@" --reporter "junit:$dir/report.xml" >"$dir/out" 2>"$dir/err"
  local got=$?
  [[ $got -ne 124 && $got -ne 137 ]] || fail "$*: the run did not end"
  [[ $got -eq $status ]] || fail "$*: exit status $got, not $status; standard error: $(cat "$dir/err")"
  report_holds "$dir/report.xml" "$stolen" || fail "$*: the JUnit report: $(cat "$dir/report.xml")"
}

case $case in
two_workers) run 1 1 --jobs 2 --timeout 1 ;;
one_worker) run 1 1 --jobs 1 --timeout 1 --max-failures 100 ;;
whole_range) run 0 0 --jobs 1 --timeout 0.2 ;;
*) fail "no such case" ;;
esac
echo "check.sh $case: as it should be"
