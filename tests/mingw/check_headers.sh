#!/usr/bin/env bash
# Every header under tavo/, the Windows seam's too and not the POSIX one's, compiles on its own for
# Windows with MinGW-w64, included twice with nothing before it, warnings as errors.
#   check_headers.sh CXX SOURCE_DIR BOOST_INCLUDE WORK_DIR
set -uo pipefail
cxx=$1 source=$2 boost=$3 work=$4
if [[ -z $cxx ]]; then
  echo "tavo-skip: no MinGW-w64 cross compiler (x86_64-w64-mingw32-g++-posix)"
  exit 0
fi
mkdir -p "$work/include" "$work/headers"
ln -sfn "$boost/boost" "$work/include/boost"
cd "$source" || exit 1
mapfile -t headers < <(find tavo -name '*.hpp' ! -name 'posix*.hpp' | sort)
[[ ${#headers[@]} -gt 40 ]] || { echo "only ${#headers[@]} headers found" >&2; exit 1; }
for h in "${headers[@]}"; do
  printf '#include <%s>\n#include <%s>\n' "$h" "$h" >"$work/headers/${h//\//_}.cpp"
done
export cxx source work
# shellcheck disable=SC2016 # expanded by the shell that xargs starts
printf '%s\n' "$work"/headers/*.cpp | xargs -P "$(nproc)" -I{} sh -c \
  '"$cxx" -std=c++17 -fsyntax-only -Wall -Wextra -Wpedantic -Werror -I "$source" -isystem "$work/include" "$1" ||
   { echo "does not compile on its own for Windows: $1" >&2; exit 255; }' sh {} || exit 1
echo "${#headers[@]} headers compile on their own for Windows"
