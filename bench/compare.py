"""Measures tavo beside doctest, Catch2 and GoogleTest on generated suites and writes
docs/benchmarks.md with a plot. Run through bench/compare.sh, which installs what it needs.

Every measurement runs the frameworks interleaved (one of each, then again), takes the median of
the repetitions and states each peer as a ratio to tavo. With --smoke only the smallest sizes run
once each, into build/bench-smoke, to show that the script still works. With --only values (or
compile, require, shapes, command-line, isolation, protocol, project, sections) only that section runs, and it and its goal rows replace the old ones in
docs/benchmarks.md."""

import argparse
import concurrent.futures
import os
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
FRAMEWORKS = ["tavo", "doctest", "catch2", "gtest"]
# Compile cost only: tavo's tests written as plain functions and appended with push_back(TAVO(fn)),
# under the umbrella header, the form the IDE program uses.
EXPLICIT = "tavo-explicit"
# Value checks only: tavo's soft check of two values, beside the fatal one that "tavo" writes there,
# so that recording a failure and going on is costed apart from throwing.
EXPECT = "tavo-expect"
CXX = os.environ.get("CXX", "g++")

# --- generated sources --------------------------------------------------------------------------

HEADERS = {
    "tavo": "#include <tavo/tavo_registry.hpp>\n",
    EXPLICIT: "#include <tavo/tavo.hpp>\n",
    EXPECT: "#include <tavo/tavo_registry.hpp>\n",
    "doctest": "#include <doctest/doctest.h>\n",
    "catch2": "#include <catch2/catch.hpp>\n",
    "gtest": "#include <gtest/gtest.h>\n",
}


# How each kind checks that `actual` equals `expected`, by form: "truth" is each framework's usual
# check, "value" its check of two values (Catch2 has none, so it keeps CHECK(a == b) there).
CHECKS = {
    "truth": {"tavo": "TAVO_CHECK({a} == {e});", EXPLICIT: "TAVO_CHECK({a} == {e});", "doctest": "CHECK({a} == {e});",
              "catch2": "CHECK({a} == {e});", "gtest": "EXPECT_EQ({a}, {e});"},
    "value": {"tavo": "TAVO_CHECK_EQUAL({e}, {a});", EXPECT: "TAVO_EXPECT_EQUAL({e}, {a});",
              "doctest": "CHECK_EQ({a}, {e});", "catch2": "CHECK({a} == {e});", "gtest": "EXPECT_EQ({a}, {e});"},
    # The condition written as C++, shown with its values on failure: doctest's CHECK does the same.
    "require": {"tavo": "TAVO_REQUIRE({a} == {e});", "doctest": "CHECK({a} == {e});"},
}


def check(fw, actual, expected, form="truth"):
    return CHECKS[form][fw].format(a=actual, e=expected)


def header(fw, form):
    # tavo's checks of two numbers live in a header of their own, so the truth form is measured
    # without it.
    extra = "#include <tavo/tavo_compare.hpp>\n" if form == "value" and fw in ("tavo", EXPECT) else ""
    if form == "require" and fw == "tavo":
        extra = "#include <tavo/tavo_require.hpp>\n"
    return HEADERS[fw] + extra


def test_open(fw, name):
    return {
        "tavo": f"TAVO_TEST({name})",
        EXPLICIT: f"void {name}()",
        EXPECT: f"TAVO_TEST({name})",
        "doctest": f'TEST_CASE("{name}")',
        "catch2": f'TEST_CASE("{name}")',
        "gtest": f"TEST(Bench, {name})",
    }[fw]


def checks_tu(fw, tests, checks, form="truth"):
    """One translation unit of `tests` tests with `checks` passing checks each; no main."""
    out = [header(fw, form)]
    for t in range(tests):
        out.append(test_open(fw, f"t{t}") + " {")
        out.append(f"    volatile int v = {t};")
        for c in range(checks):
            out.append("    " + check(fw, f"v + {c}", t + c, form))
        out.append("}")
    if fw == EXPLICIT:
        out.append("void register_all(tavo::suite& s) {")
        out.extend(f"    s.push_back(TAVO(t{t}));" for t in range(tests))
        out.append("}")
    return "\n".join(out) + "\n"


TAVO_MAIN = """#include <tavo/ide_listener.hpp>
#include <tavo/tavo_runner.hpp>
int main() {
    tavo::suite const s = tavo::registered();
    tavo::ide_listener lis;
    return tavo::makeRunner(lis)(s, "Bench") ? 0 : 1;
}
"""

PROLOGUE = {
    "tavo": "#include <tavo/tavo.hpp>\n",
    "doctest": "#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN\n#include <doctest/doctest.h>\n",
    "catch2": "#define CATCH_CONFIG_MAIN\n#include <catch2/catch.hpp>\n",
    "gtest": "#include <gtest/gtest.h>\n",
}


def program(fw, bodies):
    """A whole program: the tests given as (name, body) pairs, and the framework's main."""
    out = [PROLOGUE[fw], "#include <cstdlib>"]
    for name, body in bodies:
        out.append(test_open(fw, name) + " {\n" + body + "\n}")
    if fw == "tavo":
        out.append(TAVO_MAIN)
    return "\n".join(out) + "\n"


def three_tests(fw):
    return program(fw, [(f"t{i}", "    volatile int v = 1;\n    " + check(fw, "v", 1)) for i in range(3)])


def check_loop(fw, form="truth"):
    """One test running BENCH_N passing checks, without main; N comes from the environment so
    nothing folds."""
    return (header(fw, form) + "#include <cstdlib>\n" + test_open(fw, "loop") + " {\n"
            "    static volatile int v = 1;\n    long const n = std::atol(std::getenv(\"BENCH_N\"));\n"
            "    for (long i = 0; i < n; ++i) {\n        " + check(fw, "v", 1, form) + "\n    }\n}\n")


# Each framework's main on its own, compiled once and linked to the programs that need one.
MAIN_ONLY = {
    "tavo": TAVO_MAIN,
    EXPECT: TAVO_MAIN,
    "doctest": "#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN\n#include <doctest/doctest.h>\n",
    "catch2": "#define CATCH_CONFIG_MAIN\n#include <catch2/catch.hpp>\n",
    "gtest": None,  # Debian's prebuilt gtest_main
}


# BENCH_N empty tests named test0, test1, ... in a suite `s`, the way a generated suite is built.
TAVO_MANY = """#include <cstdlib>
#include <string>
#include <tavo/ide_listener.hpp>
#include <tavo/tavo.hpp>
#include <tavo/tavo_runner.hpp>
void empty() {}
int main() {
    long const n = std::atol(std::getenv("BENCH_N"));
    tavo::suite s;
    for (long i = 0; i < n; ++i)
        s.push_back(tavo::test(&empty, "test" + std::to_string(i)));
"""

