#!/usr/bin/env bash
# Runs generated suites to the end and checks every report (bench/check_report.awk), measuring peak
# memory (GNU time's maximum resident set size) at growing sizes. Writes docs/scale.md.
#   bench/scale.sh            the full sizes: up to 1,000,000 passing and 100,000 mixed tests
#   bench/scale.sh --smoke    small sizes only, a quick check that the script works
set -euo pipefail
cd "$(dirname "$0")/.."
sizes_passing=(10000 100000 500000 1000000)
sizes_mixed=(10000 50000 100000)
out=docs/scale.md
smoke=0
if [[ ${1:-} == --smoke ]]; then
  sizes_passing=(1000 4000 8000) sizes_mixed=(1000 4000 8000) out=build/scale-smoke.md smoke=1
fi
./dev deps time cmake ninja-build g++ libboost-dev
cmake --preset default >/dev/null
cmake --build --preset default --target scale >/dev/null
program=build/default/bench/scale

rows=()
measure() { # mode n -> row "| mode | n | KiB | seconds |"
  local mode=$1 n=$2 stats
  stats=$(mktemp)
  /usr/bin/time -f '%M %e' -o "$stats" "$program" "$n" "$mode" | awk -v n="$n" -v mode="$mode" -f bench/check_report.awk >&2
  read -r kib secs <"$stats"
  rm -f "$stats"
  echo "$mode $n $kib $secs"
}
for n in "${sizes_passing[@]}"; do rows+=("$(measure passing "$n")"); done
for n in "${sizes_mixed[@]}"; do rows+=("$(measure mixed "$n")"); done

{
  echo "# Scale"
  echo
  echo "Generated suites run to the end through the IDE listener, stdout to a pipe; every report checked"
  echo "by \`bench/check_report.awk\`. Written by \`bench/scale.sh\` on $(date -u +%Y-%m-%d), $(nproc) cores."
  echo
  echo "| suite | tests | peak memory (KiB) | wall time (s) | memory per test over the smallest run (bytes) |"
  echo "| --- | ---: | ---: | ---: | ---: |"
  declare -A base_n base_kib lo hi
  for row in "${rows[@]}"; do
    read -r mode n kib secs <<<"$row"
    if [[ -z ${base_n[$mode]:-} ]]; then
      base_n[$mode]=$n base_kib[$mode]=$kib per="-"
    else
      per=$(( (kib - base_kib[$mode]) * 1024 / (n - base_n[$mode]) ))
      if [[ -z ${lo[$mode]:-} ]] || (( per < lo[$mode] )); then lo[$mode]=$per; fi
      if [[ -z ${hi[$mode]:-} ]] || (( per > hi[$mode] )); then hi[$mode]=$per; fi
    fi
    echo "| $mode | $n | $kib | $secs | $per |"
  done
  echo
  # Linear growth: the cost of one more test is the same, within a quarter, at every size. Small
  # smoke sizes sit inside the noise of page-sized measurements, so they get no verdict.
  [[ $smoke == 1 ]] || for mode in "${!lo[@]}"; do
    if (( hi[$mode] * 4 <= lo[$mode] * 5 )); then verdict="linear"; else verdict="NOT linear"; fi
    echo "- $mode: memory per test from ${lo[$mode]} to ${hi[$mode]} bytes across sizes: $verdict"
  done
} >"$out"
cat "$out"
