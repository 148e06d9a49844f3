#!/usr/bin/env bash
# tavo under real Bazel, offline: the example test in three shards, then what Bazel 4 itself does
# not check: it passes a shard that never touched TEST_SHARD_STATUS_FILE or left
# TEST_PREMATURE_EXIT_FILE behind, and puts a report of its own where XML_OUTPUT_FILE is missing.
# Bazel empties a shard's test log folder before the shard runs, so what is in it afterwards is
# what the program left.
#   tests/bazel/run.sh    (needs Debian's bazel-bootstrap, bazel-platforms, libxml2-utils, python3-junitparser)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
here=$repo/tests/bazel
# Shared data kept beside this tree, as the CMake tests find it; a clone on its own has none, and
# then the reports are still read back, only not validated against it.
schema=${TAVO_JUNIT_SCHEMA:-$repo/../shared/schemas/junit-10.xsd}
# A private server and cache; the system rc (Debian's install base) is still read.
root=${TAVO_BAZEL_ROOT:-$repo/build/bazel}
target=@tavo//examples/bazel:example
suite="Bazel Example"
shards=3

# One server for this test workspace, one for tavo's own; both are shut down at the end.
bazel() { (cd "$here" && command bazel --nohome_rc --output_user_root="$root" "$@"); }
own_bazel() { (cd "$repo" && command bazel --nohome_rc --bazelrc="$here/.bazelrc" --output_user_root="$root" "$@"); }
work=$(mktemp -d)
trap 'rm -rf "$work"; bazel shutdown; own_bazel shutdown' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

[[ -f $schema ]] || echo "note: no JUnit schema at $schema; the reports are not validated against it"
start=$SECONDS
# No convenience links: they would land inside the tree that @tavo is read from.
opts=(--symlink_prefix=/ --nocache_test_results --test_output=errors)

echo "== bazel test $target (shard_count $shards), tavo taken as a user's workspace takes it"
bazel test "${opts[@]}" "$target"
logs=$(bazel info bazel-testlogs)/external/tavo/examples/bazel/example
echo "test logs: $logs"
program=$(bazel info bazel-bin)/external/tavo/examples/bazel/example

# Each shard's files: the program's own JUnit report, valid, and the protocol files as it left them.
check_shards() {
  local expected=$1 reports=() k dir
  for ((k = 1; k <= shards; k++)); do
    dir=$logs/shard_${k}_of_$shards
    echo "-- shard $k of $shards"
    [[ -e $dir/test.shard ]] || fail "shard $k did not touch TEST_SHARD_STATUS_FILE"
    echo "ok: TEST_SHARD_STATUS_FILE touched"
    [[ ! -e $dir/test.exited_prematurely ]] || fail "shard $k left TEST_PREMATURE_EXIT_FILE behind"
    echo "ok: TEST_PREMATURE_EXIT_FILE removed"
    if [[ -f $schema ]]; then
      xmllint --noout --schema "$schema" "$dir/test.xml" || fail "shard $k: test.xml does not match $schema"
    fi
    reports+=("$dir/test.xml")
  done
  echo "-- junitparser: every expected test ran once, in its shard, and passed"
  /usr/bin/python3 "$here/check_shards.py" "$suite" "$expected" "${reports[@]}" || fail "the shards' reports"
}

echo "== the program's own list of its tests"
env -u TEST_TOTAL_SHARDS -u TEST_SHARD_INDEX -u TESTBRIDGE_TEST_ONLY -u XML_OUTPUT_FILE "$program" --list >"$work/all"
cat "$work/all"
[[ $(wc -l <"$work/all") -ge $shards ]] || fail "too few tests listed to fill $shards shards"
check_shards "$work/all"

# Each shard shuffles with a seed of its own; the split must still be by the order of definition.
echo "== bazel test --test_arg=--shuffle $target"
bazel test "${opts[@]}" --test_arg=--shuffle "$target"
check_shards "$work/all"

# TESTBRIDGE_TEST_ONLY: one named test, wherever its shard is; the other shards run nothing.
only=keepsOrder
echo "== bazel test --test_filter=$only $target"
bazel test "${opts[@]}" --test_filter="$only" "$target"
printf '%s\n' "$only" >"$work/only"
check_shards "$work/only"

# Tests alone on the prebuilt main, its report named after the program.
echo "== bazel test @tavo//examples/bazel:prebuilt"
bazel test "${opts[@]}" @tavo//examples/bazel:prebuilt
report=$(bazel info bazel-testlogs)/external/tavo/examples/bazel/prebuilt/test.xml
grep -q '<testsuite name="prebuilt" tests="2" failures="0" errors="0"' "$report" || fail "the prebuilt main's report: $(cat "$report")"
echo "ok: both tests of the prebuilt main passed"

# The same example from tavo's own workspace, where <tavo/...> must resolve too; the stand-ins are
# given on the command line there, so the root WORKSPACE stays free of them.
echo "== bazel test //examples/bazel:example in tavo's own workspace"
stubs=$here/stubs
own_bazel test "${opts[@]}" //examples/bazel:example //examples/bazel:prebuilt \
  --override_repository=rules_cc="$stubs/rules_cc" --override_repository=rules_java="$stubs/rules_java" \
  --override_repository=remote_coverage_tools="$stubs/remote_coverage_tools" \
  --override_repository=platforms=/usr/share/bazel/tools/platforms

echo "== Bazel checks passed in $((SECONDS - start)) s"