REGISTER_MANY = {
    "tavo": TAVO_MANY + "    return s.size() == static_cast<unsigned long>(n) ? 0 : 1;\n}\n",
    # doctest keeps the name as a pointer, so the names live in one buffer of their own.
    "doctest": """#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>
#include <cstdio>
#include <cstdlib>
#include <vector>
static void empty() {}
int main() {
    long const n = std::atol(std::getenv("BENCH_N"));
    std::vector<char> names(static_cast<std::size_t>(n) * 12 + 1);
    for (long i = 0; i < n; ++i) {
        char* name = &names[static_cast<std::size_t>(i) * 12];
        std::snprintf(name, 12, "test%ld", i);
        doctest::detail::regTest(doctest::detail::TestCase(&empty, __FILE__, static_cast<unsigned>(i),
                                 doctest_detail_test_suite_ns::getCurrentTestSuite()) * static_cast<const char*>(name));
    }
    return 0;
}
""",
    "catch2": """#define CATCH_CONFIG_RUNNER
#include <catch2/catch.hpp>
#include <cstdlib>
#include <string>
static void empty() {}
int main() {
    long const n = std::atol(std::getenv("BENCH_N"));
    for (long i = 0; i < n; ++i) {
        std::string const name = "test" + std::to_string(i);
        new Catch::AutoReg(Catch::makeTestInvoker(&empty), CATCH_INTERNAL_LINEINFO, Catch::StringRef(),
                           Catch::NameAndTags{name.c_str(), ""});
    }
    return 0;
}
""",
    "gtest": """#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
class Empty : public testing::Test { void TestBody() override {} };
int main() {
    long const n = std::atol(std::getenv("BENCH_N"));
    for (long i = 0; i < n; ++i)
        testing::RegisterTest("Bench", ("test" + std::to_string(i)).c_str(), nullptr, nullptr, __FILE__, __LINE__,
                              []() -> testing::Test* { return new Empty; });
    return 0;
}
""",
}

PROTOCOL_TAVO = TAVO_MANY + """    tavo::ide_listener lis;
    tavo::makeRunner(lis)(s, "Bench");
    return 0;
}
"""

# The floor: the same bytes in the same write calls, one per flush of the listener.
PROTOCOL_FLOOR = r"""#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
static void put(const char* s, size_t n) {
    while (n > 0) { ssize_t w = write(1, s, n); if (w <= 0) exit(1); s += w; n -= (size_t)w; }
}
static void record(const char* line) { put(line, strlen(line)); }
int main(void) {
    long n = atol(getenv("BENCH_N"));
    char line[64];
    snprintf(line, sizeof line, "\n#beginning Bench %ld\n", n); record(line);
    for (long i = 0; i < n; ++i) {
        snprintf(line, sizeof line, "\n#starting test%ld\n", i); record(line);
        snprintf(line, sizeof line, "\n#success test%ld OK\n", i); record(line);
    }
    record("\n#ending Bench\n");
    return 0;
}
"""

# --- building and measuring ---------------------------------------------------------------------


def flags(fw):
    return {
        "tavo": [f"-I{ROOT}"],
        EXPLICIT: [f"-I{ROOT}"],
        EXPECT: [f"-I{ROOT}"],
        "doctest": [],
        "catch2": [],
        "gtest": ["-pthread"],
    }[fw]


LIBS = {"tavo": [], EXPECT: [], "doctest": [], "catch2": [], "gtest": ["-lgtest_main", "-lgtest", "-pthread"]}


def run(cmd, **kw):
    result = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)
    if result.returncode != 0:
        sys.exit(f"failed: {' '.join(map(str, cmd))}\n{result.stderr.decode(errors='replace')[-3000:]}")
    return result


def timed(cmd, **kw):
    start = time.perf_counter()
    run(cmd, **kw)
    return time.perf_counter() - start


def write(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text)
    return path


def parallel(fn, keys):
    """fn(key) for every key at once, one process each (the machine has cores to spare for them)."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(len(keys), 1)) as pool:
        return dict(zip(keys, pool.map(fn, keys)))


def interleaved(reps, keys, once, together=False):
    """Runs once(key) for every key, reps times round, and gives the median per key. Compiles run
    a round's keys side by side (together); run-time measurements run strictly one at a time."""
    samples = {k: [] for k in keys}
    for _ in range(reps):
        results = parallel(once, keys) if together else {k: once(k) for k in keys}
        for k in keys:
            samples[k].append(results[k])
    return {k: statistics.median(v) for k, v in samples.items()}


def compile_cost(work, sizes, opts, reps, kinds=FRAMEWORKS + [EXPLICIT], form="truth", floor=False):
    """(opt, checks) -> fw -> (seconds, object bytes) for one TU of tests x checks; with `floor`, also
    "empty": an empty source, compiled among them, the least any unit costs."""
    results = {}
    for opt in opts:
        for tests, checks in sizes:
            name = f"tu_{form}_{{}}_{tests}x{checks}"
            srcs = {fw: write(work / (name.format(fw) + ".cpp"), checks_tu(fw, tests, checks, form)) for fw in kinds}
            objs = {fw: work / (name.format(fw) + f"{opt}.o") for fw in kinds}

            keys = kinds + ["empty"] if floor else kinds
            if floor:
                srcs["empty"] = write(work / "empty.cpp", "")
                objs["empty"] = work / f"empty{opt}.o"

            def once(fw):
                fw_flags = flags(fw) if fw != "empty" else []
                return timed([CXX, "-std=c++17", opt, *fw_flags, "-c", str(srcs[fw]), "-o", str(objs[fw])])

            secs = interleaved(reps(tests * checks), keys, once, together=True)
            results[(opt, tests * checks)] = {fw: (secs[fw], objs[fw].stat().st_size) for fw in keys}
            print(f"compile {form} {opt} {tests * checks:>6} checks: " +
                  ", ".join(f"{fw} {secs[fw]:.2f}s" for fw in kinds), flush=True)
    return results


def clean_build(work, reps):
    srcs = {fw: write(work / f"three_{fw}.cpp", three_tests(fw)) for fw in FRAMEWORKS}

    def once(fw):
        exe = work / f"three_{fw}"
        secs = timed([CXX, "-std=c++17", "-O2", *flags(fw), str(srcs[fw]), "-o", str(exe), *LIBS[fw]])
        run([str(exe)])  # it must build a program that runs and passes
        return secs

    return interleaved(reps, FRAMEWORKS, once, together=True)


def build(work, name, fw, source, c=False, objects=()):
    src = write(work / (name + (".c" if c else ".cpp")), source)
    exe = work / name
    if c:
        run(["gcc", "-O2", str(src), "-o", str(exe)])
    else:
        run([CXX, "-std=c++17", "-O2", *flags(fw), str(src), *map(str, objects), "-o", str(exe), *LIBS[fw]])
    return exe


def main_object(work, fw):
    if MAIN_ONLY[fw] is None:
        return []
    obj = work / f"main_{fw}.o"
    if not obj.exists():
        src = write(work / f"main_{fw}.cpp", MAIN_ONLY[fw])
        run([CXX, "-std=c++17", "-O2", *flags(fw), "-c", str(src), "-o", str(obj)])
    return [obj]


def run_env(n):
    return dict(os.environ, BENCH_N=str(n))


def check_cost(work, n, reps, kinds=FRAMEWORKS, form="truth"):
    """fw -> nanoseconds per passing check, from runs with n checks and with none."""
    exes = parallel(lambda fw: build(work, f"loop_{form}_{fw}", fw, check_loop(fw, form),
                                     objects=main_object(work, fw)), kinds)
    keys = [(fw, k) for fw in kinds for k in (0, n)]
    secs = interleaved(reps, keys, lambda key: timed([str(exes[key[0]])], env=run_env(key[1])))
    return {fw: max(secs[(fw, n)] - secs[(fw, 0)], 0.0) / n * 1e9 for fw in kinds}


