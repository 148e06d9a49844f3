#!/usr/bin/env bash
# Compiles tavo's headers, the examples and a user-style source with the strictest warnings GCC
# and Clang offer, as warnings-as-errors, the headers taken with -I as a copied tree or
# add_subdirectory gives them: a user's build must see no warning that tavo's headers cause, in
# the headers or in what tavo's macros expand to in the user's own lines.
#
#   check.sh REPO [GXX [CLANGXX]]
#
# Every compilation is one job, run in parallel; the output of each that fails is shown.
set -euo pipefail

repo=$(cd "${1:?usage: check.sh REPO [GXX [CLANGXX]]}" && pwd)
gxx=${2:-g++}
clangxx=${3:-clang++}

gcc_flags="-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast -Wuseless-cast
  -Wdouble-promotion -Wzero-as-null-pointer-constant -Wextra-semi"
clang_flags="-Weverything -Wno-c++98-compat -Wno-c++98-compat-pedantic -Wno-padded -Wno-exit-time-destructors
  -Wno-global-constructors -ferror-limit=0"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One job a line: "source|defines". A header stands alone in a source of one include.
jobs="$work/jobs"
: >"$jobs"
for header in "$repo"/tavo/*.hpp "$repo"/tavo/detail/*.hpp; do
  relative=${header#"$repo"/}
  source="$work/${relative//\//_}.cpp"
  printf '#include <%s>\n' "$relative" >"$source"
  printf '%s|\n' "$source" >>"$jobs"
done
# The examples as examples/CMakeLists.txt builds them: suite.cpp once per listener and variant.
for variant in ide_listener ostream_listener tap_listener "tap_listener -DTAVO_EXAMPLE_MIXED" \
  "tap_listener -DTAVO_EXAMPLE_AWKWARD" junit_listener "junit_listener -DTAVO_EXAMPLE_AWKWARD"; do
  printf '%s|-DTAVO_EXAMPLE_LISTENER=tavo::%s\n' "$repo/examples/suite.cpp" "$variant" >>"$jobs"
done
find "$repo/examples" -name '*.cpp' ! -path "$repo/examples/suite.cpp" | sort | sed 's/$/|/' >>"$jobs"
printf '%s|\n' "$repo/tests/warnings/user_source.cpp" >>"$jobs"

compile() { # compiler flags source defines: the log is kept only when the compiler complains
  local log
  log="$work/log.$BASHPID"
  # shellcheck disable=SC2086 # the flags and defines are lists of words
  if ! "$1" -std=c++17 -I"$repo" $2 -Werror -fsyntax-only $4 "$3" >"$log" 2>&1 || [[ -s $log ]]; then
    # Paths such as tavo/detail/../x.hpp are put as tavo/x.hpp, and relative to the tree.
    sed -i -E ":a; s#[^/ ]+/\.\./##; ta; s#$repo/##g" "$log"
    {
      echo "=== $1 $3 $4"
      cat "$log"
    } >"$work/failed.$BASHPID"
  fi
  rm -f "$log"
}
export -f compile
export repo work

{
  while IFS='|' read -r source defines; do
    printf '%s\0%s\0%s\0%s\0' "$gxx" "$gcc_flags" "$source" "$defines"
    printf '%s\0%s\0%s\0%s\0' "$clangxx" "$clang_flags" "$source" "$defines"
  done <"$jobs"
} | xargs -0 -n 4 -P "$(nproc)" bash -c 'compile "$@"' compile

count=$(($(wc -l <"$jobs") * 2))
if compgen -G "$work/failed.*" >/dev/null; then
  cat "$work"/failed.*
  echo "warnings: $(find "$work" -name 'failed.*' | wc -l) of $count compilations warn" >&2
  exit 1
fi
echo "warnings: none in $count compilations"
