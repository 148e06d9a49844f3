// format_value: the text a failed check shows for a value.
#ifndef TAVO_TAVO_FORMAT_HPP
#define TAVO_TAVO_FORMAT_HPP

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "detail/text.hpp"

// Only declarations of the streams: test sources are compiled far more often than they fail, and
// <sstream> would more than double what a small one costs to compile. A type's own operator<< is
// reached through stream types named in a way that depends on the value's type, so they need to be
// complete only in a source that formats such a type, which has included <ostream> for it anyway.
//
// A value's text goes into a report line, so nothing in it may end the line: texts are quoted
// with C escapes (detail/text.hpp), and what a type's own operator<< writes has its line ends
// escaped.
namespace tavo {
namespace detail {

// A character buffer need not hold a terminator: its text ends at the first one or at its end.
template <class Char, std::size_t N>
std::basic_string_view<Char> buffer_text(Char const (&v)[N])
{
    std::size_t n = 0;
    while (n < N && v[n] != 0)
        ++n;
    return {v, n};
}

template <class Char>
std::string character(Char c)
{
    // NOLINTNEXTLINE(bugprone-signed-char-misuse): the code unit's own unsigned value is the code shown
    auto const code = static_cast<std::make_unsigned_t<Char>>(c);
    std::string out = "'";
    if (std::is_same<Char, char>::value && code >= 0x80) { // a byte, not a code point
        out += "\\x";
        out += hex_digits[code >> 4];
        out += hex_digits[code & 0xf];
    } else {
        escape_to(out, static_cast<char32_t>(code), '\'');
    }
    out += '\'';
    if (code < 0x20 || code >= 0x7f)
        out += " (" + std::to_string(code) + ')';
    return out;
}

// Per type: reading a text back, the digits that always survive, the digits that always suffice,
// and the largest finite value.
struct float_traits {
    static float read(char const* text, float) { return std::strtof(text, nullptr); }
    static double read(char const* text, double) { return std::strtod(text, nullptr); }
    static long double read(char const* text, long double) { return std::strtold(text, nullptr); }
    static constexpr int fewest(float) { return FLT_DIG; }
    static constexpr int fewest(double) { return DBL_DIG; }
    static constexpr int fewest(long double) { return LDBL_DIG; }
    static constexpr int most(float) { return FLT_DECIMAL_DIG; }
    static constexpr int most(double) { return DBL_DECIMAL_DIG; }
    static constexpr int most(long double) { return LDBL_DECIMAL_DIG; }
    static constexpr long double largest(float) { return static_cast<long double>(FLT_MAX); }
    static constexpr long double largest(double) { return static_cast<long double>(DBL_MAX); }
    static constexpr long double largest(long double) { return LDBL_MAX; }
};

// The shortest text that reads back as the same value. The C library writes and reads in the
// program's locale; only its decimal point is put back to the usual one.
template <class Float>
std::string floating(Float v)
{
    if (v != v)
        return "nan";
    auto const x = static_cast<long double>(v);
    if (x > float_traits::largest(v) || x < -float_traits::largest(v))
        return v > 0 ? "inf" : "-inf";
    char buf[64];
    for (int digits = float_traits::fewest(v);; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*Lg", digits, x);
        if (digits >= float_traits::most(v))
            break;
        // Read back as the same value: neither is NaN, so not below and not above is equal, said
        // without the == that -Wfloat-equal flags.
        Float const back = float_traits::read(buf, v);
        if (back <= v && v <= back)
            break;
    }
    std::string out = buf;
    for (char& c : out)
        if (c == ',')
            c = '.';
    return out;
}

// "2 s", "0.5 s": a timeout as given, in the fewest digits that read back as it.
inline std::string timeout_text(double s) { return floating(s) + " s"; }

inline std::string address(std::uintptr_t a)
{
    std::string digits;
    do {
        digits.insert(digits.begin(), hex_digits[a & 0xf]);
        a >>= 4;
    } while (a != 0);
    return "0x" + digits;
}

template <class T>
struct is_char : std::false_type {
};
template <>
struct is_char<char> : std::true_type {
};
template <>
struct is_char<wchar_t> : std::true_type {
};
template <>
struct is_char<char16_t> : std::true_type {
};
template <>
struct is_char<char32_t> : std::true_type {
};

template <class T, class = void>
struct is_streamable : std::false_type {
};
template <class T>
struct is_streamable<T, std::void_t<decltype(std::declval<std::ostream&>() << std::declval<T const&>())>>
    : std::true_type {
};

template <class T, class = void>
struct is_range : std::false_type {
};
template <class T>
struct is_range<T, std::void_t<decltype(std::begin(std::declval<T const&>()) != std::end(std::declval<T const&>()))>>
    : std::true_type {
};

template <class T, class = void>
struct is_tuple_like : std::false_type {
};
template <class T>
struct is_tuple_like<T, std::void_t<decltype(std::tuple_size<T>::value)>> : std::true_type {
};

template <class T, class = void>
struct is_optional_like : std::false_type {
};
template <class T>
struct is_optional_like<
    T, std::void_t<decltype(bool(std::declval<T const&>().has_value())), decltype(*std::declval<T const&>())>>
    : std::true_type {
};

template <class R, class = void>
struct holds_bools : std::false_type {
};
template <class R>
struct holds_bools<R, std::enable_if_t<std::is_same<typename R::value_type, bool>::value>> : std::true_type {
};

template <class T>
using element_of = std::decay_t<decltype(*std::begin(std::declval<T const&>()))>;

} // namespace detail

template <class T>
std::string format_value(T const& v);

namespace detail {

// Ranges show their first elements and say how many more there are.
constexpr std::size_t range_shown = 32;

template <class R>
std::string range(R const& r)
{
    std::string out = "{";
    std::size_t n = 0;
    for (auto const& e : r) {
        if (n < range_shown) {
            // vector<bool> hands out proxies, which would stream as 0 and 1
            if constexpr (holds_bools<R>::value)
                out += (n == 0 ? "" : ", ") + format_value(static_cast<bool>(e));
            else
                out += (n == 0 ? "" : ", ") + format_value(e);
        }
        ++n;
    }
    if (n > range_shown)
        out += ", ... and " + std::to_string(n - range_shown) + " more";
    return out + '}';
}

template <class T, std::size_t... I>
std::string tuple(T const& t, std::index_sequence<I...>)
{
    using std::get;
    std::string out = "(";
    ((out += (I == 0 ? "" : ", ") + format_value(get<I>(t))), ...);
    return out + ')';
}

// The stream's types depend on T, so they are complete only where a streamable type is formatted.
template <class T>
using char_for = std::enable_if_t<sizeof(T) != 0, char>;

template <class T>
struct string_buf : std::basic_streambuf<char_for<T>> {
    using base = std::basic_streambuf<char_for<T>>;
    std::string text;