def write_calls(work, exe, n):
    """The write(2) calls a program makes with standard output a pipe, as strace counts them."""
    trace = work / (exe.name + ".strace")
    run(["sh", "-c", f'strace -e trace=write -o "{trace}" "{exe}" | cat > /dev/null'], env=run_env(n))
    return sum(1 for line in trace.read_text().splitlines() if line.startswith("write("))


def protocol_cost(work, n, reps):
    """(tavo seconds, floor seconds) for n tests through the IDE listener into a pipe."""
    exes = {"tavo": build(work, "protocol_tavo", "tavo", PROTOCOL_TAVO),
            "floor": build(work, "protocol_floor", None, PROTOCOL_FLOOR, c=True)}
    outputs = {k: run([str(e)], env=run_env(min(n, 1000))).stdout for k, e in exes.items()}
    if outputs["tavo"] != outputs["floor"]:
        sys.exit("the floor program does not write the listener's bytes")
    writes = {k: write_calls(work, e, min(n, 1000)) for k, e in exes.items()}
    if writes["tavo"] != writes["floor"]:
        sys.exit(f"the floor program does not make the listener's write calls: {writes}")
    secs = interleaved(reps, list(exes),
                       lambda k: timed(["sh", "-c", f'"{exes[k]}" | cat > /dev/null'], env=run_env(n)))
    return secs["tavo"], secs["floor"]


def protocol(work, n, reps):
    """The "## Protocol" section: n passing tests through the IDE listener against the floor, and its
    goal."""
    tavo_secs, floor_secs = protocol_cost(work, n, reps)
    print(f"protocol: tavo {tavo_secs:.3f}s floor {floor_secs:.3f}s", flush=True)
    lines = [
        "## Protocol",
        "",
        f"Per test through the IDE listener: {n:,} passing tests, building the suite included, standard "
        "output a pipe, against a C program that writes the same bytes in the same number of write calls "
        "(both make two per test: one per record, its leading line end included; strace counts them "
        "before each run, and the run stops if they differ).",
        "",
        "| tavo | floor | tavo / floor | per test, tavo |",
        "| ---: | ---: | ---: | ---: |",
        f"| {tavo_secs:.3f} s | {floor_secs:.3f} s | {tavo_secs / floor_secs:.2f}× | {tavo_secs / n * 1e6:.2f} µs |",
        "",
    ]
    goals = [("the protocol runs within 1.15× of the floor", tavo_secs <= 1.15 * floor_secs,
              f"{tavo_secs / floor_secs:.2f}×")]
    return lines, goals


def peak_memory(work, n):
    """fw -> (peak KiB with n registered tests, bytes per test over none registered)."""
    exes = parallel(lambda fw: build(work, f"many_{fw}", fw, REGISTER_MANY[fw]), FRAMEWORKS)

    def kib(fw, count):
        out = run(["/usr/bin/time", "-f", "%M", str(exes[fw])], env=run_env(count)).stderr.decode().split()
        return int(out[-1])

    results = {}
    for fw in FRAMEWORKS:
        full, empty = kib(fw, n), kib(fw, 0)
        results[fw] = (full, (full - empty) * 1024 / n)
    return results


VALUE_KINDS = ["tavo", EXPECT, "doctest", "catch2", "gtest"]
VALUE_LOOP_KINDS = ["tavo", EXPECT, "doctest", "gtest"]


def value_checks(work, size, opts, reps, n, runs, compiler):
    """The "## Value checks" section for one unit of tests x checks and a loop of n checks, and its
    goals."""
    tests, checks = size
    compiled = compile_cost(work, [size], opts, reps, VALUE_KINDS, "value")
    per_check = check_cost(work, n, runs, VALUE_LOOP_KINDS, "value")
    print("ns per value check:", per_check, flush=True)
    lines = [
        "## Value checks",
        "",
        f"Measured on {time.strftime('%Y-%m-%d')}: {compiler}. The unit of the compile-time table at "
        f"{tests * checks:,} checks ({tests} tests of {checks}), each check written as a check of two "
        "values: `TAVO_CHECK_EQUAL(t + c, v + c)` (it throws on failure) for tavo, `TAVO_EXPECT_EQUAL` "
        f"(it records the failure and the test goes on) for `{EXPECT}`, `CHECK_EQ(v + c, t + c)` for "
        "doctest, `EXPECT_EQ` for GoogleTest and `CHECK(v + c == t + c)` for Catch2, which has no check "
        "of two values.",
        "",
        *compile_table(compiled, VALUE_KINDS, VALUE_KINDS),
        "",
        f"Per passing check: {n:,} checks of `static volatile int v = 1` against 1 (`TAVO_CHECK_EQUAL(1, v)`, "
        "`TAVO_EXPECT_EQUAL(1, v)`, `CHECK_EQ(v, 1)`, `EXPECT_EQ(v, 1)`) in a loop inside one test, at -O2, "
        "less a run with none.",
        "",
        *framework_table(lambda fw: f"{per_check[fw]:.2f} ns ({ratio(per_check[fw], per_check['tavo'])})",
                         VALUE_LOOP_KINDS),
        "",
    ]
    goals = [
        (f"{tests * checks:,} value checks (TAVO_CHECK_EQUAL) compile in at most 1/4 of doctest's CHECK_EQ "
         f"time at {opt}", row["tavo"][0] * 4 <= row["doctest"][0],
         f"{row['doctest'][0] / row['tavo'][0]:.1f}× faster")
        for (opt, _), row in compiled.items()
    ] + [
        (f"a passing {macro} costs at most 2 ns at -O2", per_check[fw] <= 2.0, f"{per_check[fw]:.2f} ns")
        for fw, macro in (("tavo", "TAVO_CHECK_EQUAL"), (EXPECT, "TAVO_EXPECT_EQUAL"))
    ]
    return lines, goals


