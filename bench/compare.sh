#!/usr/bin/env bash
# tavo beside doctest, Catch2 and GoogleTest: compile cost, run cost and memory, into
# docs/benchmarks.md and docs/benchmarks.png. Installs what it needs (as root; otherwise it prints
# the command). With --smoke: the smallest sizes once, into build/bench-smoke, as a quick check.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(g++ gcc libboost-dev doctest-dev catch2 libgtest-dev gnuplot-nox time python3)
missing=()
for pkg in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  if [[ $(id -u) -eq 0 ]]; then
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
  else
    echo "missing packages; install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi
exec /usr/bin/python3 bench/compare.py "$@"
