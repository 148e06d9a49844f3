// gitlab_listener: GitLab's Code Quality report, a JSON array of issues, which GitLab shows on
// the lines of a merge request's diff.
#ifndef TAVO_GITLAB_LISTENER_HPP
#define TAVO_GITLAB_LISTENER_HPP

#include <cstddef>
#include <cstdint>
#include <cstdio>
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

// 64-bit FNV-1a, as sixteen hex digits: the same text gives the same fingerprint on every run.
inline std::string fingerprint(std::string const& text)
{
    std::uint64_t h = 14695981039346656037ULL;
    for (char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ULL;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

} // namespace detail

// One issue a failed check or error: its description (the test and the failure), its place
// (location.path relative to the working directory, lines.begin) and a fingerprint of the test,
// the path and the failure's text, which stays the same while the failure does, so GitLab can
// tell a failure new in a merge request from one already there. An error of a test built by hand,
// which has no site, has an empty path and line 1: GitLab lists it, on no line of the diff. The array is written whole
// at the end; should the process end during a test, the crash guard writes it with that test's error.
class gitlab_listener {
    detail::record_output out;
    std::string issues; // the array's elements so far, each after ",\n" but the first
    std::size_t count = 0;
    std::string here = detail::platform::current_directory();
    std::string words_head, words_tail;

    TAVO_DETAIL_COLD std::string issue(test const& t, std::string const& file, int line, std::string const& text,
                                       std::size_t n) const
    {
        std::string const description = t.name() + ": " + text;
        return std::string(count + n == 0 ? "" : ",\n") +
               "  {\n    \"type\": \"issue\",\n    \"check_name\": \"tavo\"," +
               "\n    \"description\": " + detail::json_string(description) +
               ",\n    \"categories\": [\"Bug Risk\"],\n    \"severity\": \"major\",\n    \"fingerprint\": \"" +
               detail::fingerprint(t.name() + '\0' + file + '\0' + text + '\0' + std::to_string(n)) +
               "\",\n    \"location\": {\n      \"path\": " + detail::json_string(file) +
               ",\n      \"lines\": {\n        \"begin\": " + std::to_string(line > 0 ? line : 1) +
               "\n      }\n    }\n  }";
    }

    TAVO_DETAIL_COLD void add(test const& t, detail::lean_vector<detail::annotation> const& all)
    {
        std::size_t n = 0;
        for (detail::annotation const& a : all)
            issues += issue(t, detail::relative_to(a.file, here), a.line, a.text, n++);
        count += n;
    }

public:
    gitlab_listener() : out(std::cout) {}
    explicit gitlab_listener(std::ostream& o) : out(o) {}

    TAVO_DETAIL_COLD void begin(suite const&, char const*)
    {
        issues.clear();
        count = 0;
    }
    void start(test const&) {}
    void success(test const&, char const*) {}
    void skipped(test const&, char const*) {}
    TAVO_DETAIL_COLD void failure(test const& t, test_failure const& e) { add(t, detail::failure_annotations(e)); }
    TAVO_DETAIL_COLD void error(test const& t, char const* what) { add(t, detail::error_annotations(t, what)); }
    TAVO_DETAIL_COLD void end(suite const&, char const*)
    {
        out.write(count == 0 ? std::string("[]\n") : "[\n" + issues + "\n]\n");
    }

    // For the crash guard: the issues so far and the running test's error, at its site, closing
    // the array.
    template <class Words>
    void prepare_last_words(test const& t, Words& w)
    {
        detail::lean_vector<detail::annotation> const site = detail::error_annotations(t, "");
        std::string const whole = issue(t, detail::relative_to(site.back().file, here), site.back().line, "", 0);
        std::string::size_type const at = whole.find("\"description\": ") + 15;
        std::string const head = whole.substr(0, at);
        // The description's quoted text is the name, ": " and the reason, which is written raw.
        std::string const quoted_name = detail::json_string(t.name() + ": ");
        words_head = "[\n" + issues + head + quoted_name.substr(0, quoted_name.size() - 1);
        words_tail = whole.substr(at + quoted_name.size()) + "\n]\n";
        // The fingerprint of a crash does not depend on its reason: the same test crashing stays one.
        w.add(out.fd(), words_head);
        w.add_reason(out.fd());
        w.add(out.fd(), "\"", 1);
        w.add(out.fd(), words_tail);
    }
};

} // namespace tavo

#endif