def require_checks(work, size, opts, reps, n, runs, compiler):
    """The "## TAVO_REQUIRE" section: one unit of tests x checks written `TAVO_REQUIRE(a == b)` beside
    the same with doctest's `CHECK(a == b)`, compiled side by side, a loop of n passing ones, and
    its goals."""
    tests, checks = size
    kinds = ["tavo", "doctest"]
    compiled = compile_cost(work, [size], opts, reps, kinds, "require")
    per_check = check_cost(work, n, runs, kinds, "require")
    print("ns per TAVO_REQUIRE:", per_check, flush=True)
    lines = [
        "## TAVO_REQUIRE",
        "",
        f"Measured on {time.strftime('%Y-%m-%d')}: {compiler}. The unit of the compile-time table at "
        f"{tests * checks:,} checks ({tests} tests of {checks}), each check a condition that shows its values "
        "when it fails: `TAVO_REQUIRE(v + c == t + c)` with `tavo/tavo_registry.hpp` and `tavo/tavo_require.hpp`, "
        "and doctest's `CHECK(v + c == t + c)`, which shows them too. The two compile side by side in each round.",
        "",
        "| flags | checks | tavo (s) | doctest (s) | tavo / doctest | tavo object (KiB) | doctest object (KiB) |",
        "| --- | ---: | ---: | ---: | ---: | ---: | ---: |",
        *(f"| {opt} | {count} | {row['tavo'][0]:.2f} | {row['doctest'][0]:.2f} | "
          f"{row['tavo'][0] / row['doctest'][0]:.2f}× | {row['tavo'][1] / 1024:.0f} | {row['doctest'][1] / 1024:.0f} |"
          for (opt, count), row in compiled.items()),
        "",
        f"Per passing check: {n:,} checks of `static volatile int v = 1` against 1 (`TAVO_REQUIRE(v == 1)`, "
        "`CHECK(v == 1)`) in a loop inside one test, at -O2, less a run with none.",
        "",
        *framework_table(lambda fw: f"{per_check[fw]:.2f} ns ({ratio(per_check[fw], per_check['tavo'])})", kinds),
        "",
    ]
    goals = [
        (f"{tests * checks:,} TAVO_REQUIRE(a == b) compile in at most 0.4× the time of doctest's CHECK(a == b) "
         f"at {opt}", row["tavo"][0] <= 0.4 * row["doctest"][0], f"{row['tavo'][0] / row['doctest'][0]:.2f}×")
        for (opt, _), row in compiled.items()
    ] + [("a passing TAVO_REQUIRE costs at most 2 ns at -O2", per_check["tavo"] <= 2.0, f"{per_check['tavo']:.2f} ns")]
    return lines, goals


def selections(n):
    """(label, arguments) of each timed run over n tests named groupG/testN."""
    middle = n // 2
    return [
        ("list every name", ["--list"]),
        ("run one test by its exact name", ["--run", f"group{middle // 100}/test{middle}", "--reporter", "plain"]),
        ("run the tests a pattern finds (one in ten)", ["--filter", "group*7/*", "--reporter", "plain"]),
        ("list what two patterns select, one excluding", ["--list", "--filter", "*9", "--filter", "-group1*"]),
    ]


def command_line(work, n, runs):
    """The "## Command line" section: whole runs of a program of n tests, suite building included,
    and its goal."""
    exe = build(work, "select", "tavo", (ROOT / "bench" / "select.cpp").read_text())
    runs_of = dict(selections(n))
    secs = interleaved(runs, list(runs_of),
                       lambda label: timed(["sh", "-c", '"$0" "$@" > /dev/null', str(exe), *runs_of[label]],
                                           env=run_env(n)))
    print("command line:", secs, flush=True)
    lines = [
        "## Command line",
        "",
        f"Whole runs of a program of {n:,} passing tests named `groupG/testN` (100 a group) under "
        "`tavo::main`, building the suite included, standard output to /dev/null; selected tests also run.",
        "",
        "| run | command line | time |",
        "| --- | --- | ---: |",
        *(f"| {label} | `{' '.join(args)}` | {secs[label]:.3f} s |" for label, args in selections(n)),
        "",
    ]
    worst = max(secs.values())
    goals = [(f"listing and selecting among {n:,} tests takes under a second", worst < 1.0, f"{worst:.3f} s at most")]
    return lines, goals


# What isolation cannot go below on this machine: a process per test in a C program that holds
# nothing else, each sending one byte through a pipe and waited for.
FORK_FLOOR = r"""#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
int main(void) {
    long n = atol(getenv("BENCH_N"));
    for (long i = 0; i < n; ++i) {
        int ends[2];
        char c;
        int status;
        if (pipe(ends) != 0) return 1;
        pid_t pid = fork();
        if (pid < 0) return 1;
        if (pid == 0) { close(ends[0]); _exit(write(ends[1], "x", 1) == 1 ? 0 : 1); }
        close(ends[1]);
        while (read(ends[0], &c, 1) > 0) {}
        close(ends[0]);
        if (waitpid(pid, &status, 0) != pid || status != 0) return 1;
    }
    return 0;
}
"""


def shapes_tu(sections, tests=10, checks=10):
    """The compile table's unit of `tests` tests of `checks` checks under the light header: written
    with TAVO_TEST, or with TAVO_CASE and the checks inside a section."""
    out = [HEADERS["tavo"]]
    for t in range(tests):
        body = "\n".join(f"        TAVO_CHECK(v + {c} == {t + c});" for c in range(checks))
        if sections:
            out.append(f'TAVO_CASE("test {t}") {{\n    volatile int v = {t};\n    TAVO_SECTION("section {t}") {{\n'
                       f"{body}\n    }}\n}}")
        else:
            out.append(f"TAVO_TEST(t{t}) {{\n    volatile int v = {t};\n    {{\n{body}\n    }}\n}}")
    return "\n".join(out) + "\n"


def shapes(work, opts, reps):
    """The "## Test shapes" section: a unit of 10 tests written as TAVO_TESTs beside the same tests
    as TAVO_CASEs with a section each, compiled side by side, and its goals."""
    kinds = {"TAVO_TEST": False, "TAVO_CASE + TAVO_SECTION": True}
    srcs = {k: write(work / f"shapes_{i}.cpp", shapes_tu(v)) for i, (k, v) in enumerate(kinds.items())}
    rows, goals = [], []
    for opt in opts:
        def once(kind):
            obj = work / f"{srcs[kind].stem}{opt}.o"
            return timed([CXX, "-std=c++17", opt, f"-I{ROOT}", "-c", str(srcs[kind]), "-o", str(obj)])

        secs = interleaved(reps, list(kinds), once, together=True)
        print(f"shapes {opt}:", secs, flush=True)
        plain, shaped = secs["TAVO_TEST"], secs["TAVO_CASE + TAVO_SECTION"]
        rows.append(f"| {opt} | {plain:.3f} | {shaped:.3f} | {shaped / plain:.2f}× |")
        goals.append((f"10 TAVO_CASEs with 10 sections compile at {opt} within 1.2× of 10 TAVO_TESTs",
                      shaped <= 1.2 * plain, f"{shaped / plain:.2f}×"))
    lines = [
        "## Test shapes",
        "",
        "The compile table's unit of 10 tests of 10 checks under `tavo/tavo_registry.hpp`: written "
        "`TAVO_TEST(tN)`, and written `TAVO_CASE(\"test N\")` with the checks inside a `TAVO_SECTION`. The two "
        "compile side by side in each round.",
        "",
        "| flags | TAVO_TEST (s) | TAVO_CASE + TAVO_SECTION (s) | ratio |",
        "| --- | ---: | ---: | ---: |",
        *rows,
        "",
    ]
    return lines, goals


