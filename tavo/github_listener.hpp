// github_listener: GitHub Actions' workflow commands, one error annotation a failed check or error,
// which GitHub shows on the line of the source in the run and the pull request.
#ifndef TAVO_GITHUB_LISTENER_HPP
#define TAVO_GITHUB_LISTENER_HPP

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <ostream>
#include <string>

#include "detail/annotations.hpp"
#include "detail/cold.hpp"
#include "detail/lean_vector.hpp"
#include "detail/output.hpp"
#include "detail/platform/basic.hpp"
#include "detail/text.hpp"
#include "tavo_listener.hpp"

namespace tavo {
namespace detail {

// A workflow command's message: '%', CR and LF escaped, as GitHub's documentation says.
inline std::string github_data(std::string const& text)
{
    std::string out;
    for (char c : text)
        out += c == '%'    ? std::string("%25")
               : c == '\r' ? std::string("%0D")
               : c == '\n' ? std::string("%0A")
                           : std::string(1, c);
    return out;
}

// A property of the command (file=, title=): the message's escapes, and ':' and ',' too.
inline std::string github_property(std::string const& text)
{
    std::string out;
    for (char c : github_data(text))
        out += c == ':' ? std::string("%3A") : c == ',' ? std::string("%2C") : std::string(1, c);
    return out;
}

// A cell of a Markdown table: '|' escaped, line ends as <br>.
inline std::string markdown_cell(std::string const& text)
{
    std::string out;
    for (char c : text)
        out += c == '|'    ? std::string("\\|")
               : c == '\n' ? std::string("<br>")
               : c == '\r' ? std::string()
                           : std::string(1, c);
    return out;
}

} // namespace detail

// Each failed check and error is an `::error file=F,line=L,title=T::message` line on standard
// output, written as it happens; GitHub takes at most 50 a job, so after the 50th the rest are
// counted and one line at the end says how many were not annotated. With GITHUB_STEP_SUMMARY set,
// the end appends a Markdown table of every failure to that file, for the run's summary page.
class github_listener {
public:
    static constexpr std::size_t annotations_shown = 50; // GitHub's cap per job

private:
    detail::record_output out;
    std::size_t shown = 0, hidden = 0, passed = 0, failed = 0, errors = 0, skips = 0;
    std::string summary; // the table's rows
    std::string here = detail::platform::current_directory();
    std::string words_head;

    TAVO_DETAIL_COLD void annotate(test const& t, detail::lean_vector<detail::annotation> const& all)
    {
        std::string text;
        for (detail::annotation const& a : all) {
            std::string const file = detail::relative_to(a.file, here);
            std::string where;
            if (!file.empty())
                where.append(file).append(":").append(std::to_string(a.line));
            summary.append("| ")
                .append(detail::markdown_cell(t.name()))
                .append(" | ")
                .append(detail::markdown_cell(where))
                .append(" | ")
                .append(detail::markdown_cell(a.text))
                .append(" |\n");
            if (shown == annotations_shown) {
                ++hidden;
                continue;
            }
            ++shown;
            text.append("::error");
            if (!file.empty())
                text.append(" file=")
                    .append(detail::github_property(file))
                    .append(",line=")
                    .append(std::to_string(a.line))
                    .append(",");
            else
                text.append(" ");
            std::string data = a.text;
            if (!a.difference.empty())
                data.append("\n").append(a.difference);
            text.append("title=")
                .append(detail::github_property(t.name()))
                .append("::")
                .append(detail::github_data(data))
                .append("\n");
        }
        if (!text.empty())
            out.write(text);
    }

public:
    github_listener() : out(std::cout) {}
    explicit github_listener(std::ostream& o) : out(o) {}

    TAVO_DETAIL_COLD void begin(suite const&, char const*)
    {
        shown = hidden = passed = failed = errors = skips = 0;
        summary.clear();
    }
    void start(test const&) {}
    void success(test const&, char const*) { ++passed; }
    void skipped(test const&, char const*) { ++skips; }
    TAVO_DETAIL_COLD void failure(test const& t, test_failure const& e)
    {
        ++failed;
        annotate(t, detail::failure_annotations(e));
    }
    TAVO_DETAIL_COLD void error(test const& t, char const* what)
    {
        ++errors;
        annotate(t, detail::error_annotations(t, what));
    }

    TAVO_DETAIL_COLD void end(suite const&, char const* info)
    {
        std::string text;
        if (hidden != 0)
            text.append("::warning title=tavo::")
                .append(std::to_string(hidden))
                .append(" more failed checks and errors, not annotated: GitHub shows ")
                .append(std::to_string(annotations_shown))
                .append(" a job\n");
        text.append(std::to_string(passed))
            .append(" passed, ")
            .append(std::to_string(failed))
            .append(" failed, ")
            .append(std::to_string(errors))
            .append(" errors, ")
            .append(std::to_string(skips))
            .append(" skipped\n");
        out.write(text);
        char const* const path = std::getenv("GITHUB_STEP_SUMMARY");
        if (path == nullptr || *path == '\0' || summary.empty())
            return;
        if (std::FILE* f = std::fopen(path, "a")) {
            std::string table = "### ";
            table.append(detail::markdown_cell(detail::printable(info)))
                .append(": what did not pass\n\n| test | where | failure |\n| --- | --- | --- |\n")
                .append(summary)
                .append("\n");
            std::fwrite(table.data(), 1, table.size(), f);
            std::fclose(f);
        }
    }

    // For the crash guard: the running test's error, without a site, since the reason comes raw.
    template <class Words>
    void prepare_last_words(test const& t, Words& w)
    {
        words_head = "\n::error title=" + detail::github_property(t.name()) + "::";
        w.add(out.fd(), words_head);
        w.add_reason(out.fd());
        w.add(out.fd(), "\n", 1);
    }
};

} // namespace tavo

#endif
