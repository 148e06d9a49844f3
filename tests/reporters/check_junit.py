"""Reads an example program's JUnit report back with junitparser and checks counts, names and
messages: check_junit.py REPORT SOURCE"""
import sys

from junitparser import Error, Failure, JUnitXml

report, source = sys.argv[1], sys.argv[2]
xml = JUnitXml.fromfile(report)
suites = list(xml)
problems = []
if len(suites) != 1:
    problems.append(f"{len(suites)} suites")
suite = suites[0]
if (suite.name, suite.tests, suite.failures, suite.errors) != ("Example Suite", 3, 1, 1):
    problems.append(f"suite {suite.name!r}: {suite.tests} tests, {suite.failures} failures, {suite.errors} errors")
cases = list(suite)
names = [case.name for case in cases]
expected = ["sums & <totals> \"quoted\" 'single'", "check # with \\ and \ufffd control", "throws <error>"]
if names != expected:
    problems.append(f"names {names!r}")
outcomes = [[type(r).__name__ for r in case.result] for case in cases]
if outcomes != [[], ["Failure"], ["Error"]]:
    problems.append(f"outcomes {outcomes!r}")
else:
    failure, error = cases[1].result[0], cases[2].result[0]
    check = 'add(1, 1) < 2 && "a & b > \\"c\\"" != nullptr'
    if failure.message != check or not failure.text.startswith(source + ":") or not failure.text.endswith(": " + check):
        problems.append(f"failure {failure.message!r} / {failure.text!r}")
    if error.message != "bell \ufffd in <tag attr='x'> & \"more\"":
        problems.append(f"error {error.message!r}")
for p in problems:
    print("check_junit:", p, file=sys.stderr)
sys.exit(1 if problems else 0)