def isolation(work, n, runs):
    """The "## Supervision and isolation" section: a program of n passing tests under `tavo::main`,
    supervised (the default), in process and isolated, beside the floor of a bare process per test;
    and a run of tests that compute, on one worker and on eight; and its goals."""
    exe = build(work, "isolate", "tavo", (ROOT / "bench" / "select.cpp").read_text())
    floor = build(work, "fork_floor", None, FORK_FLOOR, c=True)
    isolated_n = max(n // 5, 1)
    modes = {
        "in process": ([str(exe), "--in-process"], n, {}),
        "supervised": ([str(exe)], n, {}),
        "supervised, --timeout 60": ([str(exe), "--timeout", "60"], n, {}),
        "in process (isolated count)": ([str(exe), "--in-process"], isolated_n, {}),
        "isolated": ([str(exe), "--isolate"], isolated_n, {}),
        "isolated, --timeout 60": ([str(exe), "--isolate", "--timeout", "60"], isolated_n, {}),
        "in process, the first test holds 100 MB": ([str(exe), "--in-process"], isolated_n, {"BENCH_HOLD_MB": "100"}),
        "isolated, the first test holds 100 MB": ([str(exe), "--isolate"], isolated_n, {"BENCH_HOLD_MB": "100"}),
        "floor": ([str(floor)], isolated_n, {}),
    }
    # A fork's cost varies from round to round by more than what a timer adds; more rounds steady the median.
    secs = interleaved(3 * runs, list(modes), lambda mode: timed(["sh", "-c", '"$0" "$@" > /dev/null', *modes[mode][0]],
                                                             env=dict(run_env(modes[mode][1]), **modes[mode][2])))
    spin_n, spin_ms = 400, 10
    jobs = {"--jobs 1": ["--jobs", "1"], "--jobs 8": ["--jobs", "8"]}
    jobs_secs = interleaved(runs, list(jobs), lambda k: timed(["sh", "-c", '"$0" "$@" > /dev/null', str(exe), *jobs[k]],
                                                              env=dict(run_env(spin_n), BENCH_SPIN_MS=str(spin_ms))))
    junit_n = 4000
    junit = {"quiet": {}, "after 10 MB of output": {"BENCH_PRINT_MB": "10"}}
    junit_secs = interleaved(runs, list(junit), lambda k: timed(
        ["sh", "-c", '"$0" "$@" > /dev/null', str(exe), "--in-process", "--reporter", "junit:/dev/null"],
        env=dict(run_env(junit_n), **junit[k])))
    print("isolation:", secs, jobs_secs, junit_secs, flush=True)

    def per(mode, over=None):
        count = modes[mode][1]
        return (secs[mode] - (secs[over] if over else 0.0)) / count * 1e6

    supervision = per("supervised", "in process")
    timeout = per("supervised, --timeout 60", "supervised")
    # What isolating costs, the tests' own work (the 100 MB filled once) taken off as the run in process
    # measures it.
    isolated = per("isolated", "in process (isolated count)")
    isolated_timeout = per("isolated, --timeout 60", "isolated")
    held = per("isolated, the first test holds 100 MB", "in process, the first test holds 100 MB")
    floor_per_test = per("floor")
    speedup = jobs_secs["--jobs 1"] / jobs_secs["--jobs 8"]
    lines = [
        "## Supervision and isolation",
        "",
        f"Whole runs of a program of passing tests under `tavo::main` with the IDE reporter, standard output to "
        f"/dev/null: {n:,} tests in process (`--in-process`) and supervised (the default, one worker process "
        f"that runs them all), with and without `--timeout`; {isolated_n:,} tests with `--isolate` (a worker "
        "forked for each test), with `--timeout`, and with a first test that allocates and keeps 100 MB. The "
        "floor is a C program that holds nothing else and forks as many children, each writing one byte to a "
        "pipe and waited for.",
        "",
        "| run | tests | time | per test |",
        "| --- | ---: | ---: | ---: |",
        *(f"| {mode} | {modes[mode][1]:,} | {secs[mode]:.3f} s | {per(mode):.1f} µs |" for mode in modes),
        "",
        f"Supervision costs {supervision:.1f} µs a test over the run in process, and `--timeout` "
        f"{timeout:.1f} µs a test over that (differences below a few µs are noise); isolating a test costs "
        f"{isolated:.1f} µs, {isolated / floor_per_test:.2f}× the floor, and {held:.1f} µs "
        f"({held / isolated:.2f}× that) when the first test holds 100 MB; `--timeout` adds "
        f"{isolated_timeout:.1f} µs a test to an isolated run. A forked child that ends through `exit`, as a "
        "worker does so that coverage data is written, costs more than the floor's `_exit` by itself.",
        "",
        f"{spin_n} tests that each compute for {spin_ms} ms: `--jobs 1` {jobs_secs['--jobs 1']:.3f} s, `--jobs 8` "
        f"{jobs_secs['--jobs 8']:.3f} s ({speedup:.1f}× faster).",
        "",
        f"The JUnit report of {junit_n:,} tests in process: {junit_secs['quiet']:.3f} s, and "
        f"{junit_secs['after 10 MB of output']:.3f} s when the first test prints 10 MB, which goes into the "
        "report once.",
        "",
    ]
    goals = [
        ("supervised runs cost at most 10 µs per passing test over the in-process run", supervision <= 10,
         f"{supervision:.1f} µs"),
        ("isolating a test costs at most 1.2× the fork-and-wait floor", isolated <= 1.2 * floor_per_test,
         f"{isolated / floor_per_test:.2f}×"),
        ("isolating costs the same when a test holds 100 MB (within 1.2× the floor)",
         held <= 1.2 * floor_per_test, f"{held / floor_per_test:.2f}×"),
        ("--timeout adds at most 20 µs per test, supervised and isolated", max(timeout, isolated_timeout) <= 20,
         f"{timeout:.1f} / {isolated_timeout:.1f} µs"),
        ("--jobs 8 runs 400 tests of 10 ms at least 6× faster than --jobs 1", speedup >= 6, f"{speedup:.1f}×"),
    ]
    return lines, goals


# One test of BENCH_N sections side by side in a loop (BENCH_SHAPE=siblings) or each inside the last
# (depth), with run-time names: tavo's is bench/sections.cpp, the peers' the same test in their words.
PEER_SECTIONS = """{prologue}
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
static std::vector<std::string> names;
static std::vector<int> ran;
static void nest(std::size_t at) {{
    if (at == names.size()) return;
    {section}(names[at].c_str()) {{ ++ran[at]; nest(at + 1); }}
}}
TEST_CASE("sections") {{
    std::size_t const n = std::strtoul(std::getenv("BENCH_N"), nullptr, 10);
    if (names.size() != n) {{
        for (std::size_t i = 0; i < n; ++i) names.push_back("s" + std::to_string(i));
        ran.assign(n, 0);
    }}
    if (std::strcmp(std::getenv("BENCH_SHAPE"), "depth") == 0) nest(0);
    else for (std::size_t i = 0; i < n; ++i) {section}(names[i].c_str()) {{ ++ran[i]; }}
}}
TEST_CASE("each section ran once") {{
    for (int r : ran) CHECK(r == 1);
}}
"""
SECTIONS_CAP = 60.0  # seconds: a run that takes longer is stopped and shown as over it


def sections_scale(work, runs):
    """The "## Sections at scale" section: one test of 1,000 and 10,000 sections side by side, and as
    deep, under tavo in process and supervised and under doctest and Catch2, and its goals."""
    exes = {"tavo": build(work, "sections_tavo", "tavo", (ROOT / "bench" / "sections.cpp").read_text())}
    for fw, section in (("doctest", "SUBCASE"), ("catch2", "SECTION")):
        exes[fw] = build(work, f"sections_{fw}", fw, PEER_SECTIONS.format(prologue=PROLOGUE[fw], section=section))
    kinds = {"tavo, in process": ["tavo", "--in-process"], "tavo, supervised": ["tavo"], "doctest": ["doctest"],
             "Catch2": ["catch2"]}
    shapes = [("siblings", 1000), ("siblings", 10000), ("depth", 1000), ("depth", 10000)]
    over = {}  # (kind, shape) -> the least N that was over the cap

    def once(key):
        kind, shape, n = key
        if n >= over.get((kind, shape), float("inf")):  # this size, or a smaller one, was over the cap
            return float("inf")
        cmd = kinds[kind]
        start = time.perf_counter()
        try:
            result = subprocess.run([str(exes[cmd[0]]), *cmd[1:]], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                    env=dict(run_env(n), BENCH_SHAPE=shape), timeout=SECTIONS_CAP)
        except subprocess.TimeoutExpired:
            over[(kind, shape)] = min(n, over.get((kind, shape), n))
            return float("inf")
        if result.returncode != 0:
            sys.exit(f"failed: {kind} {shape} {n}\n{result.stderr.decode(errors='replace')[-3000:]}")
        return time.perf_counter() - start

    keys = [(kind, shape, n) for shape, n in shapes for kind in kinds]
    secs = interleaved(runs, keys, once)
    print("sections:", secs, flush=True)

    def cell(t):
        return f"> {SECTIONS_CAP:.0f} s" if t == float("inf") else f"{t:.3f} s"

    lines = [
        "## Sections at scale",
        "",
        "Whole runs, at -O2, of a program of one test of N sections with names made at run time, and a second "
        "test that checks each ran once: side by side in a loop (the test runs N times, entering one each "
        "time; every run meets all N) and each inside the one before (one run enters all N). tavo runs it "
        f"under `tavo::main` in process and supervised (one worker); a run over {SECTIONS_CAP:.0f} s is stopped.",
        "",
        "| sections | " + " | ".join(kinds) + " |",
        "| --- | " + " | ".join("---:" for _ in kinds) + " |",
        *(f"| {n:,} {'side by side' if shape == 'siblings' else 'deep'} | " +
          " | ".join(cell(secs[(kind, shape, n)]) for kind in kinds) + " |" for shape, n in shapes),
        "",
    ]
    worst = max(secs[(kind, shape, 10000)] for kind in ("tavo, in process", "tavo, supervised")
                for shape in ("siblings", "depth"))
    goals = [("10,000 sections side by side, and 10,000 deep, run in under a second, in process and supervised",
              worst < 1.0, cell(worst))]
    return lines, goals


# A project of many small test sources and one main, as real ones are laid out, built by CMake on
# all cores and on two.
PROJECT_TESTS = 20
PREBUILT = "tavo-prebuilt"
PROJECT_KINDS = FRAMEWORKS + [PREBUILT]
# The others' mains as elsewhere; tavo's is the command line's, as a project would write it, or
# none at all on the prebuilt main.
PROJECT_MAIN = dict(MAIN_ONLY, tavo='#include <tavo/tavo_main.hpp>\nTAVO_MAIN("Bench")\n', **{PREBUILT: None})
PROJECT_LINK = {
    "tavo": "tavo::tavo",
    PREBUILT: "tavo::main",
    "doctest": "",
    "catch2": "",
    "gtest": "gtest_main gtest pthread",
}


def project_source(fw, index):
    """One source of the project: PROJECT_TESTS tests, each with one check of a condition and one
    check of two values."""
    fw = "tavo" if fw == PREBUILT else fw
    out = [header(fw, "value")]
    for t in range(PROJECT_TESTS):
        name = f"s{index}t{t}"
        out.append(test_open(fw, name) + " {")
        out.append(f"    volatile int v = {t};")
        out.append("    " + check(fw, "v", t, "truth"))
        out.append("    " + check(fw, "v + 1", t + 1, "value"))
        out.append("}")
    return "\n".join(out) + "\n"


def installed_tavo(work, opt):
    """tavo built with these flags and installed, as a project finds it: the prebuilt main is then
    compiled before the project's clean build starts, as a package's is."""
    tree, prefix = work / f"tavo_lib{opt}", work / f"tavo_prefix{opt}"
    run(["cmake", "-S", str(ROOT), "-B", str(tree), "-G", "Ninja", f"-DCMAKE_CXX_COMPILER={CXX}",
         f"-DCMAKE_CXX_FLAGS={opt}", "-DCMAKE_BUILD_TYPE=", "-DTAVO_BUILD_TESTS=OFF", "-DTAVO_BUILD_PROGRAM=OFF",
         "-DTAVO_BUILD_EXAMPLES=OFF", "-DTAVO_BUILD_BENCH=OFF"])
    run(["cmake", "--build", str(tree)])
    run(["cmake", "--install", str(tree), "--prefix", str(prefix)])
    return prefix


def project_tree(work, fw, opt, sources):
    """A CMake project of the sources and the main, configured (not built) in its own build tree."""
    top = work / f"project_{fw}"
    sources = [write(top / f"tests{i}.cpp", project_source(fw, i)).name for i in range(sources)]
    if PROJECT_MAIN[fw] is not None:
        sources.append(write(top / "main.cpp", PROJECT_MAIN[fw]).name)
    lines = ["cmake_minimum_required(VERSION 3.20)", "project(bench CXX)", "set(CMAKE_CXX_STANDARD 17)"]
    configure = []
    if fw == "tavo":
        lines.append(f'add_subdirectory("{ROOT}" tavo)')
    elif fw == PREBUILT:
        lines.append("find_package(tavo CONFIG REQUIRED)")
        configure.append(f"-DCMAKE_PREFIX_PATH={installed_tavo(work, opt)}")
    lines += [f"add_executable(bench {' '.join(sources)})",
              f"target_link_libraries(bench PRIVATE {PROJECT_LINK[fw]})" if PROJECT_LINK[fw] else ""]
    write(top / "CMakeLists.txt", "\n".join(lines) + "\n")
    tree = work / f"project_{fw}{opt}"
    run(["cmake", "-S", str(top), "-B", str(tree), "-G", "Ninja", f"-DCMAKE_CXX_COMPILER={CXX}",
         f"-DCMAKE_CXX_FLAGS={opt}", "-DCMAKE_BUILD_TYPE=", *configure])
    return tree


def project(work, opts, runs, sources):
    """The "## A project of many sources" section: clean builds on all cores and on two, and its
    goals."""
    kinds = PROJECT_KINDS
    peers = FRAMEWORKS[1:]
    jobs = [os.cpu_count(), 2]
    trees = {(fw, opt): project_tree(work, fw, opt, sources) for fw in kinds for opt in opts}

    def once(key):
        fw, opt, j = key
        tree = trees[(fw, opt)]
        run(["cmake", "--build", str(tree), "--target", "clean"])
        secs = timed(["cmake", "--build", str(tree), "--parallel", str(j)])
        run([str(tree / "bench")])  # a program that runs and passes
        return secs

    secs = interleaved(runs, [(fw, opt, j) for fw in kinds for opt in opts for j in jobs], once)
    print("project:", secs, flush=True)

    # The main source alone, the part of the build no core can share.
    mains = [(fw, opt) for fw in kinds for opt in opts if PROJECT_MAIN[fw] is not None]

    def compile_main(key):
        fw, opt = key
        src = work / f"project_{fw}" / "main.cpp"
        return timed([CXX, "-std=c++17", opt, *flags(fw), "-c", str(src), "-o", str(work / f"main_{fw}{opt}.o")])

    main_secs = interleaved(runs, mains, compile_main, together=True)
    print("project main sources:", main_secs, flush=True)
    tests = sources * PROJECT_TESTS
    lines = [
        "## A project of many sources",
        "",
        f"A clean build through CMake and Ninja, on all {os.cpu_count()} cores and on 2, of {sources} test "
        f"sources of {PROJECT_TESTS} tests ({tests:,} in all), each test with one check of a condition and one "
        "of two values (`TAVO_CHECK` and `TAVO_CHECK_EQUAL` with `tavo/tavo_registry.hpp` and "
        "`tavo/tavo_compare.hpp`; `CHECK` and `CHECK_EQ`; `CHECK` twice; `EXPECT_EQ` "
        "twice), plus the source with `main` (`TAVO_MAIN` with `tavo/tavo_main.hpp`, doctest's and "
        "Catch2's own; GoogleTest links Debian's prebuilt `gtest_main`, so it compiles no main), linked. "
        f"`{PREBUILT}` is the same tests with no main source, linked with tavo's prebuilt `tavo::main` from "
        "an installed tree (built beforehand with the same flags, as a package is); ratios are to it.",
        "",
        "| flags | jobs | " + " | ".join(f"{fw} (s)" for fw in kinds) + " | " +
        " | ".join(f"{fw} / {PREBUILT}" for fw in peers) + " | doctest / tavo |",
        "| --- | ---: |" + " ---: |" * (len(kinds) + len(peers) + 1),
        *(f"| {opt} | {j} | " + " | ".join(f"{secs[(fw, opt, j)]:.2f}" for fw in kinds) + " | " +
          " | ".join(ratio(secs[(fw, opt, j)], secs[(PREBUILT, opt, j)]) for fw in peers) + " | " +
          ratio(secs[("doctest", opt, j)], secs[("tavo", opt, j)]) + " |" for opt in opts for j in jobs),
        "",
        "The source with `main` alone, compiled side by side with the others' (GoogleTest has none to compile):",
        "",
        "| flags | " + " | ".join(f"{fw} main (s)" for fw in kinds if PROJECT_MAIN[fw] is not None) + " |",
        "| --- |" + " ---: |" * sum(PROJECT_MAIN[fw] is not None for fw in kinds),
        *(f"| {opt} | " + " | ".join(f"{main_secs[(fw, opt)]:.2f}" for fw in kinds if (fw, opt) in main_secs) + " |"
          for opt in opts),
        "",
    ]
    goals = []
    for opt in opts:
        for j in jobs:
            fastest = min(secs[(fw, opt, j)] for fw in peers)
            goals.append((f"on the prebuilt main, the project builds at {opt} on {j} cores at least 3× faster "
                          "than the fastest of the others", secs[(PREBUILT, opt, j)] * 3 <= fastest,
                          f"{fastest / secs[(PREBUILT, opt, j)]:.1f}× faster"))
        all_cores = (opt, os.cpu_count())
        doctest, tavo = secs[("doctest", *all_cores)], secs[("tavo", *all_cores)]
        goals.append((f"header-only, the project builds at {opt} on all cores at least 1.3× faster than doctest's",
                      tavo * 1.3 <= doctest, f"{doctest / tavo:.1f}× faster"))
    if ("doctest", "-O0") in main_secs:
        goals.append(("the source with main compiles at -O0 in no more than doctest's implementation source",
                      main_secs[("tavo", "-O0")] <= main_secs[("doctest", "-O0")],
                      f"{main_secs[('tavo', '-O0')] / main_secs[('doctest', '-O0')]:.2f} of doctest's time"))
    return lines, goals


# --- report -------------------------------------------------------------------------------------


def framework_table(cell, kinds=FRAMEWORKS):
    """A one-row table with a column per framework; cell(fw) gives each entry."""
    return ["| " + " | ".join(kinds) + " |", "|" + " ---: |" * len(kinds),
            "| " + " | ".join(cell(fw) for fw in kinds) + " |"]


def ratio(x, base):
    return f"{x / base:.1f}×" if base > 0 else "-"


def compile_table(results, kinds, objects):
    """A row per (flags, checks) of compile_cost: every kind's seconds, each peer as a ratio to tavo,
    and the objects' sizes."""
    peers = FRAMEWORKS[1:]
    if all("empty" in row for row in results.values()):
        kinds = ["empty"] + kinds  # the floor: an empty source
    lines = ["| flags | checks | " + " | ".join(f"{k} (s)" for k in kinds) + " | " +
             " | ".join(f"{fw} / tavo" for fw in peers) + " | " + " | ".join(f"{k} object (KiB)" for k in objects) + " |",
             "| --- | ---: |" + " ---: |" * (len(kinds) + len(peers) + len(objects))]
    for (opt, checks), row in results.items():
        lines.append(f"| {opt} | {checks} | " + " | ".join(f"{row[k][0]:.2f}" for k in kinds) + " | " +
                     " | ".join(ratio(row[fw][0], row["tavo"][0]) for fw in peers) + " | " +
                     " | ".join(f"{row[k][1] / 1024:.0f}" for k in objects) + " |")
    return lines


def compile_section(work, sizes, opts, reps, png):
    """The "## Compile time..." section: one unit of each size, the plot, and their goals."""
    results = compile_cost(work, sizes, opts, reps, floor=True)
    if png is not None:
        plot(work, results, [t * c for t, c in sizes], opts, png)
    lines = [
        "## Compile time and object size of one translation unit",
        "",
        "Tests of ten passing checks each (one check each in the two smallest units: 1 and 10 tests); the "
        "translation unit holds the tests only, registered the framework's usual way (`TAVO_TEST` with "
        "`tavo/tavo_registry.hpp` alone, `TEST_CASE`, `TEST`); `main` is elsewhere. `empty` is an empty "
        "source, the least any unit costs. "
        f"`{EXPLICIT}` is the same tests as plain functions appended with `push_back(TAVO(fn))` in the "
        "unit, under the umbrella header.",
        "",
        *compile_table(results, FRAMEWORKS + [EXPLICIT], FRAMEWORKS),
        "",
        "![compile time against size](benchmarks.png)",
        "",
    ]
    goals = []
    if ("-O0", 1) in results:
        one = results[("-O0", 1)]
        goals.append(("a source with 1 test and 1 check compiles at -O0 in no more than doctest's time",
                      one["tavo"][0] <= one["doctest"][0], f"{one['tavo'][0] / one['doctest'][0]:.2f} of doctest's time"))
    worst = min(row["doctest"][0] / row["tavo"][0] for row in results.values())
    goals.append(("every size compiles at least 2× faster than doctest at -O0 and -O2", worst >= 2.0,
                  f"{worst:.1f}× at the least"))
    goals += [(f"2,000-check unit compiles in at most 1/4 of doctest's time at {opt}",
               results[(opt, 2000)]["tavo"][0] * 4 <= results[(opt, 2000)]["doctest"][0],
               f"{results[(opt, 2000)]['doctest'][0] / results[(opt, 2000)]['tavo'][0]:.1f}× faster")
              for opt in opts if (opt, 2000) in results]
    return lines, goals


def goal_row(goal):
    text, ok, measured = goal
    return f"| {text} | {measured} | {'yes' if ok else 'NO'} |"


def goals_table(goals):
    return ["## Goals", "", "| goal | measured | met |", "| --- | --- | --- |", *map(goal_row, goals), ""]


def splice(text, section, goals):
    """The document `text` with the section that has this heading and those goals' rows replaced by
    these (the section goes before "## Goals", the rows at the end of its table); all else kept."""
    lines = text.rstrip("\n").split("\n") + [""]
    if "## Goals" not in lines:
        lines += goals_table([])
    heading = section[0]
    at = lines.index("## Goals")
    if heading in lines:
        at = lines.index(heading)
        end = next((i for i in range(at + 1, len(lines)) if lines[i].startswith("## ")), len(lines))
        del lines[at:end]
    lines[at:at] = section
    texts = {g[0] for g in goals}
    lines = [line for line in lines if not (line.startswith("| ") and line[2:].split(" | ")[0] in texts)]
    end = lines.index("## Goals") + 2
    while end < len(lines) and lines[end].startswith("|"):
        end += 1
    lines[end:end] = map(goal_row, goals)
    return "\n".join(lines).rstrip("\n") + "\n"


def plot(work, compile_results, sizes, opts, png):
    data = work / "compile.dat"
    with data.open("w") as f:
        for opt in opts:
            for checks in sizes:
                row = compile_results[(opt, checks)]
                f.write(f"{checks} " + " ".join(f"{row[fw][0]:.4f}" for fw in FRAMEWORKS + [EXPLICIT]) + "\n")
            f.write("\n\n")
    script = [
        "set terminal pngcairo size 1100,460 font ',10'" if png else "set terminal dumb",
        f"set output '{png}'" if png else "",
        "set multiplot layout 1,2",
        "set logscale xy", "set grid", "set key top left",
        "set xlabel 'passing checks in one translation unit'", "set ylabel 'compile time (s)'",
    ]
    for i, opt in enumerate(opts):
        script.append(f"set title 'compile time at {opt}'")
        script.append("plot " + ", ".join(
            f"'{data}' index {i} using 1:{j + 2} with linespoints title '{fw}'"
            for j, fw in enumerate(FRAMEWORKS + [EXPLICIT])))
    script.append("unset multiplot")
    run(["gnuplot"], input="\n".join(script).encode())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--smoke", action="store_true", help="smallest sizes, once each, nothing in docs/")
    parser.add_argument("--only", choices=["compile", "values", "require", "shapes", "command-line", "isolation", "protocol",
                                           "project", "sections"],
                        help="only this section, spliced into docs/benchmarks.md (with --smoke, into a copy)")
    args = parser.parse_args()

    if args.smoke:
        work = ROOT / "build" / "bench-smoke"
        sizes, opts, value_size = [(10, 10)], ["-O0"], (10, 10)
        reps, loop_n, proto_n, many_n, build_reps, report = (lambda c: 1), 10**4, 10**3, 10**3, 1, work / "benchmarks.md"
        select_n, isolate_n, project_sources = 10**3, 200, 2
    else:
        work = ROOT / "build" / "bench"
        sizes, opts, value_size = [(1, 1), (10, 1), (10, 10), (100, 10), (200, 10), (1000, 10)], ["-O0", "-O2"], (200, 10)
        reps, loop_n, proto_n, many_n, build_reps = (lambda c: 3 if c >= 10000 else 5), 10**7, 2 * 10**5, 10**6, 3
        select_n, isolate_n, project_sources = 10**5, 10**4, 50
        report = ROOT / "docs" / "benchmarks.md"
    if work.exists():
        shutil.rmtree(work)
    work.mkdir(parents=True)

    compiler = run([CXX, "--version"]).stdout.decode().splitlines()[0]
    png = (work if args.smoke else ROOT / "docs") / "benchmarks.png"
    measure = {
        "compile": lambda: compile_section(work, sizes, opts, reps, png),
        "values": lambda: value_checks(work, value_size, opts, reps, loop_n, build_reps, compiler),
        "require": lambda: require_checks(work, value_size, opts, reps, loop_n, build_reps, compiler),
        "shapes": lambda: shapes(work, opts, 3 * build_reps + 2),
        "command-line": lambda: command_line(work, select_n, build_reps),
        "isolation": lambda: isolation(work, isolate_n, build_reps),
        # A pipe's hand-overs between two processes vary from run to run; more rounds steady the median.
        "protocol": lambda: protocol(work, proto_n, 3 * build_reps),
        "project": lambda: project(work, opts, build_reps, project_sources),
        "sections": lambda: sections_scale(work, build_reps),
    }
    sections = [measure[args.only]()] if args.only else [section() for section in measure.values()]
    if args.only:
        # The rest of the document stays as the last full run left it; smoke figures judge nothing.
        spliced = (ROOT / "docs" / "benchmarks.md").read_text()
        for section, goals in sections:
            spliced = splice(spliced, section, [] if args.smoke else goals)
        write(report, spliced)
        print(f"wrote {report}")
        return
    builds = clean_build(work, build_reps)
    print("clean build:", builds, flush=True)
    per_check = check_cost(work, loop_n, build_reps)
    print("ns per check:", per_check, flush=True)
    memory = peak_memory(work, many_n)
    print("memory:", memory, flush=True)

    lines = [
        "# Benchmarks",
        "",
        f"Written by `bench/compare.sh` on {time.strftime('%Y-%m-%d')}: {compiler}, {os.cpu_count()} cores. "
        "Each figure is the median of interleaved runs; ratios are to tavo (higher is slower than tavo). "
        "Suites are generated: each test holds a `volatile int` and checks it with the framework's "
        "usual check (`TAVO_CHECK(a == b)`, `CHECK(a == b)`, `EXPECT_EQ(a, b)`). The compiles of one "
        "round run side by side, one process each; run-time measurements run one at a time.",
        "",
        *sections[0][0],
        "## Clean build of a three-test program",
        "",
        "Compile and link at -O2 of one source with three tests, the runner and `main` (GoogleTest links "
        "Debian's prebuilt `gtest_main`).",
        "",
        *framework_table(lambda fw: f"{builds[fw]:.2f} s ({ratio(builds[fw], builds['tavo'])})"),
        "",
        "## Run time",
        "",
        f"Per passing check: {loop_n:,} checks in a loop inside one test, at -O2, less a run with none.",
        "",
        *framework_table(lambda fw: f"{per_check[fw]:.2f} ns ({ratio(per_check[fw], per_check['tavo'])})"),
        "",
        "## Memory",
        "",
        f"Peak resident memory with {many_n:,} tests registered at run time (each framework's own "
        "registration call), and the growth per test over a run that registers none.",
        "",
        *framework_table(lambda fw: f"{memory[fw][0] / 1024:.1f} MiB, {memory[fw][1]:.0f} B/test"),
        "",
        *(line for section, _ in sections[1:] for line in section),
    ]
    if not args.smoke:
        goals = [
            ("a passing check costs at most 1/10 of doctest's", per_check["tavo"] * 10 <= per_check["doctest"],
             f"{per_check['doctest'] / max(per_check['tavo'], 1e-9):.0f}× cheaper"),
        ]
        lines += goals_table(sections[0][1] + goals + [g for _, section_goals in sections[1:] for g in section_goals])
    write(report, "\n".join(lines))
    print(f"wrote {report}")


if __name__ == "__main__":
    main()
