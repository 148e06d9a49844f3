// Where two texts a failed equality shows differ: multi-line texts as a unified diff of their lines,
// a long single line by the column of its first difference. A failure's values show each text
// quoted and escaped on one line, which hides where two long texts part; these say it.
#ifndef TAVO_DETAIL_TEXT_DIFF_HPP
#define TAVO_DETAIL_TEXT_DIFF_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check_core.hpp"
#include "lean_vector.hpp"

namespace tavo::detail {

// How a diff is cut: lines of context around each change, lines shown before the rest is counted,
// and the size of the line table beyond which the lines between the common head and tail are all
// shown as changed rather than matched (the table is their product, in 16-bit counts).
constexpr std::size_t diff_context = 3, diff_lines_shown = 40, diff_table_limit = std::size_t(1) << 22;
// A single line longer than this is told by the column of its first difference.
constexpr std::size_t long_line = 40;

// The lines of a text; a last line end ends the last line and starts no other.
inline lean_vector<std::string_view> lines_of(std::string_view text)
{
    lean_vector<std::string_view> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string_view::npos)
            end = text.size();
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

// One line of the edit from `a` to `b`: kept (' '), removed ('-') or added ('+'), with its line
// numbers on each side (from 1; the side it is not on keeps the number of the next line there).
struct diff_line {
    char op;
    std::size_t in_a, in_b;
    std::string_view text;
};

// The shortest edit by the longest common run of lines: the common head and tail first, a table
// of common lengths for what lies between, when it is small enough.
inline lean_vector<diff_line> line_edit(lean_vector<std::string_view> const& a, lean_vector<std::string_view> const& b)
{
    std::size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head])
        ++head;
    std::size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    std::size_t const n = a.size() - head - tail, m = b.size() - head - tail;
    lean_vector<diff_line> edit;
    for (std::size_t i = 0; i < head; ++i)
        edit.push_back({' ', i + 1, i + 1, a[i]});
    std::size_t i = 0, j = 0;
    if (n != 0 && m != 0 && (n + 1) * (m + 1) <= diff_table_limit && n < 65535 && m < 65535) {
        // common[x * (m + 1) + y]: the longest common run of a[head + x ...] and b[head + y ...].
        lean_vector<std::uint16_t> common;
        common.resize((n + 1) * (m + 1));
        for (std::size_t x = n; x-- > 0;)
            for (std::size_t y = m; y-- > 0;) {
                std::uint16_t const down = common[(x + 1) * (m + 1) + y], right = common[x * (m + 1) + y + 1];
                common[x * (m + 1) + y] = a[head + x] == b[head + y]
                                              ? static_cast<std::uint16_t>(common[(x + 1) * (m + 1) + y + 1] + 1)
                                              : (down > right ? down : right);
            }
        while (i < n && j < m) {
            if (a[head + i] == b[head + j]) {
                edit.push_back({' ', head + i + 1, head + j + 1, a[head + i]});
                ++i;
                ++j;
            } else if (common[(i + 1) * (m + 1) + j] >= common[i * (m + 1) + j + 1]) {
                edit.push_back({'-', head + i + 1, head + j + 1, a[head + i]});
                ++i;
            } else {
                edit.push_back({'+', head + i + 1, head + j + 1, b[head + j]});
                ++j;
            }
        }
    }
    for (; i < n; ++i)
        edit.push_back({'-', head + i + 1, head + j + 1, a[head + i]});
    for (; j < m; ++j)
        edit.push_back({'+', head + n + 1, head + j + 1, b[head + j]});
    for (std::size_t k = 0; k < tail; ++k)
        edit.push_back({' ', head + n + k + 1, head + m + k + 1, a[head + n + k]});
    return edit;
}

// "-3,4": where a hunk starts on one side and how many of its lines are there.
inline std::string hunk_range(char side, std::size_t first, std::size_t count)
{
    return std::string(1, side) + std::to_string(count == 0 ? first - 1 : first) + ',' + std::to_string(count);
}

