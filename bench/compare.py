"""Measures tavo beside doctest, Catch2 2.13, Catch2 3, GoogleTest, snitch and boost-ext/ut on
generated suites and writes docs/benchmarks.md with a plot. Run through bench/compare.sh, which
installs what it needs.

Every measurement runs the frameworks interleaved (one of each, then again), takes the median of
the repetitions and states each peer as a ratio to tavo. With --before DIR, every tavo column gets a
twin built from the tavo source tree DIR (an older commit's worktree), measured in the same rounds.
With --smoke only the smallest sizes run once each, into build/bench-smoke, to show that the script
still works. With --only SECTION only that section runs, and it and its goal rows replace the old
ones in docs/benchmarks.md.

The peers that are not Debian packages (snitch, ut, Catch2 3) come from ../shared/peers beside the
repository, or from TAVO_BENCH_PEERS; where one is missing the rows leave it out and say so."""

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
PEERS = Path(os.environ.get("TAVO_BENCH_PEERS", str(ROOT.parent / "shared" / "peers")))
# Prebuilt parts of peers (Catch2 3's amalgamated source), kept between runs as a package would be.
CACHE = ROOT / "build" / "bench-cache"
BEFORE = None  # with --before: the other tavo source tree, whose kinds get a "-before" twin

TAVO = "tavo"
# Compile cost only: tavo's tests written as plain functions and appended with push_back(TAVO(fn)),
# under the umbrella header, the form the IDE program uses.
EXPLICIT = "tavo-explicit"
# Compile cost only: TAVO_TEST under the umbrella header rather than the light registry header.
UMBRELLA = "tavo-umbrella"
# Value checks only: tavo's soft check of two values, beside the fatal one that "tavo" writes there,
# so that recording a failure and going on is costed apart from throwing.
EXPECT = "tavo-expect"
CATCH3 = "catch2-v3"
ALL_PEERS = ["doctest", "catch2", CATCH3, "gtest", "snitch", "ut"]
# The peers that come from the peers folder, by the file that shows each is there.
FOLDER_PEERS = {"snitch": "snitch/snitch_all.hpp", "ut": "ut/ut.hpp", CATCH3: "catch2-v3/catch_amalgamated.cpp"}
CXX = "g++"  # the compiler of everything but the compile tables, which take each of --cxx


def present(peer):
    return peer not in FOLDER_PEERS or (PEERS / FOLDER_PEERS[peer]).is_file()


def peers(among=ALL_PEERS):
    return [p for p in among if present(p)]


def twin(kind):
    return kind + "-before"


def base(kind):
    return kind[: -len("-before")] if kind.endswith("-before") else kind


def tree(kind):
    return BEFORE if kind.endswith("-before") else ROOT


def is_tavo(kind):
    return base(kind).startswith("tavo")


def with_twins(kinds):
    """The kinds, each of tavo's followed by its twin from the --before tree when there is one."""
    out = []
    for k in kinds:
        out.append(k)
        if BEFORE is not None and is_tavo(k):
            out.append(twin(k))
    return out


def tavo_kinds(kinds):
    return [k for k in kinds if is_tavo(k)]


# --- generated sources --------------------------------------------------------------------------

HEADERS = {
    TAVO: "#include <tavo/tavo_registry.hpp>\n",
    EXPLICIT: "#include <tavo/tavo.hpp>\n",
    UMBRELLA: "#include <tavo/tavo.hpp>\n",
    EXPECT: "#include <tavo/tavo_registry.hpp>\n",
    "doctest": "#include <doctest/doctest.h>\n",
    "catch2": "#include <catch2/catch.hpp>\n",
    CATCH3: "#include <catch_amalgamated.hpp>\n",
    "gtest": "#include <gtest/gtest.h>\n",
    "snitch": "#include <snitch_all.hpp>\n",
    "ut": "#include <ut.hpp>\n",
}


# How each kind checks that `actual` equals `expected`, by form: "truth" is each framework's usual
# check, "value" its check of two values (Catch2 and snitch have none, so they keep CHECK(a == b)
# there), "require" a condition written as C++ that shows its values on failure.
CHECKS = {
    "truth": {TAVO: "TAVO_CHECK({a} == {e});", EXPLICIT: "TAVO_CHECK({a} == {e});", UMBRELLA: "TAVO_CHECK({a} == {e});",
              "doctest": "CHECK({a} == {e});", "catch2": "CHECK({a} == {e});", CATCH3: "CHECK({a} == {e});",
              "gtest": "EXPECT_EQ({a}, {e});", "snitch": "CHECK({a} == {e});", "ut": "expect({a} == {e});"},
    "value": {TAVO: "TAVO_CHECK_EQUAL({e}, {a});", EXPECT: "TAVO_EXPECT_EQUAL({e}, {a});",
              "doctest": "CHECK_EQ({a}, {e});", "catch2": "CHECK({a} == {e});", CATCH3: "CHECK({a} == {e});",
              "gtest": "EXPECT_EQ({a}, {e});", "snitch": "CHECK({a} == {e});", "ut": "expect(eq({a}, {e}));"},
    "require": {TAVO: "TAVO_REQUIRE({a} == {e});", "doctest": "CHECK({a} == {e});", "catch2": "CHECK({a} == {e});",
                CATCH3: "CHECK({a} == {e});", "snitch": "CHECK({a} == {e});"},
}


def check(kind, actual, expected, form="truth"):
    return CHECKS[form][base(kind)].format(a=actual, e=expected)


def header(kind, form):
    b = base(kind)
    # tavo's checks of two numbers live in a header of their own, so the truth form is measured
    # without it.
    extra = "#include <tavo/tavo_compare.hpp>\n" if form == "value" and b in (TAVO, EXPECT) else ""
    if form == "require" and b == TAVO:
        extra = "#include <tavo/tavo_require.hpp>\n"
    return HEADERS[b] + extra


def test_open(kind, name):
    return {
        TAVO: f"TAVO_TEST({name}) {{",
        EXPLICIT: f"void {name}() {{",
        UMBRELLA: f"TAVO_TEST({name}) {{",
        EXPECT: f"TAVO_TEST({name}) {{",
        "doctest": f'TEST_CASE("{name}") {{',
        "catch2": f'TEST_CASE("{name}") {{',
        CATCH3: f'TEST_CASE("{name}") {{',
        "gtest": f"TEST(Bench, {name}) {{",
        "snitch": f'TEST_CASE("{name}") {{',
        "ut": f'"{name}"_test = [] {{',
    }[base(kind)]


def test_close(kind):
    return "};" if base(kind) == "ut" else "}"


def tests_text(kind, tests):
    """The tests given as (name, body lines) pairs in the kind's words; ut's go in a suite, as ut
    registers them."""
    out = []
    for name, body in tests:
        out.append(test_open(kind, name))
        out.extend("    " + line for line in body)
        out.append(test_close(kind))
    if base(kind) == "ut":
        out = ['static boost::ut::suite<"bench"> bench_suite = [] {', "using namespace boost::ut;", *out, "};"]
    return out


def checks_tu(kind, tests, checks, form="truth"):
    """One translation unit of `tests` tests with `checks` passing checks each; no main."""
    bodies = [(f"t{t}", [f"volatile int v = {t};"] + [check(kind, f"v + {c}", t + c, form) for c in range(checks)])
              for t in range(tests)]
    out = [header(kind, form), *tests_text(kind, bodies)]
    if base(kind) == EXPLICIT:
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

SNITCH_MAIN = "#define SNITCH_IMPLEMENTATION\n#include <snitch_all.hpp>\n"

# A whole program's first lines; its tests follow, then its TAIL.
PROLOGUE = {
    TAVO: "#include <tavo/tavo.hpp>\n",
    "doctest": "#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN\n#include <doctest/doctest.h>\n",
    "catch2": "#define CATCH_CONFIG_MAIN\n#include <catch2/catch.hpp>\n",
    CATCH3: HEADERS[CATCH3],  # main is in the prebuilt part
    "gtest": "#include <gtest/gtest.h>\n",  # Debian's prebuilt gtest_main
    "snitch": SNITCH_MAIN,
    "ut": HEADERS["ut"],
}
TAIL = {TAVO: TAVO_MAIN, "ut": "int main() {}\n"}


def program(kind, bodies):
    """A whole program: the tests given as (name, body lines) pairs, and the framework's main."""
    b = base(kind)
    return "\n".join([PROLOGUE[b], "#include <cstdlib>", *tests_text(kind, bodies), TAIL.get(b, "")]) + "\n"


def three_tests(kind):
    return program(kind, [(f"t{i}", ["volatile int v = 1;", check(kind, "v", 1)]) for i in range(3)])


def check_loop(kind, form="truth"):
    """One test running BENCH_N passing checks, without main; N comes from the environment so
    nothing folds."""
    # ut's eq takes no volatile value: it gets the value read.
    actual = "int(v)" if base(kind) == "ut" and form == "value" else "v"
    body = ["static volatile int v = 1;", 'long const n = std::atol(std::getenv("BENCH_N"));',
            "for (long i = 0; i < n; ++i) {", "    " + check(kind, actual, 1, form), "}"]
    return "\n".join([header(kind, form), "#include <cstdlib>", *tests_text(kind, [("loop", body)])]) + "\n"


# Each framework's main on its own, compiled once and linked to the programs that need one.
MAIN_ONLY = {
    TAVO: TAVO_MAIN,
    EXPECT: TAVO_MAIN,
    "doctest": "#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN\n#include <doctest/doctest.h>\n",
    "catch2": "#define CATCH_CONFIG_MAIN\n#include <catch2/catch.hpp>\n",
    CATCH3: None,  # the prebuilt amalgamated source holds it
    "gtest": None,  # Debian's prebuilt gtest_main
    "snitch": SNITCH_MAIN,
    "ut": "int main() {}\n",
}


# Programs of many empty tests named test0, test1, ... registered at run time, each framework's own
# way: BENCH_N of them (or BENCH_DEFAULT_N, for CTest's runs); with BENCH_REGISTER_ONLY set the
# program ends once they are registered, otherwise the framework's main runs them.
MANY_PRELUDE = """#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#ifndef BENCH_DEFAULT_N
#define BENCH_DEFAULT_N 0
#endif
static long bench_n() {
    char const* text = std::getenv("BENCH_N");
    return text != nullptr ? std::atol(text) : BENCH_DEFAULT_N;
}
static bool register_only() { return std::getenv("BENCH_REGISTER_ONLY") != nullptr; }
static void empty() {}
// For the frameworks that keep a pointer to the name: every name in one buffer of the program's.
static inline char const* kept_name(long i, long n, int* length = nullptr) {
    static std::vector<char> names(static_cast<std::size_t>(n) * 12 + 1);
    char* name = &names[static_cast<std::size_t>(i) * 12];
    int const written = std::snprintf(name, 12, "test%ld", i);
    if (length != nullptr) *length = written;
    return name;
}
"""

