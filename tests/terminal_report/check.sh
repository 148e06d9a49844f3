#!/usr/bin/env bash
# check.sh PROGRAM: PROGRAM (example_command_line, one failing test of six) as a person and a
# pipe see it. On a pseudo-terminal with no reporter named the report is plain and in colour,
# unless NO_COLOR or --use-colour no says otherwise; through a pipe it is the IDE's protocol,
# uncoloured unless asked for or forced by CLICOLOR_FORCE. Each row: where, environment,
# arguments, what the output must hold, what it must not.
set -u
program=$1
problems=0

# The program's output and status on a pseudo-terminal (python's pty), the status last.
on_a_terminal() {
  /usr/bin/python3 - "$@" <<'PY'
import os, pty, sys
pid, master = pty.fork()
if pid == 0:
    os.execv(sys.argv[1], sys.argv[1:])
out = b""
while True:
    try:
        text = os.read(master, 65536)
    except OSError:
        break
    if not text:
        break
    out += text
_, status = os.waitpid(pid, 0)
sys.stdout.buffer.write(out.replace(b"\r\n", b"\n"))
sys.stdout.write("[status %d]\n" % os.waitstatus_to_exitcode(status))
PY
}

red=$'\e[31m'
row() {
  local where=$1 environment=$2 holds=$3 lacks=$4
  shift 4
  local out
  if [[ $where == terminal ]]; then
    out=$(env -u NO_COLOR -u CLICOLOR_FORCE $environment bash -c "$(declare -f on_a_terminal); on_a_terminal \"\$@\"" on_a_terminal "$program" "$@" 2>&1)
  else
    out=$( (env -u NO_COLOR -u CLICOLOR_FORCE $environment "$program" "$@" 2>&1; echo "[status $?]") | cat)
  fi
  local h l
  IFS='|' read -ra h <<<"$holds"
  IFS='|' read -ra l <<<"$lacks"
  for want in "${h[@]}"; do
    want=${want//RED/$red}
    if [[ $out != *"$want"* ]]; then
      echo "$where [$environment] $*: no '$want' in:"; printf '%s\n' "$out" | cat -v; problems=$((problems + 1))
    fi
  done
  for shun in "${l[@]}"; do
    shun=${shun//RED/$red}
    if [[ -n $shun && $out == *"$shun"* ]]; then
      echo "$where [$environment] $*: '$shun' in:"; printf '%s\n' "$out" | cat -v; problems=$((problems + 1))
    fi
  done
}

failure="parser_tests.cpp:45: ${red}failure:"$'\e[0m'" knowsNegatives"
# where     environment        holds                                                    lacks           arguments
row terminal ""                "${failure}|RED5 passed, 1 failed|[status 1]"          "#beginning"
row terminal "NO_COLOR=1"      "parser_tests.cpp:45: failure: knowsNegatives|[status 1]" "RED|#beginning"
row terminal ""                "parser_tests.cpp:45: failure: knowsNegatives"           "RED|#beginning" --use-colour no
row terminal ""                "#beginning Parser tests 6|#failure knowsNegatives"      "RED"           --reporter ide
row terminal ""                "slowest 3 tests:|[status 1]"                             "slowest 4"     --slowest 3 --durations
row terminal ""                " ms parses/zero|[status 1]"                              " s parses/zero" -d yes
row pipe     ""                "#beginning Parser tests 6|#failure knowsNegatives|[status 1]" "RED|failure: knowsNegatives"
row pipe     ""                "${failure}|RED5 passed"                                  "#beginning"    --colour yes --reporter plain
row pipe     ""                "${failure}|RED5 passed"                                  "#beginning"    --use-colour yes -r console
row pipe     "CLICOLOR_FORCE=1" "${failure}"                                             "#beginning"    -r plain
row pipe     "CLICOLOR_FORCE=1" "parser_tests.cpp:45: failure: knowsNegatives"           "RED"           -r plain --use-colour no
row pipe     ""                "parser_tests.cpp:45: failure: knowsNegatives"           "RED|#beginning" -r plain
row pipe     ""                $'\e[32m'"5 passed, 0 failed"                             "RED"           -r plain --use-colour yes --filter -knowsNegatives

if [[ $problems -ne 0 ]]; then
  echo "check.sh: $problems problems"
  exit 1
fi
echo "check.sh: the terminal gets the plain report in colour, a pipe the IDE's protocol"
