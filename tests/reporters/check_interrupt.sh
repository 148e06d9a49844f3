#!/usr/bin/env bash
# An interrupted run: check_interrupt.sh PROGRAM SIGNAL [ARG...]. The program runs passes, chatty
# and hangs with ARGs; once hangs has started, SIGNAL (INT, TERM or HUP) reaches the program. Every
# report must end complete with hangs' error, no process of the run may be left, and the program
# must end as the signal ends a program.
set -u
program=$1 signal=$2
shift 2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "check_interrupt: $*" >&2; exit 1; }
# A background job starts with SIGINT ignored, which the program would keep: perl puts it back.
perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV or die' "$program" "$@" --filter passes --filter chatty --filter hangs --reporter "junit:$dir/report.xml" \
  --reporter "ide:$dir/report.ide" >"$dir/out" 2>"$dir/err" &
pid=$!
for _ in $(seq 1 200); do
  grep -q '#starting hangs' "$dir/report.ide" 2>/dev/null && break
  sleep 0.05
done
grep -q '#starting hangs' "$dir/report.ide" || fail "hangs never started"
kill -s "$signal" "$pid"
wait "$pid"
status=$?
expected=$((128 + $(kill -l "$signal")))
[[ $status -eq $expected ]] || fail "exit status $status, not $expected"
tail -c 200 "$dir/report.ide" | grep -q $'\n#error hangs interrupted: SIG'"$signal"$'\n\n#ending Misbehaving\n$' ||
  fail "the IDE report does not end with hangs' error and the end record: $(tail -c 200 "$dir/report.ide")"
grep -q '<error message="interrupted: SIG'"$signal"'"' "$dir/report.xml" || fail "no interrupted error in the JUnit report"
tail -n 1 "$dir/report.xml" | grep -qx '</testsuites>' || fail "the JUnit report is not complete"
grep -q 'tests="3" failures="0" errors="1"' "$dir/report.xml" || fail "the JUnit counts are wrong"
if command -v xmllint >/dev/null && [[ -n ${TAVO_JUNIT_SCHEMA:-} && -f $TAVO_JUNIT_SCHEMA ]]; then
  xmllint --noout --schema "$TAVO_JUNIT_SCHEMA" "$dir/report.xml" || fail "the JUnit report is not valid"
fi
sleep 0.1
left=$(pgrep -f -- "$dir/report.xml" || true)
[[ -z $left ]] || fail "processes of the run are left: $left"
echo "check_interrupt: SIG$signal ended the run as it should"