# Catch2 2.13 and 3 register a test alike; each then runs its own main.
CATCH_REGISTER = """    long const n = bench_n();
    for (long i = 0; i < n; ++i) {
        std::string const name = "test" + std::to_string(i);
        new Catch::AutoReg(Catch::makeTestInvoker(&empty), CATCH_INTERNAL_LINEINFO, Catch::StringRef(),
                           Catch::NameAndTags{name.c_str(), ""});
    }
    if (register_only())
"""

MANY = {
    TAVO: """#include <tavo/tavo.hpp>
#include <tavo/tavo_main.hpp>
{prelude}
int main(int argc, char** argv) {
    long const n = bench_n();
    tavo::suite s;
    for (long i = 0; i < n; ++i)
        s.push_back(tavo::test(&empty, "test" + std::to_string(i)));
    if (register_only())
        return s.size() == static_cast<unsigned long>(n) ? 0 : 1;
    return tavo::main(argc, argv, s, "Bench");
}
""",
    "doctest": """#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>
{prelude}
int main(int argc, char** argv) {
    long const n = bench_n();
    for (long i = 0; i < n; ++i)
        doctest::detail::regTest(doctest::detail::TestCase(&empty, __FILE__, static_cast<unsigned>(i),
                                 doctest_detail_test_suite_ns::getCurrentTestSuite()) * kept_name(i, n));
    if (register_only())
        return 0;
    doctest::Context context(argc, argv);
    return context.run();
}
""",
    "catch2": """#define CATCH_CONFIG_RUNNER
#include <catch2/catch.hpp>
{prelude}
int main(int argc, char** argv) {
""" + CATCH_REGISTER + """        return 0;
    return Catch::Session().run(argc, argv);
}
""",
    # Catch2 3's main is in its prebuilt part, so the tests are registered before it starts.
    CATCH3: """#include <catch_amalgamated.hpp>
{prelude}
static int const registered = [] {
""" + CATCH_REGISTER + """        std::exit(0);
    return 0;
}();
""",
    "gtest": """#include <gtest/gtest.h>
{prelude}
class Empty : public testing::Test { void TestBody() override {} };
int main(int argc, char** argv) {
    long const n = bench_n();
    for (long i = 0; i < n; ++i)
        testing::RegisterTest("Bench", ("test" + std::to_string(i)).c_str(), nullptr, nullptr, __FILE__, __LINE__,
                              []() -> testing::Test* { return new Empty; });
    if (register_only())
        return 0;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
""",
    "snitch": """#define SNITCH_IMPLEMENTATION
#define SNITCH_DEFINE_MAIN 0
#include <snitch_all.hpp>
{prelude}
int main(int argc, char** argv) {
    long const n = bench_n();
    for (long i = 0; i < n; ++i) {
        int length = 0;
        char const* name = kept_name(i, n, &length);
        snitch::tests.add({std::string_view(name, static_cast<std::size_t>(length)), {}}, SNITCH_CURRENT_LOCATION,
                          &empty);
    }
    if (register_only())
        return 0;
    return snitch::main(argc, argv);
}
""",
    # ut runs a test where it is declared: there is no registry to fill apart from running.
    "ut": """#include <ut.hpp>
{prelude}
int main() {
    long const n = bench_n();
    for (long i = 0; i < n; ++i)
        boost::ut::test("test" + std::to_string(i)) = [] {};
    return 0;
}
""",
}


def many_source(kind):
    return MANY[base(kind)].replace("{prelude}", MANY_PRELUDE)


PROTOCOL_TAVO = """#include <cstdlib>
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
    tavo::ide_listener lis;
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


def std_flag(kind):
    return "-std=c++20" if base(kind) in ("snitch", "ut") else "-std=c++17"


def flags(kind):
    """The compiler's flags for a kind's sources, its language standard included."""
    b = base(kind)
    extra = {
        "gtest": ["-pthread"],
        CATCH3: [f"-I{PEERS / 'catch2-v3'}"],
        "snitch": [f"-I{PEERS / 'snitch'}"],
        "ut": [f"-I{PEERS / 'ut'}"],
    }.get(b, [])
    if is_tavo(kind):
        extra = [f"-I{tree(kind)}"]
    return [std_flag(kind), *extra]


def libs(kind):
    return ["-lgtest_main", "-lgtest", "-pthread"] if base(kind) == "gtest" else []


def run(cmd, **kw):
    kw.setdefault("stdout", subprocess.PIPE)
    result = subprocess.run(cmd, stderr=subprocess.PIPE, **kw)
    if result.returncode != 0:
        sys.exit(f"failed: {' '.join(map(str, cmd))}\n{result.stderr.decode(errors='replace')[-3000:]}")
    return result


def timed(cmd, **kw):
    start = time.perf_counter()
    run(cmd, **kw)
    return time.perf_counter() - start


def quiet(cmd):
    """A shell command line that runs cmd with standard output to /dev/null."""
    return ["sh", "-c", '"$0" "$@" > /dev/null', *map(str, cmd)]


def write(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    if not path.exists() or path.read_text() != text:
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


def catch3_object(cxx, opt):
    """Catch2 3's amalgamated source compiled with these flags, its main included: its prebuilt
    part, built once (outside every timed compile) and kept in build/bench-cache."""
    src = PEERS / "catch2-v3" / "catch_amalgamated.cpp"
    obj = CACHE / f"catch_amalgamated-{Path(cxx).name}{opt}.o"
    if not obj.exists() or obj.stat().st_mtime < src.stat().st_mtime:
        CACHE.mkdir(parents=True, exist_ok=True)
        partial = obj.with_suffix(".partial.o")
        run([cxx, "-std=c++17", opt, f"-I{src.parent}", "-c", str(src), "-o", str(partial)])
        partial.rename(obj)
    return obj


def main_objects(work, kind, cxx=None, opt="-O2"):
    """The objects that give a program of this kind its main, compiled beforehand."""
    cxx = cxx or CXX
    b = base(kind)
    if b == CATCH3:
        return [catch3_object(cxx, opt)]
    if MAIN_ONLY.get(b) is None:
        return []
    obj = work / f"main_{kind}-{Path(cxx).name}{opt}.o"
    if not obj.exists():
        src = write(work / f"main_{kind}.cpp", MAIN_ONLY[b])
        run([cxx, opt, *flags(kind), "-c", str(src), "-o", str(obj)])
    return [obj]


def prebuilt(work, kind, opt="-O2"):
    """Catch2 3's prebuilt part, for its whole programs; the others' hold their main."""
    return main_objects(work, kind, CXX, opt) if base(kind) == CATCH3 else []


def compile_cost(work, cxx, sizes, opts, reps, kinds, form="truth", floor=False):
    """(opt, tests, checks) -> kind -> (seconds, object bytes) for one TU of tests x checks; with
    `floor`, also "empty": an empty source, compiled among them, the least any unit costs."""
    results = {}
    tag = Path(cxx).name
    for opt in opts:
        for tests, checks in sizes:
            name = f"tu_{form}_{{}}_{tests}x{checks}"
            srcs = {k: write(work / (name.format(k) + ".cpp"), checks_tu(k, tests, checks, form)) for k in kinds}
            objs = {k: work / (name.format(k) + f"-{tag}{opt}.o") for k in kinds}

            keys = kinds + ["empty"] if floor else kinds
            if floor:
                srcs["empty"] = write(work / "empty.cpp", "")
                objs["empty"] = work / f"empty-{tag}{opt}.o"

            def once(k):
                k_flags = flags(k) if k != "empty" else ["-std=c++17"]
                return timed([cxx, opt, *k_flags, "-c", str(srcs[k]), "-o", str(objs[k])])

            secs = interleaved(reps(tests * checks), keys, once, together=True)
            results[(opt, tests, checks)] = {k: (secs[k], objs[k].stat().st_size) for k in keys}
            print(f"compile {tag} {form} {opt} {tests}x{checks}: " +
                  ", ".join(f"{k} {secs[k]:.2f}s" for k in kinds), flush=True)
    return results


def build(work, name, kind, source, c=False, objects=(), defines=()):
    src = write(work / (name + (".c" if c else ".cpp")), source)
    exe = work / name
    if c:
        run(["gcc", "-O2", str(src), "-o", str(exe)])
    else:
        run([CXX, "-O2", *flags(kind), *defines, str(src), *map(str, objects), "-o", str(exe), *libs(kind)])
    return exe


def run_env(n, **more):
    return dict(os.environ, BENCH_N=str(n), **more)


def loop_count(exe, target, least):
    """A count of checks that makes the loop run for about `target` seconds, from one run of
    `least` (so that a check of a fraction of a nanosecond is not lost in the start-up)."""
    secs = timed([str(exe)], env=run_env(least))
    base_secs = timed([str(exe)], env=run_env(0))
    per = max(secs - base_secs, 1e-4) / least
    return int(min(max(target / per, least), 10**10))


def check_cost(work, kinds, reps, form="truth", least=10**6, target=0.4):
    """kind -> (nanoseconds per passing check, the count looped), from runs of a loop of checks
    and of none; the count is sized so that each loop takes about `target` seconds."""
    exes = parallel(lambda k: build(work, f"loop_{form}_{k}", k, check_loop(k, form),
                                    objects=main_objects(work, k)), kinds)
    counts = {k: loop_count(exes[k], target, least) if target else least for k in kinds}
    keys = [(k, c) for k in kinds for c in (0, counts[k])]
    secs = interleaved(reps, keys, lambda key: timed(quiet([exes[key[0]]]), env=run_env(key[1])))
    return {k: (max(secs[(k, counts[k])] - secs[(k, 0)], 0.0) / counts[k] * 1e9, counts[k]) for k in kinds}


def write_calls(work, exe, n):
    """The write(2) calls a program makes with standard output a pipe, as strace counts them."""
    trace = work / (exe.name + ".strace")
    run(["sh", "-c", f'strace -e trace=write -o "{trace}" "{exe}" | cat > /dev/null'], env=run_env(n))
    return sum(1 for line in trace.read_text().splitlines() if line.startswith("write("))


# --- report helpers -----------------------------------------------------------------------------


def ratio(x, base_value):
    return f"{x / base_value:.1f}×" if base_value > 0 else "-"


def framework_table(cell, kinds):
    """A one-row table with a column per kind; cell(kind) gives each entry."""
    return ["| " + " | ".join(kinds) + " |", "|" + " ---: |" * len(kinds),
            "| " + " | ".join(cell(k) for k in kinds) + " |"]


def compiler_name(cxx):
    return run([cxx, "--version"]).stdout.decode().splitlines()[0]


def compile_table(results, kinds, objects, peer_kinds):
    """A row per (flags, size) of compile_cost: every kind's seconds, each peer as a ratio to tavo,
    and the objects' sizes."""
    if all("empty" in row for row in results.values()):
        kinds = ["empty"] + kinds  # the floor: an empty source
    lines = ["| flags | tests × checks | " + " | ".join(f"{k} (s)" for k in kinds) + " | " +
             " | ".join(f"{k} / tavo" for k in peer_kinds) + " | " +
             " | ".join(f"{k} object (KiB)" for k in objects) + " |",
             "| --- | ---: |" + " ---: |" * (len(kinds) + len(peer_kinds) + len(objects))]
    for (opt, tests, checks), row in results.items():
        lines.append(f"| {opt} | {tests} × {checks} | " + " | ".join(f"{row[k][0]:.2f}" for k in kinds) + " | " +
                     " | ".join(ratio(row[k][0], row[TAVO][0]) for k in peer_kinds) + " | " +
                     " | ".join(f"{row[k][1] / 1024:.0f}" for k in objects) + " |")
    return lines


