// The places a CI system marks in the source for a test that did not pass: each failed check at
// its file and line with its record's text, and an error at its test's registration site. The CI
// reporters (github, azure, gitlab-codequality, teamcity) build their lines from these.
#ifndef TAVO_DETAIL_ANNOTATIONS_HPP
#define TAVO_DETAIL_ANNOTATIONS_HPP

#include <string>

#include "../tavo_base.hpp"
#include "../tavo_suite.hpp"
#include "../tavo_test.hpp"
#include "failure.hpp"
#include "lean_vector.hpp"
#include "outcome.hpp"
#include "text.hpp"

namespace tavo::detail {

struct annotation {
    std::string file; // empty where no place is known (an error of a test built by hand)
    int line = 0;
    std::string text;       // the record text or the error as it is: each format escapes it
    std::string difference; // a failure's diff of two texts, if any
};

// The failed checks of the outcome being reported, each where it failed; the record's own reason
// where a failure was handed over by other code.
inline lean_vector<annotation> failure_annotations(test_failure const& e)
{
    lean_vector<annotation> out;
    test_outcome const* const o = outcome_in_report;
    if (o != nullptr && o->kind == outcome_kind::failure && !o->failures.empty()) {
        for (failure const& f : o->failures)
            out.push_back({f.file, f.line, record_text(f), f.difference});
        if (o->failures_total > o->failures.size())
            out.push_back({o->failures.back().file,
                           o->failures.back().line,
                           "and " + std::to_string(o->failures_total - o->failures.size()) + " more failed checks",
                           {}});
        return out;
    }
    out.push_back({e.filename, e.lineno, e.reason, {}});
    return out;
}

// The checks that failed before the error, each where it failed, then the error at the test's site.
inline lean_vector<annotation> error_annotations(test const& t, char const* what)
{
    lean_vector<annotation> out;
    test_outcome const* const o = outcome_in_report;
    if (o != nullptr && o->kind == outcome_kind::error)
        for (failure const& f : o->failures)
            out.push_back({f.file, f.line, record_text(f), f.difference});
    registration const* const r = registration_of(t);
    annotation a;
    if (r != nullptr && r->file != nullptr) {
        a.file = r->file;
        a.line = r->line;
    }
    a.text = printable(what);
    out.push_back(a);
    return out;
}

// A source's path relative to the working directory when it lies below it, else as given.
inline std::string relative_to(std::string const& path, std::string const& directory)
{
    if (!directory.empty() && directory != "/" && path.size() > directory.size() + 1 &&
        path.compare(0, directory.size(), directory) == 0 && path[directory.size()] == '/')
        return path.substr(directory.size() + 1);
    return path;
}

} // namespace tavo::detail

#endif
