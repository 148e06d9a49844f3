#!/usr/bin/env bash
# check.sh CASE PROGRAM, PROGRAM built from program.cpp, run supervised on a pseudo-terminal that
# is its controlling terminal (python's pty.fork):
#   foreground: the run has the terminal's foreground; the terminal tests pass, the test that
#     stops itself is an error "stopped: SIGSTOP", the run ends with status 1, and the terminal's
#     foreground is the shell's again after it.
#   two_workers: the same with --jobs 2, two terminal tests at once.
#   background: the run is a background job: it takes no terminal; the terminal tests are errors
#     "stopped: SIGTTOU" and the run still ends, with status 1.
#   ctrl_c: Ctrl-C typed while a test runs, with the worker's group in the foreground, interrupts
#     the run: the test's error "interrupted: SIGINT", and the program ends by SIGINT.
set -u
# shellcheck source=../hostile.sh
source "$(dirname "$0")/../hostile.sh"

# Runs the program on a pty, in the session leader's group (the foreground) or a group of its own
# (the background); exits with the program's status, 90 when the terminal's foreground was not
# the session leader's group after it, 124 when the run did not end in time.
on_a_terminal() {
  /usr/bin/python3 - "$@" <<'PY'
import os, pty, select, signal, sys, time
background, ctrl_c, args = sys.argv[1] == "background", sys.argv[1] == "ctrl_c", sys.argv[2:]
pid, master = pty.fork()
if pid == 0:
    child = os.fork()
    if child == 0:
        if background:
            os.setpgid(0, 0)
        os.execv(args[0], args)
    _, status = os.waitpid(child, 0)
    if os.tcgetpgrp(0) != os.getpgrp():
        os._exit(90)
    os._exit(os.waitstatus_to_exitcode(status) & 0xFF)
deadline = time.monotonic() + 30
seen = b""
while time.monotonic() < deadline:
    ready, _, _ = select.select([master], [], [], 0.5)
    if ready:
        try:
            text = os.read(master, 65536)
        except OSError:
            break
        if not text:
            break
        sys.stderr.buffer.write(text)
        seen += text
        if ctrl_c and b"#starting waitsForCtrlC" in seen:
            os.write(master, b"\x03")
            ctrl_c = False
else:
    os.killpg(pid, signal.SIGKILL)
    sys.exit(124)
_, status = os.waitpid(pid, 0)
if sys.argv[1] == "ctrl_c" and time.monotonic() > deadline - 25:
    sys.exit(124) # waitsForCtrlC ran its 10 s out, or another test hung
sys.exit(os.waitstatus_to_exitcode(status) & 0xFF)
PY
}

# The JUnit report: every test once; those named in STOPPED errors "stopped: SIGNAL", the rest passed.
report_holds() {
  /usr/bin/python3 - "$@" <<'PY'
import sys, xml.etree.ElementTree as ET
report, signal, stopped = sys.argv[1], sys.argv[2], sys.argv[3].split(",")
names = ["setsTheModesAgain", "readsRawInput", "stopsItself", "afterward1", "afterward2", "setsTheModesLast"]
cases = list(ET.parse(report).getroot().iter("testcase"))
got = sorted(c.get("name") for c in cases)
if got != sorted(names):
    sys.exit("test cases %s, not each of %s once" % (got, names))
for c in cases:
    bad = [e for e in c if e.tag in ("error", "failure", "skipped")]
    name = c.get("name")
    want = "stopped: SIGSTOP" if name == "stopsItself" else "stopped: " + signal if name in stopped else None
    message = (bad[0].tag, (bad[0].get("message") or "")) if bad else None
    if want is None and message is not None:
        sys.exit("%s: %s %r, not passed" % (name, message[0], message[1]))
    if want is not None and (message is None or message[0] != "error" or not message[1].startswith(want)):
        sys.exit("%s: %r, not the error %r" % (name, message, want))
PY
}

run() {
  local where=$1 signal=$2 stopped=$3
  shift 3
  on_a_terminal "$where" "$program" "$@" --reporter "junit:$dir/report.xml" 2>"$dir/out"
  local got=$?
  [[ $got -ne 124 ]] || fail "$*: the run did not end; it wrote: $(cat "$dir/out")"
  [[ $got -ne 90 ]] || fail "$*: the terminal's foreground was not given back"
  [[ $got -eq 1 ]] || fail "$*: exit status $got, not 1; it wrote: $(cat "$dir/out")"
  report_holds "$dir/report.xml" "$signal" "$stopped" || fail "$*: the JUnit report: $(cat "$dir/report.xml")"
}

case $case in
foreground) run foreground - - --filter -waitsForCtrlC ;;
two_workers) run foreground - - --jobs 2 --filter -waitsForCtrlC ;;
background) run background SIGTTOU setsTheModesAgain,readsRawInput,setsTheModesLast --filter -waitsForCtrlC ;;
ctrl_c)
  # The IDE's protocol, named: on a terminal the default report is plain, which tells no start.
  on_a_terminal ctrl_c "$program" --reporter ide --filter waitsForCtrlC 2>"$dir/out"
  got=$?
  [[ $got -ne 124 ]] || fail "the run was not interrupted; it wrote: $(cat "$dir/out")"
  # The shell's status for an end by SIGINT, as the session leader passes it on.
  [[ $got -eq $((256 - 2)) ]] || fail "exit status $got, not an end by SIGINT; it wrote: $(cat "$dir/out")"
  grep -q "waitsForCtrlC.*interrupted: SIGINT" "$dir/out" || fail "no interrupted record: $(cat "$dir/out")"
  ;;
*) fail "no such case" ;;
esac
echo "check.sh $case: as it should be"