def compile_goal(tag, results, peer_kinds, what="every compile row"):
    """The goal of every compile row: the fastest peer takes at least 2x tavo's time, or tavo is
    within 0.02 s of the empty source."""
    worst, worst_row, ok, least = None, None, True, None
    for key, row in results.items():
        fastest = min(row[k][0] for k in peer_kinds)
        over_floor = row[TAVO][0] - row["empty"][0] if "empty" in row else None
        met = fastest >= 2 * row[TAVO][0] or (over_floor is not None and over_floor <= 0.02)
        ok = ok and met
        r = fastest / row[TAVO][0]
        least = r if least is None else min(least, r)
        if not met and (worst is None or r < worst):
            worst, worst_row = r, key
    measured = f"the fastest peer {least:.1f}× at the least" if ok else f"{worst:.1f}× at {worst_row[0]} {worst_row[1]} × {worst_row[2]}"
    return (f"{what} ({tag}): the fastest peer takes at least 2× tavo's time, or tavo is within 0.02 s of the "
            "empty source", ok, measured)


# --- sections -----------------------------------------------------------------------------------


class Setup:
    """What a run measures: sizes and repetitions (smaller with --smoke), the compilers."""

    def __init__(self, smoke, compilers):
        self.smoke = smoke
        self.compilers = compilers
        if smoke:
            self.sizes, self.opts, self.value_size = [(10, 10)], ["-O0"], (10, 10)
            self.reps = lambda checks: 1
            self.runs, self.loop_least, self.loop_target = 1, 10**4, 0.0
            self.proto_n, self.memory_n, self.many_n, self.parallel_n = 10**3, 10**3, 10**3, 200
            self.select_n, self.isolate_n, self.project_sources, self.section_sizes = 10**3, 200, 2, (10, 100)
        else:
            # 1,000 tests of 10 checks and more cost Catch2 minutes each at -O2; the largest unit is 2,000.
            self.sizes = [(1, 1), (10, 1), (10, 10), (100, 10), (200, 10), (1000, 1)]
            self.opts, self.value_size = ["-O0", "-O2"], (200, 10)
            # The units of 1,000 checks and more take Catch2 and snitch a minute or more at -O2: one round
            # of those keeps the whole run near half an hour.
            self.reps = lambda checks: 3 if checks < 1000 else 1
            self.runs, self.loop_least, self.loop_target = 3, 10**7, 0.4
            self.proto_n, self.memory_n, self.many_n, self.parallel_n = 2 * 10**5, 10**6, 10**5, 4000
            self.select_n, self.isolate_n, self.project_sources, self.section_sizes = 10**5, 10**4, 50, (1000, 10000)


def flags_note():
    """The flags each kind gets, for the document's header."""
    parts = ["tavo, doctest, Catch2 2.13, Catch2 3 and GoogleTest `-std=c++17`; snitch and ut `-std=c++20`"]
    parts.append("tavo `-I` its source tree (and, as `*-before`, the --before tree's); GoogleTest `-pthread` and "
                 "Debian's prebuilt `-lgtest_main -lgtest`")
    if present(CATCH3):
        parts.append("Catch2 3's amalgamated `catch_amalgamated.cpp` compiled once per compiler and flags (outside "
                     "the timed compiles, as a package is) and linked, its `main` included")
    if present("snitch"):
        parts.append("snitch header-only (`SNITCH_IMPLEMENTATION` in the source with main; the programs of many "
                     "tests raise `SNITCH_MAX_TEST_CASES` to their count, the sections program "
                     "`SNITCH_MAX_NESTED_SECTIONS`)")
    if present("ut"):
        parts.append("ut header-only (`int main() {}`; its tests run from their suites)")
    return "; ".join(parts) + "."


def compile_section(work, setup, png):
    """The "## Compile time..." section: one unit of each size, a table per compiler, the plot, and
    their goals."""
    kinds = with_twins([TAVO, EXPLICIT, UMBRELLA]) + peers()
    pk = peers()
    lines = [
        "## Compile time and object size of one translation unit",
        "",
        "Units of N tests of M passing checks each (sizes " + ", ".join(f"{t} × {c}" for t, c in setup.sizes) +
        "); the translation unit holds the tests only, registered the framework's usual way (`TAVO_TEST` with "
        "`tavo/tavo_registry.hpp` alone, `TEST_CASE`, `TEST`, ut's `\"name\"_test` in a suite); `main` is "
        "elsewhere. `empty` is an empty source, the least any unit costs. "
        f"`{UMBRELLA}` is the same `TAVO_TEST`s under the umbrella header `tavo/tavo.hpp`; "
        f"`{EXPLICIT}` the same tests as plain functions appended with `push_back(TAVO(fn))` in the "
        f"unit, under the umbrella header. Each round compiles all kinds side by side; {setup.reps(0)} rounds of "
        f"the units under 1,000 checks, {setup.reps(1000)} of the others.",
        "",
    ]
    goals = []
    for i, cxx in enumerate(setup.compilers):
        results = compile_cost(work, cxx, setup.sizes, setup.opts, setup.reps, kinds, floor=True)
        if i == 0 and png is not None:
            plot(work, results, setup.opts, [TAVO, UMBRELLA, EXPLICIT] + pk, png)
        tag = Path(cxx).name
        lines += [f"### {compiler_name(cxx)}", "", *compile_table(results, kinds, [TAVO] + pk, pk), ""]
        if i == 0:
            lines += ["![compile time against size](benchmarks.png)", ""]
        goals.append(compile_goal(tag, results, pk))
        for opt in setup.opts:
            if (opt, 200, 10) in results and opt == "-O0":
                row = results[(opt, 200, 10)]
                goals.append((f"2,000 TAVO_CHECKs under the umbrella header compile at {opt} ({tag}) in at most "
                              "0.25× doctest's time", row[UMBRELLA][0] <= 0.25 * row["doctest"][0],
                              f"{row[UMBRELLA][0] / row['doctest'][0]:.2f}×"))
    return lines, goals


def clean_build(work, setup):
    """The "## Clean build..." section: compile and link of a three-test program."""
    kinds = with_twins([TAVO]) + peers()
    srcs = {k: write(work / f"three_{k}.cpp", three_tests(k)) for k in kinds}
    objects = {k: prebuilt(work, k) for k in kinds}

    def once(k):
        exe = work / f"three_{k}"
        secs = timed([CXX, "-O2", *flags(k), str(srcs[k]), *map(str, objects[k]), "-o", str(exe), *libs(k)])
        run([str(exe)], stdout=subprocess.DEVNULL)  # it must build a program that runs and passes
        return secs

    builds = interleaved(setup.runs, kinds, once, together=True)
    print("clean build:", builds, flush=True)
    lines = [
        "## Clean build of a three-test program",
        "",
        "Compile and link at -O2 of one source with three tests, the runner and `main` (GoogleTest links "
        "Debian's prebuilt `gtest_main`, Catch2 3 its prebuilt amalgamated part).",
        "",
        *framework_table(lambda k: f"{builds[k]:.2f} s ({ratio(builds[k], builds[TAVO])})", kinds),
        "",
    ]
    return lines, []


def run_cost(work, setup):
    """The "## Run time" section: a passing check in a loop, every kind, and its goal."""
    kinds = with_twins([TAVO]) + peers()
    per_check = check_cost(work, kinds, setup.runs, least=setup.loop_least, target=setup.loop_target)
    print("ns per check:", per_check, flush=True)
    lines = [
        "## Run time",
        "",
        "Per passing check: a loop of checks of a `static volatile int` inside one test, at -O2, less a run "
        "with none; each loop's count is sized beforehand to take about "
        f"{setup.loop_target:.1f} s (shown under each figure).",
        "",
        *framework_table(lambda k: f"{per_check[k][0]:.2f} ns ({ratio(per_check[k][0], per_check[TAVO][0])}), "
                                   f"{per_check[k][1]:,}", kinds),
        "",
    ]
    goals = []
    if peers():
        fastest = min(per_check[k][0] for k in peers())
        goals.append(("a passing check costs at most 0.6× the fastest peer's", per_check[TAVO][0] <= 0.6 * fastest,
                      f"{per_check[TAVO][0]:.2f} ns against {fastest:.2f} ns"))
    return lines, goals


