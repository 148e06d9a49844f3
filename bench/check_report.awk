# Reads a report of the generated suite and checks its structure: one begin record with the
# count N, every start record followed by the outcome record of the same test, the expected
# numbers of each outcome (mode "passing" or "mixed", one kind in four), and the end record last.
# Prints the counts; exits non-zero on the first problem.
function fail(msg) { print "check_report: line " NR ": " msg > "/dev/stderr"; bad = 1; exit 1 }
$0 == "" { next }
$1 == "#beginning" { if (began) fail("second begin record"); began = 1; declared = $3; next }
$1 == "#starting" {
  if (!began || open != "") fail("start record out of place")
  open = $2; starts++; next
}
$1 == "#success" || $1 == "#failure" || $1 == "#error" {
  if (open == "" || $2 != open) fail("outcome record for " $2 " while " open " runs")
  open = ""; count[$1]++; next
}
$1 == "#ending" { if (open != "") fail("suite ended while " open " runs"); ended = 1; next }
{ fail("unexpected line: " $0) }
END {
  if (bad) exit 1
  if (!ended) fail("no end record")
  if (starts != n || declared != n) fail("declared " declared ", started " starts ", expected " n)
  want_s = mode == "passing" ? n : int((n + 3) / 4)
  want_f = mode == "passing" ? 0 : int((n + 2) / 4)
  want_e = mode == "passing" ? 0 : n - want_s - want_f
  if (count["#success"] != want_s || count["#failure"] != want_f || count["#error"] != want_e)
    fail("outcomes " count["#success"] "/" count["#failure"] "/" count["#error"] ", expected " want_s "/" want_f "/" want_e)
  printf "%d tests: %d success, %d failure, %d error\n", starts, count["#success"], count["#failure"], count["#error"]
}
