// TAVO_CHECK_MATCHES: a text that a regular expression matches as a whole, and the matcher
// tavo::matches(regex) for TAVO_CHECK_THAT. A header of its own, so only the sources that use it pay
// for <regex>, which costs more to compile than every other check.
#ifndef TAVO_TAVO_MATCHES_HPP
#define TAVO_TAVO_MATCHES_HPP

#include <regex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "tavo_checks.hpp"
#include "tavo_matchers.hpp"

namespace tavo::detail {

template <class R>
struct is_regex : std::false_type {
};
template <class Char, class Traits>
struct is_regex<std::basic_regex<Char, Traits>> : std::true_type {
};

// A std::regex cannot give back its pattern, so its failure shows the text alone.
TAVO_COLD inline void regex_failed(char const* text, char const* file, int line, bool fatal, text_operand t,
                                   text_operand pattern, bool has_pattern)
{
    report(fatal, text,
           has_pattern ? shown(shown_text(t), " does not match ", shown_text(pattern), " as a whole")
                       : shown(shown_text(t), " does not match the regex as a whole"),
           file, line);
}

// A null text is matched by no regex, and a null pattern only by a null text, as in the other text
// checks. A pattern that is no regular expression throws std::regex_error: the test is in error.
template <class T, class R>
void check_matches(char const* text, char const* file, int line, bool fatal, T const& t, R const& regex)
{
    TAVO_DETAIL_COUNT_CHECK();
    text_operand const whole = as_text(t);
    if constexpr (is_regex<R>::value) {
        if (!whole.null && std::regex_match(whole.text.begin(), whole.text.end(), regex)) {
        } else
            regex_failed(text, file, line, fatal, whole, {}, false);
    } else {
        text_operand const pattern = as_text(regex);
        bool const matched = whole.null || pattern.null
                                 ? whole.null == pattern.null
                                 : std::regex_match(whole.text.begin(), whole.text.end(),
                                                    std::regex(pattern.text.data(), pattern.text.size()));
        if (matched) {
        } else
            regex_failed(text, file, line, fatal, whole, pattern, true);
    }
}

// A text the regex matches as a whole, as TAVO_CHECK_MATCHES decides; the pattern is kept to be
// shown, which a std::regex cannot give back.
struct regex_matcher : matcher_base {
    std::regex regex;
    std::string pattern;
    bool has_pattern;

    template <class T>
    bool match(T const& v) const
    {
        text_operand const whole = as_text(v);
        return !whole.null && std::regex_match(whole.text.begin(), whole.text.end(), regex);
    }
    std::string describe() const
    {
        return has_pattern ? "matches " + quoted(pattern.data(), pattern.size()) : std::string("matches the regex");
    }
};

} // namespace tavo::detail

namespace tavo {

// The pattern in the ECMAScript grammar; one that is no regular expression throws std::regex_error
// where the matcher is made, which makes the test an error.
inline detail::regex_matcher matches(std::string_view pattern)
{
    return {{}, std::regex(pattern.data(), pattern.size()), std::string(pattern), true};
}
inline detail::regex_matcher matches(std::regex regex) { return {{}, std::move(regex), {}, false}; }

} // namespace tavo

// (text, regex): the regex a std::regex or its pattern as a text (ECMAScript grammar).
#define TAVO_CHECK_MATCHES(...)                                                                                        \
    ::tavo::detail::check_matches(TAVO_DETAIL_AT("TAVO_CHECK_MATCHES(" #__VA_ARGS__ ")", true), __VA_ARGS__)
#define TAVO_EXPECT_MATCHES(...)                                                                                       \
    ::tavo::detail::check_matches(TAVO_DETAIL_AT("TAVO_EXPECT_MATCHES(" #__VA_ARGS__ ")", false), __VA_ARGS__)

#endif
