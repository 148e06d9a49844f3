# Sourced by the check_*.sh scripts that build programs for Windows with MinGW-w64 and run them
# under Wine, once they have set cxx, wine, source, boost, work and who (their name, for messages).
# Without the cross compiler the script ends here, skipped ("tavo-skip:", which CTest counts so).

if [[ -z $cxx ]]; then
  echo "tavo-skip: no MinGW-w64 cross compiler (x86_64-w64-mingw32-g++-posix)"
  exit 0
fi
fail() {
  echo "$who: $*" >&2
  exit 1
}
mkdir -p "$work/include"
ln -sfn "$boost/boost" "$work/include/boost"

# build_for_windows EXE WHAT SOURCE...: a static program, warnings as errors; WHAT names it if it
# does not build.
build_for_windows() {
  local exe=$1 what=$2
  shift 2
  rm -f "$exe"
  "$cxx" -std=c++17 -O1 -static -Wall -Wextra -Wpedantic -Werror -I "$source" -isystem "$work/include" "$@" \
    -o "$exe" || fail "$what does not build for Windows"
}

# Ends the script, skipped, without Wine; else gives the programs their Wine prefix: the one CTest
# gives the Windows tests (windows.wine_prefix makes it), or one of the script's own.
wine_or_skip() {
  if [[ -z $wine ]]; then
    echo "tavo-skip: built for Windows, but not run: no wine64"
    exit 0
  fi
  export WINEPREFIX=${WINEPREFIX:-$work/wineprefix} WINEDEBUG=-all
}

# under_wine OUT PROGRAM ARGUMENT...: PROGRAM run under Wine, its standard output in OUT without
# the console's carriage returns, its standard error in OUT.err and its exit status in `status`.
# On a loaded machine Wine now and then fails a program: it does not start a process the program
# asks for, which the program's report then tells ("could not start a process", or what
# `start_failure` matches besides), or it loses the program's connection to its server, which Wine
# says on standard error ("wine client error"). Such a run runs once more, said on standard error,
# and a second such run stands.
start_failure='could not start a process'
under_wine() {
  local out=$1 try trouble
  shift
  for try in 1 2; do
    "$wine" "$@" >"$out.raw" 2>"$out.err"
    status=$?
    tr -d '\r' <"$out.raw" >"$out"
    trouble=$(grep -E -m 1 -- "$start_failure" "$out" || grep -m 1 '^wine client error' "$out.err") || return 0
    if [[ $try == 1 ]]; then
      echo "$who: Wine failed $(basename "$1") ($trouble); running it again" >&2
    fi
  done
  return 0
}
