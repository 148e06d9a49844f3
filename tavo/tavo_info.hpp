// TAVO_INFO and TAVO_CAPTURE: context for the checks in a scope, told only when one fails there.
// A header of its own, since what TAVO_INFO streams needs <ostream>, which a source that only
// checks does without.
#ifndef TAVO_TAVO_INFO_HPP
#define TAVO_TAVO_INFO_HPP

#include <cstddef>
#include <ostream>
#include <string>

#include "detail/check_core.hpp"
#include "detail/context.hpp"
#include "tavo_format.hpp"

namespace tavo::detail {

// Holds the lambda that writes the entry, by value; the lambda holds the scope's variables by
// reference, so they are read only when a check fails, as they stand then.
template <class Write>
class context_entry : context_node {
    Write write_entry;

    static void write_to(context_node const& self, std::string& out)
    {
        static_cast<context_entry const&>(self).write_entry(out);
    }

public:
    explicit context_entry(Write w) : context_node{&write_to, context_top}, write_entry(w) { context_top = this; }
    ~context_entry() { context_top = below; }
    context_entry(context_entry const&) = delete;
    context_entry& operator=(context_entry const&) = delete;
};

// TAVO_INFO and TAVO_CAPTURE name the class without its lambda's type, which has no name to give;
// the guide says that deducing it is meant, which Clang's -Wctad-maybe-unsupported asks for.
template <class Write>
context_entry(Write) -> context_entry<Write>;

// What TAVO_INFO's operands stream, streamed the way a failure shows a type's own text.
template <class Write>
struct streamed_info {
    Write const& write;

    template <class Stream>
    friend Stream& operator<<(Stream& s, streamed_info const& i)
    {
        i.write(s);
        return s;
    }
};

template <class Write>
void info_text(Write const& write, std::string& out)
{
    out += streamed(streamed_info<Write>{write});
}

// "a, b" and the values of a and b: each name as written, at the commas outside brackets.
inline void next_name(char const*& names, std::string& out)
{
    while (*names == ' ')
        ++names;
    int depth = 0;
    char const* from = names;
    for (; *names != '\0' && (*names != ',' || depth != 0); ++names)
        depth += (*names == '(' || *names == '[' || *names == '{' || *names == '<') -
                 (*names == ')' || *names == ']' || *names == '}' || *names == '>');
    char const* to = names;
    while (to > from && to[-1] == ' ')
        --to;
    out.append(from, static_cast<std::size_t>(to - from));
    if (*names == ',')
        ++names;
}

template <class... Values>
void captured_text(char const* names, std::string& out, Values const&... values)
{
    bool first = true;
    auto const one = [&](auto const& v) {
        if (!first)
            out += ", ";
        first = false;
        next_name(names, out);
        out += " = " + format_value(v);
    };
    (one(values), ...);
}

} // namespace tavo::detail

// Declarations, not statements: each holds its context until the end of the enclosing block.
// TAVO_INFO("row " << i << " of " << n) streams its operands; TAVO_CAPTURE(i, name) shows each
// as `i = 40, name = "x"`. Nothing is read or formatted unless a check fails in the scope.
#define TAVO_INFO(...)                                                                                                 \
    ::tavo::detail::context_entry TAVO_DETAIL_CAT(tavo_info_, __COUNTER__)                                             \
    {                                                                                                                  \
        [&](std::string& tavo_out) {                                                                                   \
            ::tavo::detail::info_text([&](auto& tavo_stream) { tavo_stream << __VA_ARGS__; }, tavo_out);               \
        }                                                                                                              \
    }
#define TAVO_CAPTURE(...)                                                                                              \
    ::tavo::detail::context_entry TAVO_DETAIL_CAT(tavo_capture_, __COUNTER__)                                          \
    {                                                                                                                  \
        [&](std::string& tavo_out) { ::tavo::detail::captured_text(#__VA_ARGS__, tavo_out, __VA_ARGS__); }             \
    }

#endif
