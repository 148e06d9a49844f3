"""Reads back the JUnit report of a run that a test ended, with junitparser:
check_junit_ended.py REPORT ENDER. The run was passes, chatty, ENDER, hangs: the first two ran,
ENDER is the error that ended the run, hangs never ran; chatty's output is filed with it. With
ENDER "none" the run was passes and chatty alone, on standard output beside what chatty wrote; with
"hangs" the run timed out in it. With ENDER "supervised" the run was passes, chatty, segfaults, exits,
hangs in workers: every test has its record, the three that misbehaved as errors."""
import sys

from junitparser import JUnitXml

report, ender = sys.argv[1], sys.argv[2]
if ender == "none":
    expected = (2, 0, 0, 0), ["passes", "chatty"], [[], []]
elif ender == "supervised":
    expected = (5, 0, 3, 0), ["passes", "chatty", "segfaults", "exits", "hangs"], [[], [], ["Error"], ["Error"], ["Error"]]
elif ender == "hangs":  # the last test, ended by the timeout: nothing left to skip
    expected = (3, 0, 1, 0), ["passes", "chatty", "hangs"], [[], [], ["Error"]]
else:
    expected = (4, 0, 1, 1), ["passes", "chatty", ender, "hangs"], [[], [], ["Error"], ["Skipped"]]
reason = {"none": None, "supervised": "crashed: SIGSEGV", "hangs": "timed out after 0.5 s", "segfaults": "crashed: SIGSEGV", "exits": "ended the process (exit)",
          "quickExits": "ended the process (quick_exit)"}[ender]
suites = list(JUnitXml.fromfile(report))
problems = []
if len(suites) != 1:
    sys.exit(f"check_junit_ended: {len(suites)} suites")
suite = suites[0]
if (suite.name, (suite.tests, suite.failures, suite.errors, suite.skipped)) != ("Misbehaving", expected[0]):
    problems.append(f"suite {suite.name!r}: {suite.tests} tests, {suite.failures} failures, {suite.errors} errors, "
                    f"{suite.skipped} skipped")
cases = list(suite)
if [c.name for c in cases] != expected[1]:
    problems.append(f"names {[c.name for c in cases]!r}")
# An error's text starts at its test's site, misbehaving.cpp:LINE: , as a failure's at its check.
def at_site(text, why):
    head, _, rest = (text or "").partition(".cpp:")
    line, _, told = rest.partition(": ")
    return head.endswith("misbehaving") and line.isdigit() and told == why


outcomes = [[type(r).__name__ for r in c.result] for c in cases]
if outcomes != expected[2]:
    problems.append(f"outcomes {outcomes!r}")
elif reason is not None and (cases[2].result[0].message != reason or not at_site(cases[2].result[0].text, reason)):
    problems.append(f"error {cases[2].result[0].message!r} / {cases[2].result[0].text!r}")
if ender == "supervised" and outcomes == expected[2]:
    told = [(c.result[0].message, c.result[0].text) for c in cases[3:]]
    if [m for m, _ in told] != ["exited with status 0", "timed out after 0.5 s"] or not all(at_site(t, m) for m, t in told):
        problems.append(f"errors {told!r}")
if len(cases) > 1 and (cases[1].system_out, cases[1].system_err) != ("working...still working...", "a warning"):
    problems.append(f"chatty's output {cases[1].system_out!r} / {cases[1].system_err!r}")
for p in problems:
    print("check_junit_ended:", p, file=sys.stderr)
sys.exit(1 if problems else 0)
