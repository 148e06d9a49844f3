// failure: one failed check as a value with its parts, and the one composer of the line of text a
// record shows for it. Every report renders from the parts; those that show a line take it from
// here, so no report reads structure back out of another's text.
#ifndef TAVO_DETAIL_FAILURE_HPP
#define TAVO_DETAIL_FAILURE_HPP

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "check_core.hpp"
#include "context.hpp"
#include "lean_vector.hpp"

namespace tavo::detail {

struct failure {
    // How the record's line reads: a condition as written ("x < 3"), a check with the values it
    // was given ("TAVO_CHECK_EQUAL(a, b): 1 vs 2"), or a message (TAVO_FAIL's, or the reason of a
    // failure thrown by hand).
    enum class form : char { condition = 'c', values = 'v', message = 'm' };

    form shape = form::message;
    std::string macro;                 // "TAVO_CHECK_EQUAL"; empty for a failure thrown by hand
    std::string expression;            // what the check was given, as written
    std::string expanded;              // the values, "1 vs 2"; empty when they could not be formatted
    std::string difference;            // of two multi-line texts, the unified diff of their lines
    std::string message;               // of the message form
    lean_vector<std::string> sections; // the path it failed in, outermost first
    lean_vector<std::string> context;  // what TAVO_INFO and TAVO_CAPTURE held, outermost first
    std::string file;
    int line = 0;

    // A check's text is "TAVO_CHECK_EQUAL(a, b)", its macro's name and what it was given as one
    // literal, so that a check site passes one pointer; the macro's name holds no parenthesis.
    TAVO_COLD static failure of_values(std::string_view text, std::string expanded, char const* file, int line)
    {
        failure f;
        f.shape = form::values;
        std::string_view::size_type const open = text.find('(');
        if (open != std::string_view::npos && text.size() > open + 1 && text.back() == ')') {
            f.macro = std::string(text.substr(0, open));
            f.expression = std::string(text.substr(open + 1, text.size() - open - 2));
        } else {
            f.macro = std::string(text);
        }
        f.expanded = std::move(expanded);
        f.file = file != nullptr ? file : "";
        f.line = line;
        return f;
    }

    TAVO_COLD static failure of_condition(char const* macro, std::string_view condition, char const* file, int line)
    {
        failure f;
        f.shape = form::condition;
        f.macro = macro;
        f.expression = std::string(condition);
        f.file = file != nullptr ? file : "";
        f.line = line;
        return f;
    }

    TAVO_COLD static failure of_message(char const* macro, std::string_view message, std::string_view file, int line)
    {
        failure f;
        f.macro = macro;
        f.message = std::string(message);
        f.file = std::string(file);
        f.line = line;
        return f;
    }
};

// Every entry of TAVO_INFO and TAVO_CAPTURE in scope on this thread, the outermost first.
TAVO_COLD inline lean_vector<std::string> context_lines()
{
    lean_vector<std::string> lines;
    for (context_node const* n = context_top; n != nullptr; n = n->below) {
        std::string entry;
        n->write(*n, entry);
        lines.push_back(std::move(entry));
    }
    lines.reverse();
    return lines;
}

inline void append_joined(std::string& out, lean_vector<std::string> const& parts, char const* between)
{
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i != 0)
            out += between;
        out += parts[i];
    }
}

// The failure on one line, as the records show it: "outer / inner: TAVO_CHECK_EQUAL(a, b): 1 vs 2
// | with: i = 4", each part only where it has one.
TAVO_COLD inline void append_record_text(std::string& out, failure const& f)
{
    if (!f.sections.empty()) {
        append_joined(out, f.sections, " / ");
        out += ": ";
    }
    switch (f.shape) {
    case failure::form::condition: out += f.expression; break;
    case failure::form::values:
        out += f.macro;
        if (!f.expression.empty())
            out += '(' + f.expression + ')';
        if (!f.expanded.empty())
            out += ": " + f.expanded;
        break;
    case failure::form::message: out += f.message; break;
    }
    if (!f.context.empty()) {
        out += " | with: ";
        append_joined(out, f.context, ", ");
    }
}

TAVO_COLD inline std::string record_text(failure const& f)
{
    std::string out;
    append_record_text(out, f);
    return out;
}

// Every failure of a test on one line, for a record that has room for one reason: the first as it
// stands (with its site only when asked, as its record's own fields carry it otherwise), then each
// later one with its line, and its file where that differs; `total` counts those not kept too.
// Under memory pressure the line is cut short rather than lost.
TAVO_COLD inline std::string joined(lean_vector<failure> const& all, std::size_t total, bool with_first_site) noexcept
{
    std::string out;
    try {
        if (all.empty())
            return std::to_string(total) + " failed checks";
        failure const& first = all[0];
        if (with_first_site)
            out += first.file + ':' + std::to_string(first.line) + ": ";
        append_record_text(out, first);
        for (std::size_t i = 1; i < all.size(); ++i) {
            failure const& f = all[i];
            out += " | ";
            out += f.file == first.file ? "line " : f.file + ':';
            out += std::to_string(f.line) + ": ";
            append_record_text(out, f);
        }
        if (total > all.size())
            out += " | and " + std::to_string(total - all.size()) + " more failed checks";
    } catch (...) { // NOLINT(bugprone-empty-catch): what was joined so far stands
    }
    return out;
}

// What an error's record adds for the checks that failed before it.
TAVO_COLD inline std::string after_failed_checks(lean_vector<failure> const& all, std::size_t total)
{
    return " | after failed checks: " + joined(all, total, true);
}

// The diffs of the failures that have one, for a report with room for lines below the failure's:
// each diff's lines after `indent`, the first diff of several after the line of its check.
TAVO_COLD inline std::string differences(lean_vector<failure> const& all, char const* indent)
{
    std::string out;
    std::size_t with = 0;
    for (failure const& f : all)
        if (!f.difference.empty())
            ++with;
    for (failure const& f : all) {
        if (f.difference.empty())
            continue;
        if (with > 1)
            out += std::string(indent) + "line " + std::to_string(f.line) + ":\n";
        for (std::size_t from = 0; from < f.difference.size();) {
            std::size_t end = f.difference.find('\n', from);
            if (end == std::string::npos)
                end = f.difference.size();
            out += indent + f.difference.substr(from, end - from) + '\n';
            from = end + 1;
        }
    }
    return out;
}

} // namespace tavo::detail

#endif
