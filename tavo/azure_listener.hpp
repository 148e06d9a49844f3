// azure_listener: Azure Pipelines' logging commands, one error issue a failed check or error,
// which the pipeline shows with its file and line.
#ifndef TAVO_AZURE_LISTENER_HPP
#define TAVO_AZURE_LISTENER_HPP

#include <cstddef>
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

// A logging command's message: '%' as %AZP25, CR and LF as %0D and %0A, as Azure documents.
inline std::string azure_data(std::string const& text)
{
    std::string out;
    for (char c : text)
        out += c == '%'    ? std::string("%AZP25")
               : c == '\r' ? std::string("%0D")
               : c == '\n' ? std::string("%0A")
                           : std::string(1, c);
    return out;
}

// A property's value: the message's escapes, and ';' and ']', which end a property and the command.
inline std::string azure_property(std::string const& text)
{
    std::string out;
    for (char c : azure_data(text))
        out += c == ';' ? std::string("%3B") : c == ']' ? std::string("%5D") : std::string(1, c);
    return out;
}

} // namespace detail

// `##vso[task.logissue type=error;sourcepath=F;linenumber=L;]test: message` for each failed check
// and error, written as it happens, the file relative to the working directory; a closing count.
class azure_listener {
    detail::record_output out;
    std::size_t passed = 0, failed = 0, errors = 0, skips = 0;
    std::string here = detail::platform::current_directory();
    std::string words_head;

    TAVO_DETAIL_COLD void issues(test const& t, detail::lean_vector<detail::annotation> const& all)
    {
        std::string text;
        for (detail::annotation const& a : all) {
            text += "##vso[task.logissue type=error;";
            if (!a.file.empty())
                text += "sourcepath=" + detail::azure_property(detail::relative_to(a.file, here)) +
                        ";linenumber=" + std::to_string(a.line) + ';';
            text += "]" + detail::azure_data(t.name() + ": " + a.text) + '\n';
        }
        out.write(text);
    }

public:
    azure_listener() : out(std::cout) {}
    explicit azure_listener(std::ostream& o) : out(o) {}

    void begin(suite const&, char const*) { passed = failed = errors = skips = 0; }
    void start(test const&) {}
    void success(test const&, char const*) { ++passed; }
    void skipped(test const&, char const*) { ++skips; }
    TAVO_DETAIL_COLD void failure(test const& t, test_failure const& e)
    {
        ++failed;
        issues(t, detail::failure_annotations(e));
    }
    TAVO_DETAIL_COLD void error(test const& t, char const* what)
    {
        ++errors;
        issues(t, detail::error_annotations(t, what));
    }
    TAVO_DETAIL_COLD void end(suite const&, char const*)
    {
        out.write(std::to_string(passed) + " passed, " + std::to_string(failed) + " failed, " + std::to_string(errors) +
                  " errors, " + std::to_string(skips) + " skipped\n");
    }

    // For the crash guard: the running test's error, without a site, since the reason comes raw.
    template <class Words>
    void prepare_last_words(test const& t, Words& w)
    {
        words_head = "\n##vso[task.logissue type=error;]" + detail::azure_data(t.name()) + ": ";
        w.add(out.fd(), words_head);
        w.add_reason(out.fd());
        w.add(out.fd(), "\n", 1);
    }
};

} // namespace tavo

#endif
