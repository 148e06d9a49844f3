"""Reads back the JUnit reports of a sharded Bazel run and checks that together they ran each
expected test once, in the shard tavo assigns it (test k of the selection in shard k % N, in any
order, as --shuffle may run them), and that every test passed: check_shards.py SUITE EXPECTED SHARD_XML...
EXPECTED holds test names as `--list` writes them, one a line."""
import re
import sys

from junitparser import JUnitXml, TestSuite

suite_name, expected_file, reports = sys.argv[1], sys.argv[2], sys.argv[3:]
ESCAPES = {b"\\": b"\\", b"n": b"\n", b"r": b"\r", b"t": b"\t"}


def unescape(line):
    return re.sub(rb"\\(x[0-9a-f]{2}|.)",
                  lambda m: bytes([int(m[1][1:], 16)]) if len(m[1]) == 3 else ESCAPES[m[1]], line).decode()


with open(expected_file, "rb") as f:
    expected = [unescape(line) for line in f.read().split(b"\n") if line]
problems = []
seen = []
for index, report in enumerate(reports):
    xml = JUnitXml.fromfile(report)
    suites = [xml] if isinstance(xml, TestSuite) else list(xml)
    if [s.name for s in suites] != [suite_name]:
        problems.append(f"{report}: suites {[s.name for s in suites]!r}, not [{suite_name!r}]")
        continue
    names = [case.name for case in suites[0]]
    mine = [name for k, name in enumerate(expected) if k % len(reports) == index]
    if sorted(names) != sorted(mine):
        problems.append(f"shard {index + 1}: ran {names!r}, should run {mine!r}")
    for case in suites[0]:
        if case.result:
            problems.append(f"shard {index + 1}: {case.name!r}: {[type(r).__name__ for r in case.result]}")
    print(f"shard {index + 1} of {len(reports)}: {len(names)} tests")
    seen += names
if sorted(seen) != sorted(expected):
    problems.append(f"ran {sorted(seen)!r}, expected each of {sorted(expected)!r} once")
for p in problems:
    print("check_shards:", p, file=sys.stderr)
print(f"{len(seen)} tests over {len(reports)} shards, {len(expected)} expected: {'FAILED' if problems else 'ok'}")
sys.exit(1 if problems else 0)