def memory(work, setup):
    """The "## Memory" section: peak memory with many tests registered, and its goal."""
    n = setup.memory_n
    kinds = with_twins([TAVO]) + peers(["doctest", "catch2", CATCH3, "gtest", "snitch"])
    exes = parallel(lambda k: build(work, f"many_{k}", k, many_source(k), objects=prebuilt(work, k),
                                    defines=[f"-DSNITCH_MAX_TEST_CASES={n}"] if base(k) == "snitch" else []), kinds)

    def kib(k, count):
        out = run(["/usr/bin/time", "-f", "%M", str(exes[k])], env=run_env(count, BENCH_REGISTER_ONLY="1"))
        return int(out.stderr.decode().split()[-1])

    results = {}
    for k in kinds:
        full, empty = kib(k, n), kib(k, 0)
        results[k] = (full, (full - empty) * 1024 / n)
    print("memory:", results, flush=True)
    lines = [
        "## Memory",
        "",
        f"Peak resident memory with {n:,} tests registered at run time (each framework's own registration "
        "call), and the growth per test over a run that registers none. ut has no registry to fill: a test "
        "runs where it is declared.",
        "",
        *framework_table(lambda k: f"{results[k][0] / 1024:.1f} MiB, {results[k][1]:.0f} B/test", kinds),
        "",
    ]
    goals = [("memory per registered test stays at most 70 bytes", results[TAVO][1] <= 70,
              f"{results[TAVO][1]:.0f} B/test")]
    return lines, goals


def many_tests(work, setup):
    """The "## 100,000 empty tests" section: whole runs of a program of that many empty tests
    registered at run time, time and peak memory, and its goals."""
    n = setup.many_n
    kinds = with_twins([TAVO]) + peers()
    exes = parallel(lambda k: build(work, f"run_many_{k}", k, many_source(k), objects=prebuilt(work, k),
                                    defines=[f"-DSNITCH_MAX_TEST_CASES={n}"] if base(k) == "snitch" else []), kinds)
    rows = {}
    for k in kinds:
        if is_tavo(k):
            rows[f"{k}, in process"] = [exes[k], "--in-process", "--reporter", "plain"]
            rows[f"{k}, supervised"] = [exes[k], "--reporter", "plain"]
        else:
            rows[k] = [exes[k]]
    peak = {}

    def once(row):
        out = work / "time.out"
        secs = timed(["/usr/bin/time", "-f", "%M", "-o", str(out), *quiet(rows[row])], env=run_env(n))
        peak.setdefault(row, []).append(int(out.read_text().split()[-1]))
        return secs

    secs = interleaved(setup.runs, list(rows), once)
    print("many tests:", secs, flush=True)
    lines = [
        f"## {n:,} empty tests",
        "",
        f"Whole runs of a program that registers {n:,} empty tests named `test0`, `test1`, ... at run time (each "
        "framework's own registration call; ut declares each in a loop and runs it there) and runs them "
        "through the framework's own main, standard output to /dev/null. tavo runs under `tavo::main` with "
        "`--reporter plain` (failures and a closing count, as the peers' default reporters write for passing "
        "tests), in process (`--in-process`) and supervised (the default: one worker process). Peak memory "
        "as `/usr/bin/time` tells it.",
        "",
        "| run | time | per test | peak memory |",
        "| --- | ---: | ---: | ---: |",
        *(f"| {row} | {secs[row]:.3f} s | {secs[row] / n * 1e6:.2f} µs | "
          f"{statistics.median(peak[row]) / 1024:.1f} MiB |" for row in rows),
        "",
    ]
    goals = []
    if present("snitch"):
        snitch = secs["snitch"]
        goals += [
            (f"{n:,} empty tests in process take at most snitch's time", secs[f"{TAVO}, in process"] <= snitch,
             f"{secs[f'{TAVO}, in process'] / snitch:.2f}× snitch's"),
            (f"{n:,} empty tests supervised take at most 2× snitch's time", secs[f"{TAVO}, supervised"] <= 2 * snitch,
             f"{secs[f'{TAVO}, supervised'] / snitch:.2f}× snitch's"),
        ]
    return lines, goals


# CTest projects of a program of BENCH_DEFAULT_N empty tests, each test registered with CTest by the
# framework's own discovery, as IDEs and CMake users run them.
CTEST_SETUP = {
    TAVO: "add_subdirectory({tree} tavo)\n{exe}\ntarget_link_libraries(prog PRIVATE tavo::tavo)\n"
          "tavo_discover_tests(TARGET prog DISCOVERY_TIMEOUT 60)\n",
    "doctest": "find_package(doctest REQUIRED)\ninclude(${{doctest_DIR}}/doctest.cmake)\n{exe}\n"
               "target_link_libraries(prog PRIVATE doctest::doctest)\ndoctest_discover_tests(prog)\n",
    "catch2": "find_package(Catch2 REQUIRED)\ninclude(${{Catch2_DIR}}/Catch.cmake)\n{exe}\n"
              "target_link_libraries(prog PRIVATE Catch2::Catch2)\ncatch_discover_tests(prog)\n",
    CATCH3: "include({peers}/catch2-v3/Catch.cmake)\n{exe}\ntarget_include_directories(prog PRIVATE {peers}/catch2-v3)\n"
            "target_link_libraries(prog PRIVATE {catch3})\ncatch_discover_tests(prog DISCOVERY_TIMEOUT 60)\n",
    "gtest": "find_package(GTest REQUIRED)\ninclude(GoogleTest)\n{exe}\ntarget_link_libraries(prog PRIVATE GTest::gtest)\n"
             "gtest_discover_tests(prog DISCOVERY_TIMEOUT 60)\n",
}


def ctest_tree(work, kind, n):
    """A CMake project of the program of n empty tests, configured and built (discovery included)."""
    top = work / f"ctest_{kind}"
    write(top / "main.cpp", many_source(kind))
    body = CTEST_SETUP[base(kind)].format(
        tree=tree(kind), peers=PEERS, catch3=catch3_object(CXX, "-O2") if base(kind) == CATCH3 else "",
        exe=f"add_executable(prog main.cpp)\ntarget_compile_definitions(prog PRIVATE BENCH_DEFAULT_N={n})")
    write(top / "CMakeLists.txt", "cmake_minimum_required(VERSION 3.20)\nproject(bench CXX)\n"
          "set(CMAKE_CXX_STANDARD 17)\nenable_testing()\n" + body)
    out = work / f"ctest_{kind}_build"
    run(["cmake", "-S", str(top), "-B", str(out), "-G", "Ninja", f"-DCMAKE_CXX_COMPILER={CXX}", "-DCMAKE_CXX_FLAGS=-O2",
         "-DCMAKE_BUILD_TYPE="])
    run(["cmake", "--build", str(out)])
    return out


