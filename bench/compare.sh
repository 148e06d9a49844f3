#!/usr/bin/env bash
# tavo beside doctest, Catch2 2.13 and 3, GoogleTest, snitch and ut: compile cost, run cost and memory, into
# docs/benchmarks.md and docs/benchmarks.png. Installs what it needs (as root; otherwise it prints
# the command). With --smoke: the smallest sizes once, into build/bench-smoke, as a quick check.
set -euo pipefail
cd "$(dirname "$0")/.."
./dev deps g++ gcc clang libboost-dev doctest-dev catch2 libgtest-dev gnuplot-nox time strace python3
exec /usr/bin/python3 bench/compare.py "$@"