    typename base::int_type overflow(typename base::int_type c) override
    {
        if (!base::traits_type::eq_int_type(c, base::traits_type::eof()))
            text += base::traits_type::to_char_type(c);
        return base::traits_type::not_eof(c);
    }
    std::streamsize xsputn(char const* s, std::streamsize n) override
    {
        text.append(s, static_cast<std::size_t>(n));
        return n;
    }
};

// A fresh stream in the classic locale: what the type writes does not depend on how a test left
// std::cout, or on the program's locale.
template <class T>
std::string streamed(T const& v)
{
    string_buf<T> buf;
    std::basic_ostream<char_for<T>> os(&buf);
    os.imbue(decltype(os.getloc())::classic());
    os << v;
    return one_line(buf.text);
}

template <class T>
constexpr bool is_text =
    std::is_convertible<T const&, std::string_view>::value || std::is_convertible<T const&, std::wstring_view>::value ||
    std::is_convertible<T const&, std::u16string_view>::value ||
    std::is_convertible<T const&, std::u32string_view>::value;

// Whether a value is shown element by element: an array of anything but characters (whose
// operator<< would show the address it decays to), or a range that is no text, has no operator<<
// of its own (which wins over its shape: it is how its author wants it read) and is not made of
// itself (a path is a range of paths, which would never end).
template <class T>
constexpr bool shown_as_range()
{
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_array<U>::value)
        return !is_char<std::remove_cv_t<std::remove_extent_t<U>>>::value;
    else if constexpr (is_text<U> || is_streamable<U>::value || !is_range<U>::value)
        return false;
    else
        return !std::is_same<element_of<U>, U>::value;
}

template <class T>
std::string text_of(T const& v)
{
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same<U, bool>::value) {
        return v ? "true" : "false";
    } else if constexpr (std::is_same<U, std::nullptr_t>::value) {
        return "nullptr";
    } else if constexpr (is_char<U>::value) {
        return character(v);
    } else if constexpr (std::is_integral<U>::value) {
        // signed and unsigned char are the int8_t and uint8_t of byte buffers: numbers, not letters
        return std::to_string(+v);
    } else if constexpr (std::is_floating_point<U>::value) {
        return floating(v);
    } else if constexpr (std::is_enum<U>::value) {
        return std::to_string(+static_cast<std::underlying_type_t<U>>(v));
    } else if constexpr (std::is_array<U>::value && is_char<std::remove_cv_t<std::remove_extent_t<U>>>::value) {
        auto const s = buffer_text(v);
        return quoted(s.data(), s.size());
    } else if constexpr (std::is_pointer<U>::value) {
        using pointee = std::remove_cv_t<std::remove_pointer_t<U>>;
        if constexpr (is_char<pointee>::value && !std::is_volatile<std::remove_pointer_t<U>>::value) {
            if (v == nullptr)
                return "nullptr";
            return quoted(v, std::char_traits<pointee>::length(v));
        } else if constexpr (std::is_function<pointee>::value) {
            return v == nullptr ? "nullptr" : "(function)";
        } else {
            return v == nullptr ? "nullptr" : address(reinterpret_cast<std::uintptr_t>(v)); // NOLINT
        }
    } else if constexpr (std::is_convertible<U const&, std::string_view>::value &&
                         !std::is_convertible<U const&, char const*>::value) {
        std::string_view const s = v;
        return quoted(s.data(), s.size());
    } else if constexpr (std::is_convertible<U const&, std::wstring_view>::value) {
        std::wstring_view const s = v;
        return quoted(s.data(), s.size());
    } else if constexpr (std::is_convertible<U const&, std::u16string_view>::value) {
        std::u16string_view const s = v;
        return quoted(s.data(), s.size());
    } else if constexpr (std::is_convertible<U const&, std::u32string_view>::value) {
        std::u32string_view const s = v;
        return quoted(s.data(), s.size());
    } else if constexpr (shown_as_range<U>()) {
        return range(v);
    } else if constexpr (is_streamable<U>::value) {
        return streamed(v);
    } else if constexpr (is_tuple_like<U>::value && !is_range<U>::value) {
        return tuple(v, std::make_index_sequence<std::tuple_size<U>::value>());
    } else if constexpr (is_optional_like<U>::value && !is_range<U>::value) {
        return v.has_value() ? format_value(*v) : std::string("nullopt");
    } else {
        return "{?}"; // a range made of itself among them
    }
}

} // namespace detail

// The text for any value, on one line. Formatting is only done for failed checks, and never
// changes their outcome: whatever it throws is caught here and shows as a placeholder.
template <class T>
std::string format_value(T const& v)
{
    try {
        return detail::text_of(v);
    } catch (...) {
        return "{format threw}"; // short enough that making it allocates nothing
    }
}

} // namespace tavo

#endif
