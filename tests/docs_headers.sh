#!/bin/bash
# The documentation against the tree it describes:
#   - every header directly under tavo/ is named in README.md or a page of docs/, so no concept a
#     user includes goes undocumented;
#   - every relative link of README.md and docs/*.md reaches a file or folder that exists;
#   - a code block right after `<!-- file: PATH -->` is PATH whole, and one right after
#     `<!-- from: PATH -->` is a run of PATH's lines, so a quoted example is the code the build
#     compiles.
# Usage: docs_headers.sh ROOT        check the tree at ROOT
#        docs_headers.sh --help-block PAGE PROGRAM
#                                    the block after `<!-- output: NAME --help -->` in PAGE is
#                                    what PROGRAM --help writes today
#        docs_headers.sh --self-test ROOT
#                                    break a copy of ROOT's documentation each way above and
#                                    require the check to fail on each, naming the fault
set -u

check() {
  local root=$1 problems=0 page header name
  local pages=("$root/README.md")
  for page in "$root"/docs/*.md; do
    [ -e "$page" ] && pages+=("$page")
  done

  for header in "$root"/tavo/*.hpp; do
    name=$(basename "$header")
    if ! grep -qE "(^|[^A-Za-z0-9_])${name//./\\.}" "${pages[@]}"; then
      echo "tavo/$name is named on no page (README.md, docs/*.md)"
      problems=$((problems + 1))
    fi
  done

  local link target dir
  for page in "${pages[@]}"; do
    dir=$(dirname "$page")
    # Inline links, [text](target) or [text](target "title"), outside code spans and blocks.
    while IFS= read -r link; do
      target=${link%% *}
      target=${target%%#*}
      case $link in
        http://* | https://* | mailto:* | '#'*) continue ;;
      esac
      [ -z "$target" ] && continue
      if [ ! -e "$dir/$target" ]; then
        echo "${page#"$root"/}: the link to '$target' reaches no file"
        problems=$((problems + 1))
      fi
    done < <(awk '/^ *```/ { code = !code; next } !code { gsub(/`[^`]*`/, ""); print }' "$page" |
      grep -oE '\]\([^)]+\)' | sed -E 's/^\]\((.*)\)$/\1/')
  done

  # Each marked block against its file: the block's lines must be the file's (file:) or a run of
  # consecutive lines of it (from:).
  local verdict
  for page in "${pages[@]}"; do
    while IFS= read -r verdict; do
      [ -n "$verdict" ] && echo "${page#"$root"/}: $verdict" && problems=$((problems + 1))
    done < <(awk -v root="$root" '
      function judge(   n, i, j, ok, found) {
        n = 0
        while ((getline line < (root "/" path)) > 0) src[++n] = line
        close(root "/" path)
        if (n == 0) { print "the quoted " path " is missing or empty"; return }
        if (mode == "file") {
          ok = n == blen
          for (i = 1; ok && i <= n; ++i) ok = src[i] == block[i]
          if (!ok) print "the block after <!-- file: " path " --> is not that file as it stands"
          return
        }
        found = 0
        for (i = 0; !found && i + blen <= n; ++i) {
          ok = 1
          for (j = 1; ok && j <= blen; ++j) ok = src[i + j] == block[j]
          found = ok
        }
        if (!found || blen == 0) print "the block after <!-- from: " path " --> is no run of that file'"'"'s lines"
      }
      match($0, /^<!-- (file|from): [^ ]+ -->$/) {
        split($0, w, " "); mode = substr(w[2], 1, 4); path = w[3]; want = 1; next
      }
      want && /^```/ && !inblock { inblock = 1; blen = 0; next }
      inblock && /^```/ { judge(); inblock = 0; want = 0; delete block; delete src; next }
      inblock { block[++blen] = $0; next }
      want && NF { print "<!-- " mode ": " path " --> is not followed by a code block"; want = 0 }
    ' "$page")
  done

  if [ "$problems" -ne 0 ]; then
    echo "$problems problem(s) in the documentation"
    return 1
  fi
  return 0
}

# Each fault in a copy of the documentation must fail the check with its message.
self_test() {
  local root=$1 failures=0
  work=$(mktemp -d) || exit 1
  trap 'rm -rf "$work"' EXIT

  copy() {
    rm -rf "$work/tree" && mkdir -p "$work/tree"
    cp -r "$root/README.md" "$root/LICENSE" "$root/CHANGELOG.md" "$root/docs" "$root/tavo" "$root/examples" "$work/tree/"
  }
  expect() { # description, message the check must print
    local out
    if out=$(check "$work/tree"); then
      echo "not caught: $1"
      failures=$((failures + 1))
    elif ! grep -qF -- "$2" <<<"$out"; then
      echo "caught, but not named: $1 (wanted '$2', got: $out)"
      failures=$((failures + 1))
    fi
  }

  copy
  if ! out=$(check "$work/tree"); then
    echo "the unbroken copy does not pass: $out"
    exit 1
  fi

  copy
  printf '// a header no page names\n' >"$work/tree/tavo/tavo_unnamed_concept.hpp"
  expect "a header no page names" "tavo/tavo_unnamed_concept.hpp is named on no page"

  copy
  printf '\nSee [the missing page](docs/missing.md#part).\n' >>"$work/tree/README.md"
  expect "a link to a missing page" "README.md: the link to 'docs/missing.md' reaches no file"

  copy
  printf '\nSee [gone](../examples/gone.cpp "title").\n' >>"$work/tree/docs/tutorial.md"
  expect "a link to a missing file with a title" "docs/tutorial.md: the link to '../examples/gone.cpp' reaches no file"

  copy
  sed -i 's/"hello, world"/"hello, there"/' "$work/tree/examples/tutorial.cpp"
  expect "a whole quoted file changed in the tree" "is not that file as it stands"

  copy
  printf '// one more line\n' >>"$work/tree/examples/tutorial.cpp"
  expect "a line added to a file quoted whole" "is not that file as it stands"

  copy
  sed -i 's/TAVO_CASE("greets by name"/TAVO_CASE("greets by first name"/' "$work/tree/examples/tutorial.cpp"
  expect "an excerpt changed in the tree" "README.md: the block after <!-- from: examples/tutorial.cpp --> is no run"

  if [ "$failures" -ne 0 ]; then
    echo "$failures fault(s) the check let through"
    exit 1
  fi
  echo "every fault caught"
}

# The page's copy of a program's --help against what the program writes now.
help_block() {
  local page=$1 program=$2 shown actual
  shown=$(awk '/^<!-- output: [^ ]+ --help -->$/ { want = 1; next }
               want && /^```/ { if (inblock) exit; inblock = 1; next }
               inblock { print }' "$page")
  actual=$("$program" --help) || { echo "$program --help failed"; return 1; }
  if [ -z "$shown" ]; then
    echo "$page holds no <!-- output: ... --help --> block"
    return 1
  fi
  if [ "$shown" != "$actual" ]; then
    echo "$page shows another --help than $program writes; the differences:"
    diff <(printf '%s\n' "$shown") <(printf '%s\n' "$actual")
    return 1
  fi
}

if [ "${1:-}" = "--help-block" ]; then
  help_block "${2:?usage: docs_headers.sh --help-block PAGE PROGRAM}" "${3:?usage: docs_headers.sh --help-block PAGE PROGRAM}"
elif [ "${1:-}" = "--self-test" ]; then
  self_test "${2:?usage: docs_headers.sh --self-test ROOT}"
else
  check "${1:?usage: docs_headers.sh ROOT}"
fi
