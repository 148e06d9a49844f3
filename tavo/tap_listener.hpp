// tap_listener: the Test Anything Protocol, version 13, for CI harnesses such as prove.
#ifndef TAVO_TAP_LISTENER_HPP
#define TAVO_TAP_LISTENER_HPP

#include <cstddef>
#include <cstring>
#include <iostream>
#include <ostream>
#include <string>

#include "detail/cold.hpp"
#include "detail/output.hpp"
#include "detail/text.hpp"
#include "tavo_listener.hpp"

namespace tavo {

// Version 13 rather than 14: harnesses in wide use still refuse 14. The plan comes first, since
// the suite's size is known at `begin`; each result is flushed as soon as it is known, so a crash
// later in the run loses no finished result. Each result starts with a line end, since a test may
// have written text without one and a result must start its line; TAP ignores blank lines.
class tap_listener {
    detail::record_output out;
    std::size_t number = 0;
    std::string words_head;

    // A YAML double-quoted scalar, which takes C's escapes: every text stays on one line and parses
    // back unchanged.
    TAVO_DETAIL_COLD static std::string quoted(char const* text)
    {
        char const* const t = detail::printable(text);
        return detail::quoted(t, std::strlen(t));
    }

    TAVO_DETAIL_COLD void not_ok(test const& t, char const* kind, char const* message, test_failure const* site)
    {
        std::string text = "\nnot ok " + std::to_string(number) + " - " + detail::tap_name(t.name()) +
                           "\n  ---\n  message: " + quoted(message) + "\n  kind: " + kind + '\n';
        if (site != nullptr)
            text += "  file: " + quoted(site->filename.c_str()) + "\n  line: " + std::to_string(site->lineno) + '\n';
        out.write(text + "  ...\n");
    }

public:
    tap_listener() : out(std::cout) {}
    explicit tap_listener(std::ostream& o) : out(o) {}

    TAVO_DETAIL_COLD void begin(suite const& t, char const* info)
    {
        number = 0;
        out.write("TAP version 13\n1.." + std::to_string(t.size()) + "\n# " +
                  detail::tap_name(detail::printable(info)) + '\n');
    }

    void end(suite const&, char const*) {}

    void start(test const&) { ++number; }

    void success(test const& t, char const*)
    {
        out.write("\nok " + std::to_string(number) + " - " + detail::tap_name(t.name()) + '\n');
    }

    // TAP's directive: the reason on the same line, after "# SKIP", so it must stay one line.
    TAVO_DETAIL_COLD void skipped(test const& t, char const* why)
    {
        out.write("\nok " + std::to_string(number) + " - " + detail::tap_name(t.name()) + " # SKIP " +
                  detail::tap_name(detail::printable(why)) + '\n');
    }

    TAVO_DETAIL_COLD void failure(test const& t, test_failure const& e) { not_ok(t, "failure", e.reason.c_str(), &e); }

    TAVO_DETAIL_COLD void error(test const& t, char const* what) { not_ok(t, "error", what, nullptr); }

    // For the crash guard: the test's result as an error. The results left unwritten fall short of
    // the plan, which tells a harness the run ended early.
    template <class Words>
    void prepare_last_words(test const& t, Words& w)
    {
        words_head =
            "\nnot ok " + std::to_string(number) + " - " + detail::tap_name(t.name()) + "\n  ---\n  message: \"";
        w.add(out.fd(), words_head);
        w.add_reason(out.fd());
        static char const tail[] = "\"\n  kind: error\n  ...\n";
        w.add(out.fd(), tail, sizeof tail - 1);
    }
};

} // namespace tavo

#endif
