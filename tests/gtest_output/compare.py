"""GoogleTest's documents of one suite, as Debian's GoogleTest writes them and as tavo does,
compared element by element: the same elements and keys in the same order and nesting, the same
names, statuses, results and counts; times, timestamps, files and lines may differ, and a
failure's message is its site and its text in both. Then a JUnit reader (junitparser) reads
both XML documents and must find the same suites, tests and outcomes; and the console reports
must have the same bracketed lines and closing counts.

    compare.py GOOGLETEST_PROGRAM TAVO_PROGRAM WORK_DIR
"""
import json
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

import junitparser

COMPARED = {"name", "classname", "status", "result", "tests", "failures", "disabled", "skipped", "errors"}
SITE = re.compile(r"^(.+:\d+|unknown file)$")
problems = []


def message_kind(text):
    first = text.split("\n", 1)[0]
    return "unknown" if first == "unknown file" else "site" if SITE.match(first) else "text"


def compare_xml(a, b, where):
    if a.tag != b.tag:
        problems.append(f"{where}: <{a.tag}> against <{b.tag}>")
        return
    where = f"{where}/{a.tag}[{a.get('name', '')}]"
    if list(a.attrib) != list(b.attrib):
        problems.append(f"{where}: attributes {list(a.attrib)} against {list(b.attrib)}")
    for key in COMPARED & set(a.attrib):
        if a.get(key) != b.get(key):
            problems.append(f"{where}: {key}={a.get(key)!r} against {b.get(key)!r}")
    if a.tag == "failure" and message_kind(a.get("message", "")) != message_kind(b.get("message", "")):
        problems.append(f"{where}: message {a.get('message')!r} against {b.get('message')!r}")
    if a.tag in ("failure", "skipped") and not (b.text or "").strip():
        problems.append(f"{where}: no text")
    if a.tag == "skipped" and "why not" not in b.get("message", ""):
        problems.append(f"{where}: the skip's message {b.get('message')!r}")
    if len(a) != len(b):
        problems.append(f"{where}: {len(a)} children against {len(b)}")
    for x, y in zip(a, b):
        compare_xml(x, y, where)


def compare_json(a, b, where):
    if type(a) is not type(b):
        problems.append(f"{where}: {a!r} against {b!r}")
    elif isinstance(a, dict):
        if list(a) != list(b):
            problems.append(f"{where}: keys {list(a)} against {list(b)}")
        for key in a:
            if key not in b:
                continue
            if isinstance(a[key], (dict, list)):
                compare_json(a[key], b[key], f"{where}.{key}")
            elif key in COMPARED and a[key] != b[key]:
                problems.append(f"{where}.{key}: {a[key]!r} against {b[key]!r}")
            elif key == "failure" and message_kind(a[key]) != message_kind(b[key]):
                problems.append(f"{where}.failure: {a[key]!r} against {b[key]!r}")
            elif key in ("time", "timestamp") and not isinstance(b[key], str):
                problems.append(f"{where}.{key}: {b[key]!r}")
    elif isinstance(a, list):
        if len(a) != len(b):
            problems.append(f"{where}: {len(a)} items against {len(b)}")
        for i, (x, y) in enumerate(zip(a, b)):
            compare_json(x, y, f"{where}[{i}]")


def outcomes(path):
    found = []
    for suite in junitparser.JUnitXml.fromfile(path):
        for case in suite:
            kinds = sorted(type(r).__name__ for r in case.result)
            found.append((suite.name, case.name, case.classname, tuple(kinds)))
    return found


def main():
    programs = {"googletest": sys.argv[1], "tavo": sys.argv[2]}
    work = sys.argv[3]
    os.makedirs(work, exist_ok=True)
    for kind in ("xml", "json"):
        for listing in (False, True):
            docs = {}
            for who, program in programs.items():
                path = os.path.join(work, f"{who}{'.list' if listing else ''}.{kind}")
                if os.path.exists(path):
                    os.remove(path)
                args = [program, f"--gtest_output={kind}:{path}"] + (["--gtest_list_tests"] if listing else [])
                status = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
                if status != (0 if listing else 1):
                    problems.append(f"{who} {' '.join(args[1:])}: exit status {status}")
                docs[who] = path
            what = f"{kind}{' listing' if listing else ''}"
            if kind == "xml":
                compare_xml(ET.parse(docs["googletest"]).getroot(), ET.parse(docs["tavo"]).getroot(), what)
                if not listing:
                    theirs, ours = outcomes(docs["googletest"]), outcomes(docs["tavo"])
                    if theirs != ours or not ours:
                        problems.append(f"junitparser reads\n  {theirs}\nand\n  {ours}")
            else:
                with open(docs["googletest"]) as a, open(docs["tavo"]) as b:
                    compare_json(json.load(a), json.load(b), what)
    # The console reports: the same bracketed lines and closing counts, times aside.
    reports = {}
    for who, program in programs.items():
        run = subprocess.run([program, "--gtest_color=no"], capture_output=True, text=True)
        reports[who] = [re.sub(r"\(\d+ ms", "(N ms", line) for line in run.stdout.splitlines()
                        if line.startswith(("[", " ")) and not line.startswith("  ")
                        or line.startswith("  YOU HAVE")]
    if reports["googletest"] != reports["tavo"] or not reports["tavo"]:
        problems.append("the console reports differ:\n  " + "\n  ".join(reports["googletest"]) + "\nand\n  " +
                        "\n  ".join(reports["tavo"]))
    if problems:
        print("\n".join(problems))
        return 1
    print("the XML and JSON documents and listings have GoogleTest's elements, junitparser reads the same outcomes "
          "and the console reports have the same lines")
    return 0


sys.exit(main())