def shard_commands(kind, exe, shards, n):
    """The commands (with their environments) that run one program's tests as `shards` shards."""
    b = base(kind)
    per = -(-n // shards)
    out = []
    for i in range(shards):
        env = {}
        if is_tavo(kind):
            cmd = [exe, "--reporter", "plain", "--shard-count", str(shards), "--shard-index", str(i)]
        elif b == CATCH3:
            cmd = [exe, "--shard-count", str(shards), "--shard-index", str(i)]
        elif b == "gtest":
            cmd, env = [exe], {"GTEST_TOTAL_SHARDS": str(shards), "GTEST_SHARD_INDEX": str(i)}
        elif b == "doctest":
            cmd = [exe, f"--first={i * per + 1}", f"--last={(i + 1) * per}"]
        else:
            return None
        out.append((cmd, env))
    return out


def at_once(commands):
    """Runs the commands at once, standard output to /dev/null, and gives the time until the last
    one ends."""
    start = time.perf_counter()
    procs = [subprocess.Popen(list(map(str, cmd)), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                              env=dict(os.environ, **env)) for cmd, env in commands]
    for proc, (cmd, _) in zip(procs, commands):
        _, err = proc.communicate()
        if proc.returncode != 0:
            sys.exit(f"failed: {' '.join(map(str, cmd))}\n{err.decode(errors='replace')[-3000:]}")
    return time.perf_counter() - start


def parallel_runs(work, setup):
    """The "## Parallel runs" section: a program of empty tests run in one process, as eight shards
    at once, with tavo's --jobs 8 and by ctest -j8 over each framework's CTest discovery; its goal."""
    n, shards = setup.parallel_n, 8
    kinds = with_twins([TAVO]) + peers(["doctest", "catch2", CATCH3, "gtest"])
    trees = parallel(lambda k: ctest_tree(work, k, n), kinds)
    exes = {k: trees[k] / "prog" for k in kinds}
    runs = {}
    for k in kinds:
        plain = ["--reporter", "plain"] if is_tavo(k) else []
        runs[(k, "one process")] = [([exes[k], *plain], {})]
        sharded = shard_commands(k, exes[k], shards, n)
        if sharded is not None:
            runs[(k, f"{shards} shards at once")] = sharded
        if is_tavo(k):
            runs[(k, f"--jobs {shards}")] = [([exes[k], *plain, "--jobs", str(shards)], {})]
        runs[(k, f"ctest -j{shards}")] = [(["ctest", "--test-dir", trees[k], f"-j{shards}"], {})]
    # CTest starts a process a test, about 20 s a round for 4,000 tests: one round of those.
    ctest_keys = [key for key in runs if key[1].startswith("ctest")]
    secs = interleaved(setup.runs, [key for key in runs if key not in ctest_keys], lambda key: at_once(runs[key]))
    secs.update(interleaved(1, ctest_keys, lambda key: at_once(runs[key])))
    print("parallel:", secs, flush=True)
    columns = ["one process", f"{shards} shards at once", f"--jobs {shards}", f"ctest -j{shards}"]

    def cell(k, c):
        return f"{secs[(k, c)]:.3f} s ({secs[(k, c)] / n * 1e6:.1f} µs)" if (k, c) in secs else "-"

    lines = [
        "## Parallel runs",
        "",
        f"A program of {n:,} empty tests registered at run time, at -O2, whole runs with standard output to "
        f"/dev/null (per test in brackets): in one process; as {shards} shards of the same program at once "
        "(tavo's and Catch2 3's `--shard-count`/`--shard-index`, GoogleTest's `GTEST_TOTAL_SHARDS`/"
        "`GTEST_SHARD_INDEX`, doctest's `--first`/`--last`; Catch2 2.13, snitch and ut have no shards); tavo "
        f"with `--jobs {shards}`; and `ctest -j{shards}` over the tests each framework's CMake module registered "
        "(`tavo_discover_tests`, `doctest_discover_tests`, Catch2's `catch_discover_tests`, "
        "`gtest_discover_tests`), one process per test. tavo runs supervised with `--reporter plain`, except "
        f"under CTest, where it runs as discovered. Medians of {setup.runs} rounds; `ctest` runs one round.",
        "",
        "| program | " + " | ".join(columns) + " |",
        "| --- |" + " ---: |" * len(columns),
        *(f"| {k} | " + " | ".join(cell(k, c) for c in columns) + " |" for k in kinds),
        "",
    ]
    jobs, sharded = secs[(TAVO, f"--jobs {shards}")], secs[(TAVO, f"{shards} shards at once")]
    goals = [(f"--jobs {shards} over {n:,} empty tests takes at most 1.5× {shards} shards' time",
              jobs <= 1.5 * sharded, f"{jobs / sharded:.2f}×")]
    return lines, goals


VALUE_KINDS = [TAVO, EXPECT]


def value_size_tables(work, setup, kinds, pk, form):
    """The unit of the value checks' size with its checks written as `form`, compiled by each
    compiler in turn: for each, the compiler's name as the goals tag it, the figures, and the
    lines of its table under a heading."""
    for cxx in setup.compilers:
        compiled = compile_cost(work, cxx, [setup.value_size], setup.opts, setup.reps, kinds, form)
        table = compile_table(compiled, kinds, kinds, pk)
        yield Path(cxx).name, compiled, [f"### {compiler_name(cxx)}", "", *table, ""]


def value_checks(work, setup):
    """The "## Value checks" section for one unit of tests x checks per compiler and a loop of
    checks, and its goals."""
    tests, checks = setup.value_size
    pk = peers()
    kinds = with_twins(VALUE_KINDS) + pk
    lines = [
        "## Value checks",
        "",
        f"The unit of {tests * checks:,} checks ({tests} tests of {checks}), each check written as a check of two "
        "values: `TAVO_CHECK_EQUAL(t + c, v + c)` (it throws on failure) for tavo, `TAVO_EXPECT_EQUAL` "
        f"(it records the failure and the test goes on) for `{EXPECT}`, `CHECK_EQ(v + c, t + c)` for "
        "doctest, `EXPECT_EQ` for GoogleTest, `expect(eq(v + c, t + c))` for ut and `CHECK(v + c == t + c)` "
        "for Catch2 2.13 and 3 and snitch, which have no check of two values. The kinds compile side by side.",
        "",
    ]
    goals = []
    for tag, compiled, table in value_size_tables(work, setup, kinds, pk, "value"):
        lines += table
        goals += [
            (f"{tests * checks:,} value checks (TAVO_CHECK_EQUAL) compile in at most 1/4 of doctest's CHECK_EQ "
             f"time at {opt} ({tag})", row[TAVO][0] * 4 <= row["doctest"][0],
             f"{row['doctest'][0] / row[TAVO][0]:.1f}× faster")
            for (opt, _, _), row in compiled.items()
        ]
        goals.append(compile_goal(tag, compiled, pk, f"{tests * checks:,} value checks"))
    per_check = check_cost(work, kinds, setup.runs, "value", setup.loop_least, setup.loop_target)
    print("ns per value check:", per_check, flush=True)
    lines += [
        "Per passing check: a loop of checks of `static volatile int v = 1` against 1 (`TAVO_CHECK_EQUAL(1, v)`, "
        "`TAVO_EXPECT_EQUAL(1, v)`, `CHECK_EQ(v, 1)`, `EXPECT_EQ(v, 1)`, `expect(eq(int(v), 1))`, `CHECK(v == 1)`) "
        f"inside one test, at -O2 ({CXX}), less a run with none; each loop's count is sized to take about "
        f"{setup.loop_target:.1f} s (shown under each figure).",
        "",
        *framework_table(lambda k: f"{per_check[k][0]:.2f} ns ({ratio(per_check[k][0], per_check[TAVO][0])}), "
                                   f"{per_check[k][1]:,}", kinds),
        "",
    ]
    if pk:
        fastest = min(per_check[k][0] for k in pk)
        goals += [(f"a passing {macro} costs at most 0.6× the fastest peer's value check", per_check[k][0] <= 0.6 * fastest,
                   f"{per_check[k][0]:.2f} ns against {fastest:.2f} ns")
                  for k, macro in ((TAVO, "TAVO_CHECK_EQUAL"), (EXPECT, "TAVO_EXPECT_EQUAL"))]
    return lines, goals


def require_checks(work, setup):
    """The "## TAVO_REQUIRE" section: one unit written `TAVO_REQUIRE(a == b)` beside the same with
    the peers' checks that show their values, compiled side by side, a loop of passing ones, and
    its goals."""
    tests, checks = setup.value_size
    pk = peers(["doctest", "catch2", CATCH3, "snitch"])
    kinds = with_twins([TAVO]) + pk
    lines = [
        "## TAVO_REQUIRE",
        "",
        f"The unit of {tests * checks:,} checks ({tests} tests of {checks}), each check a condition that shows its "
        "values when it fails: `TAVO_REQUIRE(v + c == t + c)` with `tavo/tavo_registry.hpp` and "
        "`tavo/tavo_require.hpp`, and `CHECK(v + c == t + c)` of doctest, Catch2 2.13 and 3 and snitch, which "
        "show them too. They compile side by side in each round.",
        "",
    ]
    goals = []
    for tag, compiled, table in value_size_tables(work, setup, kinds, pk, "require"):
        lines += table
        goals += [
            (f"{tests * checks:,} TAVO_REQUIRE(a == b) compile in at most 0.4× the time of doctest's CHECK(a == b) "
             f"at {opt} ({tag})", row[TAVO][0] <= 0.4 * row["doctest"][0], f"{row[TAVO][0] / row['doctest'][0]:.2f}×")
            for (opt, _, _), row in compiled.items()
        ]
    per_check = check_cost(work, kinds, setup.runs, "require", setup.loop_least, setup.loop_target)
    print("ns per TAVO_REQUIRE:", per_check, flush=True)
    lines += [
        "Per passing check: a loop of checks of `static volatile int v = 1` against 1 (`TAVO_REQUIRE(v == 1)`, "
        f"`CHECK(v == 1)`) inside one test, at -O2 ({CXX}), less a run with none.",
        "",
        *framework_table(lambda k: f"{per_check[k][0]:.2f} ns ({ratio(per_check[k][0], per_check[TAVO][0])})", kinds),
        "",
    ]
    goals.append(("a passing TAVO_REQUIRE costs at most 2 ns at -O2", per_check[TAVO][0] <= 2.0,
                  f"{per_check[TAVO][0]:.2f} ns"))
    return lines, goals


def trees():
    """tavo's kinds of whole programs: this tree, and the --before tree's twin."""
    return with_twins([TAVO])


def tree_source(kind, name):
    """A program of bench/ as the kind's tree has it."""
    return (tree(kind) / "bench" / name).read_text()


def protocol(work, setup):
    """The "## Protocol" section: n passing tests through the IDE listener against the floor, and its
    goal."""
    n, reps = setup.proto_n, 3 * setup.runs  # a pipe's hand-overs vary; more rounds steady the median
    exes = {k: build(work, f"protocol_{k}", k, PROTOCOL_TAVO) for k in trees()}
    exes["floor"] = build(work, "protocol_floor", None, PROTOCOL_FLOOR, c=True)
    outputs = {k: run([str(e)], env=run_env(min(n, 1000))).stdout for k, e in exes.items()}
    writes = {k: write_calls(work, e, min(n, 1000)) for k, e in exes.items()}
    if outputs[TAVO] != outputs["floor"]:
        sys.exit("the floor program does not write the listener's bytes")
    if writes[TAVO] != writes["floor"]:
        sys.exit(f"the floor program does not make the listener's write calls: {writes}")
    secs = interleaved(reps, list(exes), lambda k: timed(["sh", "-c", f'"{exes[k]}" | cat > /dev/null'], env=run_env(n)))
    print("protocol:", secs, flush=True)
    lines = [
        "## Protocol",
        "",
        f"Per test through the IDE listener: {n:,} passing tests, building the suite included, standard "
        "output a pipe, against a C program that writes the same bytes in the same number of write calls "
        "(both make two per test: one per record, its leading line end included; strace counts them "
        "before each run, and the run stops if they differ).",
        "",
        "| program | time | / floor | per test | write calls for 1,000 tests |",
        "| --- | ---: | ---: | ---: | ---: |",
        *(f"| {k} | {secs[k]:.3f} s | {secs[k] / secs['floor']:.2f}× | {secs[k] / n * 1e6:.2f} µs | {writes[k]:,} |"
          for k in exes),
        "",
    ]
    goals = [("the protocol runs within 1.15× of the floor", secs[TAVO] <= 1.15 * secs["floor"],
              f"{secs[TAVO] / secs['floor']:.2f}×")]
    return lines, goals


def shapes_tu(sections, tests=10, checks=10):
    """The compile table's unit of `tests` tests of `checks` checks under the light header: written
    with TAVO_TEST, or with TAVO_CASE and the checks inside a section."""
    out = [HEADERS[TAVO]]
    for t in range(tests):
        body = "\n".join(f"        TAVO_CHECK(v + {c} == {t + c});" for c in range(checks))
        if sections:
            out.append(f'TAVO_CASE("test {t}") {{\n    volatile int v = {t};\n    TAVO_SECTION("section {t}") {{\n'
                       f"{body}\n    }}\n}}")
        else:
            out.append(f"TAVO_TEST(t{t}) {{\n    volatile int v = {t};\n    {{\n{body}\n    }}\n}}")
    return "\n".join(out) + "\n"


def shapes(work, setup):
    """The "## Test shapes" section: a unit of 10 tests written as TAVO_TESTs beside the same tests
    as TAVO_CASEs with a section each, compiled side by side, and its goals."""
    reps = 3 * setup.runs + 2
    shapes_of = {"TAVO_TEST": False, "TAVO_CASE + TAVO_SECTION": True}
    srcs = {k: write(work / f"shapes_{i}.cpp", shapes_tu(v)) for i, (k, v) in enumerate(shapes_of.items())}
    keys = [(k, shape) for k in trees() for shape in shapes_of]
    rows, goals = [], []
    for opt in setup.opts:
        def once(key):
            k, shape = key
            obj = work / f"{srcs[shape].stem}-{k}{opt}.o"
            return timed([CXX, opt, *flags(k), "-c", str(srcs[shape]), "-o", str(obj)])

        secs = interleaved(reps, keys, once, together=True)
        print(f"shapes {opt}:", secs, flush=True)
        for k in trees():
            plain, shaped = secs[(k, "TAVO_TEST")], secs[(k, "TAVO_CASE + TAVO_SECTION")]
            rows.append(f"| {opt} | {k} | {plain:.3f} | {shaped:.3f} | {shaped / plain:.2f}× |")
            if k == TAVO:
                goals.append((f"10 TAVO_CASEs with 10 sections compile at {opt} within 1.2× of 10 TAVO_TESTs",
                              shaped <= 1.2 * plain, f"{shaped / plain:.2f}×"))
    lines = [
        "## Test shapes",
        "",
        "The compile table's unit of 10 tests of 10 checks under `tavo/tavo_registry.hpp`: written "
        "`TAVO_TEST(tN)`, and written `TAVO_CASE(\"test N\")` with the checks inside a `TAVO_SECTION`. They "
        f"compile side by side in each round ({CXX}).",
        "",
        "| flags | tree | TAVO_TEST (s) | TAVO_CASE + TAVO_SECTION (s) | ratio |",
        "| --- | --- | ---: | ---: | ---: |",
        *rows,
        "",
    ]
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


def command_line(work, setup):
    """The "## Command line" section: whole runs of a program of n tests, suite building included,
    and its goal."""
    n = setup.select_n
    exes = {k: build(work, f"select_{k}", k, tree_source(k, "select.cpp")) for k in trees()}
    runs_of = dict(selections(n))
    keys = [(k, label) for label in runs_of for k in exes]
    secs = interleaved(setup.runs, keys, lambda key: timed(quiet([exes[key[0]], *runs_of[key[1]]]), env=run_env(n)))
    print("command line:", secs, flush=True)
    lines = [
        "## Command line",
        "",
        f"Whole runs of a program of {n:,} passing tests named `groupG/testN` (100 a group) under "
        "`tavo::main`, building the suite included, standard output to /dev/null; selected tests also run.",
        "",
        "| run | command line | " + " | ".join(exes) + " |",
        "| --- | --- |" + " ---: |" * len(exes),
        *(f"| {label} | `{' '.join(args)}` | " + " | ".join(f"{secs[(k, label)]:.3f} s" for k in exes) + " |"
          for label, args in selections(n)),
        "",
    ]
    worst = max(secs[(TAVO, label)] for label in runs_of)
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


def isolation(work, setup):
    """The "## Supervision and isolation" section: a program of n passing tests under `tavo::main`,
    supervised (the default), in process and isolated, beside the floor of a bare process per test;
    and a run of tests that compute, on one worker and on eight; and its goals."""
    n, runs = setup.isolate_n, setup.runs
    exes = {k: build(work, f"isolate_{k}", k, tree_source(k, "select.cpp")) for k in trees()}
    floor = build(work, "fork_floor", None, FORK_FLOOR, c=True)
    isolated_n = max(n // 5, 1)
    modes = {
        "in process": (["--in-process"], n, {}),
        "supervised": ([], n, {}),
        "supervised, --timeout 60": (["--timeout", "60"], n, {}),
        "in process (isolated count)": (["--in-process"], isolated_n, {}),
        "isolated": (["--isolate"], isolated_n, {}),
        "isolated, --timeout 60": (["--isolate", "--timeout", "60"], isolated_n, {}),
        "in process, the first test holds 100 MB": (["--in-process"], isolated_n, {"BENCH_HOLD_MB": "100"}),
        "isolated, the first test holds 100 MB": (["--isolate"], isolated_n, {"BENCH_HOLD_MB": "100"}),
    }
    keys = [(k, mode) for mode in modes for k in exes] + [("floor", "floor")]

    def once(key):
        k, mode = key
        if k == "floor":
            return timed(quiet([floor]), env=run_env(isolated_n))
        args, count, env = modes[mode]
        return timed(quiet([exes[k], *args]), env=run_env(count, **env))

    # A fork's cost varies from round to round by more than what a timer adds; more rounds steady the median.
    secs = interleaved(3 * runs, keys, once)
    spin_n, spin_ms = 400, 10
    jobs = {"--jobs 1": ["--jobs", "1"], "--jobs 8": ["--jobs", "8"]}
    jobs_secs = interleaved(runs, [(k, j) for j in jobs for k in exes], lambda key: timed(
        quiet([exes[key[0]], *jobs[key[1]]]), env=run_env(spin_n, BENCH_SPIN_MS=str(spin_ms))))
    junit_n = 4000
    junit = {"quiet": {}, "after 10 MB of output": {"BENCH_PRINT_MB": "10"}}
    junit_secs = interleaved(runs, [(k, j) for j in junit for k in exes], lambda key: timed(
        quiet([exes[key[0]], "--in-process", "--reporter", "junit:/dev/null"]), env=run_env(junit_n, **junit[key[1]])))
    print("isolation:", secs, jobs_secs, junit_secs, flush=True)
    floor_per_test = secs[("floor", "floor")] / isolated_n * 1e6

    def per(k, mode, over=None):
        count = modes[mode][1]
        return (secs[(k, mode)] - (secs[(k, over)] if over else 0.0)) / count * 1e6

    lines = [
        "## Supervision and isolation",
        "",
        f"Whole runs of a program of passing tests under `tavo::main` with the IDE reporter, standard output to "
        f"/dev/null: {n:,} tests in process (`--in-process`) and supervised (the default, one worker process "
        f"that runs them all), with and without `--timeout`; {isolated_n:,} tests with `--isolate` (a worker "
        "forked for each test), with `--timeout`, and with a first test that allocates and keeps 100 MB. The "
        "floor is a C program that holds nothing else and forks as many children, each writing one byte to a "
        "pipe and waited for. No peer isolates each test in a process of its own.",
        "",
        "| run | tests | " + " | ".join(f"{k} time | {k} per test" for k in exes) + " |",
        "| --- | ---: |" + " ---: | ---: |" * len(exes),
        *(f"| {mode} | {modes[mode][1]:,} | " + " | ".join(f"{secs[(k, mode)]:.3f} s | {per(k, mode):.1f} µs"
                                                         for k in exes) + " |" for mode in modes),
        f"| floor | {isolated_n:,} | " + " | ".join(f"{secs[('floor', 'floor')]:.3f} s | {floor_per_test:.1f} µs"
                                                   for _ in exes) + " |",
        "",
    ]
    for k in exes:
        supervision = per(k, "supervised", "in process")
        timeout = per(k, "supervised, --timeout 60", "supervised")
        isolated = per(k, "isolated", "in process (isolated count)")
        isolated_timeout = per(k, "isolated, --timeout 60", "isolated")
        held = per(k, "isolated, the first test holds 100 MB", "in process, the first test holds 100 MB")
        speedup = jobs_secs[(k, "--jobs 1")] / jobs_secs[(k, "--jobs 8")]
        lines += [
            f"{k}: supervision costs {supervision:.1f} µs a test over the run in process, and `--timeout` "
            f"{timeout:.1f} µs a test over that (differences below a few µs are noise); isolating a test costs "
            f"{isolated:.1f} µs, {isolated / floor_per_test:.2f}× the floor, and {held:.1f} µs "
            f"({held / isolated:.2f}× that) when the first test holds 100 MB; `--timeout` adds "
            f"{isolated_timeout:.1f} µs a test to an isolated run. {spin_n} tests that each compute for {spin_ms} ms: "
            f"`--jobs 1` {jobs_secs[(k, '--jobs 1')]:.3f} s, `--jobs 8` {jobs_secs[(k, '--jobs 8')]:.3f} s "
            f"({speedup:.1f}× faster). The JUnit report of {junit_n:,} tests in process: "
            f"{junit_secs[(k, 'quiet')]:.3f} s, and {junit_secs[(k, 'after 10 MB of output')]:.3f} s when the first "
            "test prints 10 MB, which goes into the report once.",
            "",
        ]
        if k == TAVO:
            goals = [
                ("supervised runs cost at most 10 µs per passing test over the in-process run", supervision <= 10,
                 f"{supervision:.1f} µs"),
                ("--isolate costs at most 1.5× the fork-and-_exit floor per test", isolated <= 1.5 * floor_per_test,
                 f"{isolated / floor_per_test:.2f}×"),
                ("--isolate costs the same when a test holds 100 MB (within 1.5× the floor)",
                 held <= 1.5 * floor_per_test, f"{held / floor_per_test:.2f}×"),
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
SECTIONS_CAP = 20.0  # seconds: a run that takes longer is stopped and shown as over it
FAILED = -1.0  # a run that failed (a peer's limit of nested sections, say)


def sections_scale(work, setup):
    """The "## Sections at scale" section: one test of N sections side by side, and as deep, under
    tavo in process and supervised and under the peers that have sections, and its goals."""
    small, large = setup.section_sizes
    exes = {k: build(work, f"sections_{k}", k, tree_source(k, "sections.cpp")) for k in trees()}
    section_peers = {"doctest": ("SUBCASE", "doctest"), "catch2": ("SECTION", "Catch2"),
                     CATCH3: ("SECTION", "Catch2 3"), "snitch": ("SECTION", "snitch")}
    for fw in peers(list(section_peers)):
        exes[fw] = build(work, f"sections_{fw}", fw, PEER_SECTIONS.format(prologue=PROLOGUE[fw], section=section_peers[fw][0]),
                         objects=prebuilt(work, fw),
                         defines=[f"-DSNITCH_MAX_NESTED_SECTIONS={large + 2}"] if fw == "snitch" else [])
    kinds = {}
    for k in exes:
        if is_tavo(k):
            kinds[f"{k}, in process"] = [exes[k], "--in-process"]
            kinds[f"{k}, supervised"] = [exes[k]]
        else:
            kinds[section_peers[k][1]] = [exes[k]]
    shape_list = [("siblings", small), ("siblings", large), ("depth", small), ("depth", large)]
    over = {}  # (kind, shape) -> the least N that was over the cap or failed

    def once(key):
        kind, shape, n = key
        if n >= over.get((kind, shape), (float("inf"), 0))[0]:  # this size, or a smaller one, was over the cap
            return over[(kind, shape)][1]
        start = time.perf_counter()
        try:
            result = subprocess.run(list(map(str, kinds[kind])), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                    env=run_env(n, BENCH_SHAPE=shape), timeout=SECTIONS_CAP)
        except subprocess.TimeoutExpired:
            over[(kind, shape)] = (n, float("inf"))
            return float("inf")
        if result.returncode != 0:
            if kind.startswith(TAVO):
                sys.exit(f"failed: {kind} {shape} {n}\n{result.stderr.decode(errors='replace')[-3000:]}")
            over[(kind, shape)] = (n, FAILED)
            return FAILED
        return time.perf_counter() - start

    keys = [(kind, shape, n) for shape, n in shape_list for kind in kinds]
    secs = interleaved(setup.runs, keys, once)
    print("sections:", secs, flush=True)

    def cell(t):
        if t == FAILED:
            return "fails"
        return f"> {SECTIONS_CAP:.0f} s" if t == float("inf") else f"{t:.3f} s"

    lines = [
        "## Sections at scale",
        "",
        "Whole runs, at -O2, of a program of one test of N sections with names made at run time, and a second "
        "test that checks each ran once: side by side in a loop (the test runs N times, entering one each "
        "time; every run meets all N) and each inside the one before (one run enters all N). tavo runs it "
        f"under `tavo::main` in process and supervised (one worker); a run over {SECTIONS_CAP:.0f} s is stopped, "
        "and \"fails\" marks a run that ended in failure (GoogleTest and ut have no sections).",
        "",
        "| sections | " + " | ".join(kinds) + " |",
        "| --- | " + " | ".join("---:" for _ in kinds) + " |",
        *(f"| {n:,} {'side by side' if shape == 'siblings' else 'deep'} | " +
          " | ".join(cell(secs[(kind, shape, n)]) for kind in kinds) + " |" for shape, n in shape_list),
        "",
    ]
    worst = max(secs[(kind, shape, large)] for kind in (f"{TAVO}, in process", f"{TAVO}, supervised")
                for shape in ("siblings", "depth"))
    goals = [(f"{large:,} sections side by side, and {large:,} deep, run in under a second, in process and supervised",
              worst < 1.0, cell(worst))]
    return lines, goals


# A project of many small test sources and one main, as real ones are laid out, built by CMake on
# all cores and on two.
PROJECT_TESTS = 20
PREBUILT = "tavo-prebuilt"
# The others' mains as elsewhere; tavo's is the command line's, as a project would write it, or
# none at all on the prebuilt main.
PROJECT_MAIN = dict(MAIN_ONLY, **{TAVO: '#include <tavo/tavo_main.hpp>\nTAVO_MAIN("Bench")\n', PREBUILT: None})


def project_link(kind, opt):
    b = base(kind)
    if b == TAVO:
        return "tavo::tavo"
    if b == PREBUILT:
        return "tavo::main"
    if b == CATCH3:
        return str(catch3_object(CXX, opt))
    return {"gtest": "gtest_main gtest pthread"}.get(b, "")


def project_source(kind, index):
    """One source of the project: PROJECT_TESTS tests, each with one check of a condition and one
    check of two values."""
    kind = TAVO if base(kind) == PREBUILT else kind
    bodies = [(f"s{index}t{t}", [f"volatile int v = {t};", check(kind, "v", t, "truth"),
                                 check(kind, "v + 1", t + 1, "value")]) for t in range(PROJECT_TESTS)]
    return "\n".join([header(kind, "value"), *tests_text(kind, bodies)]) + "\n"


def installed_tavo(work, opt, source):
    """tavo built with these flags and installed, as a project finds it: the prebuilt main is then
    compiled before the project's clean build starts, as a package's is."""
    tag = "before" if source == BEFORE else "tavo"
    out, prefix = work / f"{tag}_lib{opt}", work / f"{tag}_prefix{opt}"
    run(["cmake", "-S", str(source), "-B", str(out), "-G", "Ninja", f"-DCMAKE_CXX_COMPILER={CXX}",
         f"-DCMAKE_CXX_FLAGS={opt}", "-DCMAKE_BUILD_TYPE=", "-DTAVO_BUILD_TESTS=OFF", "-DTAVO_BUILD_PROGRAM=OFF",
         "-DTAVO_BUILD_EXAMPLES=OFF", "-DTAVO_BUILD_BENCH=OFF"])
    run(["cmake", "--build", str(out)])
    run(["cmake", "--install", str(out), "--prefix", str(prefix)])
    return prefix


def project_tree(work, kind, opt, sources):
    """A CMake project of the sources and the main, configured (not built) in its own build tree."""
    b = base(kind)
    top = work / f"project_{kind}"
    names = [write(top / f"tests{i}.cpp", project_source(kind, i)).name for i in range(sources)]
    if PROJECT_MAIN[b] is not None:
        names.append(write(top / "main.cpp", PROJECT_MAIN[b]).name)
    standard = 20 if b in ("snitch", "ut") else 17
    lines = ["cmake_minimum_required(VERSION 3.20)", "project(bench CXX)", f"set(CMAKE_CXX_STANDARD {standard})"]
    configure = []
    if b == TAVO:
        lines.append(f'add_subdirectory("{tree(kind)}" tavo)')
    elif b == PREBUILT:
        lines.append("find_package(tavo CONFIG REQUIRED)")
        configure.append(f"-DCMAKE_PREFIX_PATH={installed_tavo(work, opt, tree(kind))}")
    lines.append(f"add_executable(bench {' '.join(names)})")
    if b in (CATCH3, "snitch", "ut"):
        lines.append(f"target_include_directories(bench PRIVATE {PEERS / Path(FOLDER_PEERS[b]).parent})")
    if project_link(kind, opt):
        lines.append(f"target_link_libraries(bench PRIVATE {project_link(kind, opt)})")
    write(top / "CMakeLists.txt", "\n".join(lines) + "\n")
    out = work / f"project_{kind}{opt}"
    run(["cmake", "-S", str(top), "-B", str(out), "-G", "Ninja", f"-DCMAKE_CXX_COMPILER={CXX}",
         f"-DCMAKE_CXX_FLAGS={opt}", "-DCMAKE_BUILD_TYPE=", *configure])
    return out


def project(work, setup):
    """The "## A project of many sources" section: clean builds on all cores and on two, and its
    goals."""
    opts, sources = setup.opts, setup.project_sources
    pk = peers()
    kinds = with_twins([TAVO, PREBUILT]) + pk
    jobs = [os.cpu_count(), 2]
    trees_of = {(k, opt): project_tree(work, k, opt, sources) for k in kinds for opt in opts}

    def once(key):
        k, opt, j = key
        out = trees_of[(k, opt)]
        run(["cmake", "--build", str(out), "--target", "clean"])
        secs = timed(["cmake", "--build", str(out), "--parallel", str(j)])
        run([str(out / "bench")])  # a program that runs and passes
        return secs

    # Two cores cost the slow peers a minute a build: one round of each build, and a second of the
    # -O0 builds on all cores (the goals' row), to keep the whole run near half an hour.
    keys = [(k, opt, j) for opt in opts for j in jobs for k in kinds]
    twice = [] if setup.smoke else [key for key in keys if key[1] == "-O0" and key[2] == jobs[0]]
    secs = interleaved(2, twice, once) if twice else {}
    secs.update(interleaved(1, [key for key in keys if key not in twice], once))
    print("project:", secs, flush=True)

    # The main source alone, the part of the build no core can share.
    mains = [(k, opt) for k in kinds for opt in opts if PROJECT_MAIN[base(k)] is not None]

    def compile_main(key):
        k, opt = key
        src = work / f"project_{k}" / "main.cpp"
        return timed([CXX, opt, *flags(k), "-c", str(src), "-o", str(work / f"project_main_{k}{opt}.o")])

    main_secs = interleaved(setup.runs, mains, compile_main, together=True)
    print("project main sources:", main_secs, flush=True)
    tests = sources * PROJECT_TESTS
    main_kinds = [k for k in kinds if PROJECT_MAIN[base(k)] is not None]
    lines = [
        "## A project of many sources",
        "",
        f"A clean build through CMake and Ninja, on all {os.cpu_count()} cores and on 2, of {sources} test "
        f"sources of {PROJECT_TESTS} tests ({tests:,} in all), each test with one check of a condition and one "
        "of two values (`TAVO_CHECK` and `TAVO_CHECK_EQUAL` with `tavo/tavo_registry.hpp` and "
        "`tavo/tavo_compare.hpp`; `CHECK` and `CHECK_EQ`; `CHECK` twice; `EXPECT_EQ` twice; `expect` and "
        "`expect(eq(...))`), plus the source with `main` (`TAVO_MAIN` with `tavo/tavo_main.hpp`, doctest's, "
        "Catch2 2.13's and snitch's implementation, ut's `int main() {}`; GoogleTest links Debian's prebuilt "
        "`gtest_main` and Catch2 3 its amalgamated source compiled beforehand with the same flags, so they "
        f"compile no main), linked. `{PREBUILT}` is the same tests with no main source, linked with tavo's "
        "prebuilt `tavo::main` from an installed tree (built beforehand with the same flags, as a package is); "
        "ratios are to it. Each build ran once; the -O0 builds on all cores twice (their mean).",
        "",
        "| flags | jobs | " + " | ".join(f"{k} (s)" for k in kinds) + " | " +
        " | ".join(f"{k} / {PREBUILT}" for k in pk) + " | doctest / tavo |",
        "| --- | ---: |" + " ---: |" * (len(kinds) + len(pk) + 1),
        *(f"| {opt} | {j} | " + " | ".join(f"{secs[(k, opt, j)]:.2f}" for k in kinds) + " | " +
          " | ".join(ratio(secs[(k, opt, j)], secs[(PREBUILT, opt, j)]) for k in pk) + " | " +
          ratio(secs[("doctest", opt, j)], secs[(TAVO, opt, j)]) + " |" for opt in opts for j in jobs),
        "",
        "The source with `main` alone, compiled side by side with the others' (GoogleTest and Catch2 3 have "
        "none to compile):",
        "",
        "| flags | " + " | ".join(f"{k} main (s)" for k in main_kinds) + " |",
        "| --- |" + " ---: |" * len(main_kinds),
        *(f"| {opt} | " + " | ".join(f"{main_secs[(k, opt)]:.2f}" for k in main_kinds) + " |" for opt in opts),
        "",
    ]
    goals = []
    for opt in opts:
        for j in jobs:
            fastest = min(secs[(k, opt, j)] for k in pk)
            goals.append((f"on the prebuilt main, the project builds at {opt} on {j} cores at least 3× faster "
                          "than the fastest of the others", secs[(PREBUILT, opt, j)] * 3 <= fastest,
                          f"{fastest / secs[(PREBUILT, opt, j)]:.1f}× faster"))
            if opt != "-O0":
                continue
            doctest, tavo = secs[("doctest", opt, j)], secs[(TAVO, opt, j)]
            goals.append((f"header-only, the project builds at {opt} on {j} cores at least 1.3× faster than doctest's",
                          tavo * 1.3 <= doctest, f"{doctest / tavo:.1f}× faster"))
            if CATCH3 in pk:
                catch3 = secs[(CATCH3, opt, j)]
                goals.append((f"header-only, the project builds at {opt} on {j} cores faster than Catch2 3 with "
                              "its prebuilt main", tavo < catch3, f"{catch3 / tavo:.2f}× faster"))
    if ("doctest", "-O0") in main_secs:
        goals.append(("the source with main compiles at -O0 in no more than doctest's implementation source",
                      main_secs[(TAVO, "-O0")] <= main_secs[("doctest", "-O0")],
                      f"{main_secs[(TAVO, '-O0')] / main_secs[('doctest', '-O0')]:.2f} of doctest's time"))
    return lines, goals


# --- report -------------------------------------------------------------------------------------


def goal_row(goal):
    text, ok, measured = goal
    return f"| {text} | {measured} | {'yes' if ok else 'NO'} |"


def goals_table(goals):
    return ["## Goals", "", "| goal | measured | met |", "| --- | --- | --- |", *map(goal_row, goals), ""]


# Goal rows of earlier runs that this script's goals replace: their text no longer names a goal.
SUPERSEDED = [
    "a source with 1 test and 1 check compiles at -O0 in no more than doctest's time",
    "every size compiles at least 2× faster than doctest at -O0 and -O2",
    "2,000-check unit compiles in at most 1/4 of doctest's time at -O0",
    "2,000-check unit compiles in at most 1/4 of doctest's time at -O2",
    "a passing check costs at most 1/10 of doctest's",
    "a passing TAVO_CHECK_EQUAL costs at most 2 ns at -O2",
    "a passing TAVO_EXPECT_EQUAL costs at most 2 ns at -O2",
    "isolating a test costs at most 1.2× the fork-and-wait floor",
    "isolating costs the same when a test holds 100 MB (within 1.2× the floor)",
    "header-only, the project builds at -O0 on all cores at least 1.3× faster than doctest's",
    "header-only, the project builds at -O2 on all cores at least 1.3× faster than doctest's",
    "2,000 value checks (TAVO_CHECK_EQUAL) compile in at most 1/4 of doctest's CHECK_EQ time at -O0",
    "2,000 value checks (TAVO_CHECK_EQUAL) compile in at most 1/4 of doctest's CHECK_EQ time at -O2",
    "2,000 TAVO_REQUIRE(a == b) compile in at most 0.4× the time of doctest's CHECK(a == b) at -O0",
    "2,000 TAVO_REQUIRE(a == b) compile in at most 0.4× the time of doctest's CHECK(a == b) at -O2",
]


# Sections written by hand from runs of this script in other trees (one change each, against the
# tree before it): a full run keeps them as they stand.
KEPT = ["## Before and after each change"]


def kept_sections(text):
    lines, out = text.split("\n"), []
    for heading in KEPT:
        if heading in lines:
            at = lines.index(heading)
            end = next((i for i in range(at + 1, len(lines)) if lines[i].startswith("## ")), len(lines))
            out += lines[at:end]
    return out


def tree_name(path):
    """The tree's commit, when it is a git tree, else its name."""
    result = subprocess.run(["git", "-C", str(path), "rev-parse", "--short", "HEAD"], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    return f"commit {result.stdout.decode().strip()}" if result.returncode == 0 else path.name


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
    texts = {g[0] for g in goals} | (set(SUPERSEDED) if goals else set())
    lines = [line for line in lines if not (line.startswith("| ") and line[2:].split(" | ")[0] in texts)]
    end = lines.index("## Goals") + 2
    while end < len(lines) and lines[end].startswith("|"):
        end += 1
    lines[end:end] = map(goal_row, goals)
    return "\n".join(lines).rstrip("\n") + "\n"


def plot(work, compile_results, opts, kinds, png):
    data = work / "compile.dat"
    with data.open("w") as f:
        for opt in opts:
            for (o, tests, checks), row in sorted(compile_results.items(), key=lambda item: item[0][1] * item[0][2]):
                if o == opt:
                    f.write(f"{tests * checks} " + " ".join(f"{row[k][0]:.4f}" for k in kinds) + "\n")
            f.write("\n\n")
    script = [
        "set terminal pngcairo size 1100,460 font ',10'",
        f"set output '{png}'",
        "set multiplot layout 1,2",
        "set logscale xy", "set grid", "set key top left",
        "set xlabel 'passing checks in one translation unit'", "set ylabel 'compile time (s)'",
    ]
    for i, opt in enumerate(opts):
        script.append(f"set title 'compile time at {opt}'")
        script.append("plot " + ", ".join(
            f"'{data}' index {i} using 1:{j + 2} with linespoints title '{k}'" for j, k in enumerate(kinds)))
    script.append("unset multiplot")
    run(["gnuplot"], input="\n".join(script).encode())


# Rough seconds each section takes in a full run with --before on 15 cores (about 31 minutes in all),
# told as it starts.
ESTIMATE = {"compile": 420, "clean-build": 40, "run-cost": 60, "memory": 30, "many": 40, "parallel": 180,
            "values": 90, "shapes": 30, "command-line": 20, "protocol": 20, "project": 660, "isolation": 150,
            "sections": 90, "require": 60}
SECTION_NAMES = ["compile", "clean-build", "run-cost", "memory", "many", "parallel", "values", "shapes",
                 "command-line", "protocol", "project", "isolation", "sections", "require"]


def missing_peers_line():
    missing = [p for p in FOLDER_PEERS if not present(p)]
    if not missing:
        return None
    return (f"peers not found in {PEERS}: {', '.join(missing)}; every row (compile, clean build, run cost, memory, "
            f"many tests, parallel, values, require, project, sections) leaves {'them' if len(missing) > 1 else 'it'} "
            "out (set TAVO_BENCH_PEERS to their folder)")


def main():
    global BEFORE, CXX
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--smoke", action="store_true", help="smallest sizes, once each, nothing in docs/")
    parser.add_argument("--only", choices=SECTION_NAMES,
                        help="only this section, spliced into docs/benchmarks.md (with --smoke, into a copy)")
    parser.add_argument("--before", metavar="DIR", type=Path,
                        help="another tavo source tree (an older commit's worktree): a twin of every tavo column")
    parser.add_argument("--cxx", default=os.environ.get("CXX", "g++,clang++"),
                        help="the compilers of the compile tables, comma-separated; the first builds the rest "
                             "(default: $CXX, or g++,clang++)")
    args = parser.parse_args()
    compilers = [c for c in args.cxx.split(",") if c]
    CXX = compilers[0]
    if args.before is not None:
        BEFORE = args.before.resolve()
        if not (BEFORE / "tavo" / "tavo.hpp").is_file() or not (BEFORE / "bench" / "select.cpp").is_file():
            sys.exit(f"--before {args.before}: not a tavo source tree")
    setup = Setup(args.smoke, compilers)
    if args.smoke:
        work, report = ROOT / "build" / "bench-smoke", ROOT / "build" / "bench-smoke" / "benchmarks.md"
    else:
        work, report = ROOT / "build" / "bench", ROOT / "docs" / "benchmarks.md"
    if work.exists():
        shutil.rmtree(work)
    work.mkdir(parents=True)
    line = missing_peers_line()
    if line:
        print(line, flush=True)

    png = (work if args.smoke else ROOT / "docs") / "benchmarks.png"
    measure = {
        "compile": lambda: compile_section(work, setup, png),
        "clean-build": lambda: clean_build(work, setup),
        "run-cost": lambda: run_cost(work, setup),
        "memory": lambda: memory(work, setup),
        "many": lambda: many_tests(work, setup),
        "parallel": lambda: parallel_runs(work, setup),
        "values": lambda: value_checks(work, setup),
        "shapes": lambda: shapes(work, setup),
        "command-line": lambda: command_line(work, setup),
        "protocol": lambda: protocol(work, setup),
        "project": lambda: project(work, setup),
        "isolation": lambda: isolation(work, setup),
        "sections": lambda: sections_scale(work, setup),
        "require": lambda: require_checks(work, setup),
    }
    started = time.perf_counter()
    sections = []
    for name in [args.only] if args.only else SECTION_NAMES:
        at = time.perf_counter()
        print(f"== {name}" + ("" if setup.smoke else f" (about {ESTIMATE[name] / 60:.0f} min)"), flush=True)
        sections.append(measure[name]())
        print(f"== {name}: {time.perf_counter() - at:.0f} s (all so far {time.perf_counter() - started:.0f} s)",
              flush=True)
    if args.only:
        # The rest of the document stays as the last full run left it; smoke figures judge nothing.
        spliced = (ROOT / "docs" / "benchmarks.md").read_text()
        for section, goals in sections:
            spliced = splice(spliced, section, [] if args.smoke else goals)
        write(report, spliced)
        print(f"wrote {report}")
        return
    before = f" `*-before` columns are tavo built from {tree_name(BEFORE)} (the --before tree), in the same rounds." \
        if BEFORE is not None else ""
    lines = [
        "# Benchmarks",
        "",
        f"Written by `bench/compare.sh` on {time.strftime('%Y-%m-%d')}: {compiler_name(CXX)} (and, for the "
        f"compile tables, {', '.join(compilers)}), {os.cpu_count()} cores. Each figure is the median of "
        "interleaved runs; ratios are to tavo (higher is slower than tavo). Suites are generated: each test "
        "holds a `volatile int` and checks it with the framework's usual check (`TAVO_CHECK(a == b)`, "
        "`CHECK(a == b)`, `EXPECT_EQ(a, b)`, `expect(a == b)`). The compiles of one round run side by side, "
        "one process each; run-time measurements run one at a time." + before,
        "",
        f"Flags: {flags_note()}" + (f" {line}." if line else ""),
        "",
        *(text for section, _ in sections for text in section),
        *kept_sections((ROOT / "docs" / "benchmarks.md").read_text() if not args.smoke else ""),
    ]
    if not args.smoke:
        lines += goals_table([g for _, section_goals in sections for g in section_goals])
    write(report, "\n".join(lines))
    print(f"wrote {report} in {time.perf_counter() - started:.0f} s")


if __name__ == "__main__":
    main()