// The unified diff of `expected`'s lines to `actual`'s: "--- expected", "+++ actual", then each
// hunk with its "@@ -a,b +c,d @@" head and diff_context lines of context, each line after its
// mark; after diff_lines_shown lines, one saying how many more there are. Empty when the lines are
// the same. Each line ends with a line end.
TAVO_COLD inline std::string unified_diff_of_lines(lean_vector<std::string_view> const& a,
                                                   lean_vector<std::string_view> const& b)
{
    lean_vector<diff_line> const edit = line_edit(a, b);
    std::string out;
    std::size_t shown = 0, hidden = 0;
    auto const emit = [&](std::string const& line) {
        if (shown < diff_lines_shown) {
            out += line + '\n';
            ++shown;
        } else {
            ++hidden;
        }
    };
    std::size_t k = 0;
    while (k < edit.size()) {
        while (k < edit.size() && edit[k].op == ' ')
            ++k;
        if (k == edit.size())
            break;
        // A hunk: from diff_context kept lines before the change to diff_context after the last
        // change that is no more than twice that many kept lines from the one before it.
        std::size_t const from = k > diff_context ? k - diff_context : 0;
        std::size_t to = k;
        for (std::size_t kept = 0; to < edit.size() && kept <= 2 * diff_context; ++to)
            kept = edit[to].op == ' ' ? kept + 1 : 0;
        while (to > k && edit[to - 1].op == ' ')
            --to;
        std::size_t const end = to + diff_context < edit.size() ? to + diff_context : edit.size();
        std::size_t count_a = 0, count_b = 0;
        for (std::size_t x = from; x < end; ++x) {
            if (edit[x].op != '+')
                ++count_a;
            if (edit[x].op != '-')
                ++count_b;
        }
        emit("@@ " + hunk_range('-', edit[from].in_a, count_a) + ' ' + hunk_range('+', edit[from].in_b, count_b) +
             " @@");
        for (std::size_t x = from; x < end; ++x)
            emit(std::string(1, edit[x].op) + std::string(edit[x].text));
        k = end;
    }
    if (out.empty())
        return {};
    if (hidden != 0)
        out += "... and " + std::to_string(hidden) + " more lines of the diff\n";
    return "--- expected\n+++ actual\n" + out;
}

TAVO_COLD inline std::string unified_diff(std::string_view expected, std::string_view actual)
{
    return unified_diff_of_lines(lines_of(expected), lines_of(actual));
}

// The diff of two sequences, each element one line as a failure shows it ("3", "\"text\"").
// Never throws: running out of memory leaves the failure without it.
TAVO_COLD inline std::string element_diff(lean_vector<std::string> const& expected,
                                          lean_vector<std::string> const& actual) noexcept
{
    try {
        lean_vector<std::string_view> a, b;
        for (std::string const& e : expected)
            a.push_back(e);
        for (std::string const& e : actual)
            b.push_back(e);
        return unified_diff_of_lines(a, b);
    } catch (...) {
        return {};
    }
}

// ", first difference at column 43", counted from 1 in bytes, or nothing for two texts that are
// the same.
inline std::string first_column(std::string_view a, std::string_view b)
{
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    if (at == a.size() && at == b.size())
        return {};
    return ", first difference at column " + std::to_string(at + 1);
}

// What a failed equality of two texts adds to its values: the diff of their lines when either has
// more than one, the first differing column when either is longer than long_line, else nothing.
// Never throws: running out of memory leaves the failure as it was.
TAVO_COLD inline std::string text_difference(std::string_view expected, std::string_view actual,
                                             std::string& diff) noexcept
{
    try {
        diff.clear();
        if (expected.find('\n') != std::string_view::npos || actual.find('\n') != std::string_view::npos) {
            diff = unified_diff(expected, actual);
            // The same lines, one text with a line end after its last: no line differs.
            return diff.empty() && expected != actual ? std::string(", only one ends with a line end") : std::string();
        }
        if (expected.size() > long_line || actual.size() > long_line)
            return first_column(expected, actual);
    } catch (...) { // NOLINT(bugprone-empty-catch): the failure stands without the difference
        diff.clear();
    }
    return {};
}

} // namespace tavo::detail

#endif
