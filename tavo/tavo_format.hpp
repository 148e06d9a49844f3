// format_value: the text a failed check shows for a value.
#ifndef TAVO_TAVO_FORMAT_HPP
#define TAVO_TAVO_FORMAT_HPP

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <locale>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavo {
namespace detail {

// A value's text goes into a report line, so nothing in it may end the line: texts are quoted
// with C escapes, and what a type's own operator<< writes has its line ends escaped.
inline void escape_to(std::string& out, char32_t c, char quote)
{
    static char const hex[] = "0123456789abcdef";
    switch (c) {
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\0': out += "\\0"; return;
    case '\\': out += "\\\\"; return;
    default: break;
    }
    if (c == static_cast<char32_t>(quote)) {
        out += '\\';
        out += quote;
    } else if (c < 0x20 || c == 0x7f) {
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 0xf];
    } else if (c < 0x80) {
        out += static_cast<char>(c);
    } else { // a wide character beyond ASCII: its code point, so the text stays plain bytes
        int const digits = c > 0xffff ? 8 : 4;
        out += digits == 8 ? "\\U" : "\\u";
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
            out += hex[(c >> shift) & 0xf];
    }
}

// Narrow texts keep bytes above 127 as they are (UTF-8 shows as written); wide ones are escaped.
template <class Char>
std::string quoted(Char const* p, std::size_t n)
{
    std::string out = "\"";
    out.reserve(n + 2);
    for (std::size_t i = 0; i < n; ++i) {
        if (std::is_same<Char, char>::value && static_cast<unsigned char>(p[i]) >= 0x80)
            out += static_cast<char>(p[i]);
        else
            escape_to(out, static_cast<char32_t>(static_cast<std::make_unsigned_t<Char>>(p[i])), '"');
    }
    return out + '"';
}

inline std::string one_line(std::string text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

template <class Char>
std::string character(Char c)
{
    static char const hex[] = "0123456789abcdef";
    auto const code = static_cast<std::make_unsigned_t<Char>>(c);
    std::string out = "'";
    if (std::is_same<Char, char>::value && code >= 0x80) { // a byte, not a code point
        out += "\\x";
        out += hex[code >> 4];
        out += hex[code & 0xf];
    } else {
        escape_to(out, static_cast<char32_t>(code), '\'');
    }
    out += '\'';
    if (code < 0x20 || code >= 0x7f)
        out += " (" + std::to_string(code) + ')';
    return out;
}

// Shortest text that reads back as the same value, whatever the locale.
template <class Float>
std::string floating(Float v)
{
    char buf[64];
    std::to_chars_result const r = std::to_chars(buf, buf + sizeof buf, v);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("{?}");
}

template <class T>
std::string pointer(T const* p)
{
    if (p == nullptr)
        return "nullptr";
    char buf[2 + 2 * sizeof(std::uintptr_t)];
    std::to_chars_result const r =
        std::to_chars(buf + 2, buf + sizeof buf, reinterpret_cast<std::uintptr_t>(p), 16); // NOLINT
    buf[0] = '0';
    buf[1] = 'x';
    return std::string(buf, r.ptr);
}

template <class T>
struct is_char : std::false_type {};
template <>
struct is_char<char> : std::true_type {};
template <>
struct is_char<wchar_t> : std::true_type {};
template <>
struct is_char<char16_t> : std::true_type {};
template <>
struct is_char<char32_t> : std::true_type {};

template <class T, class = void>
struct is_streamable : std::false_type {};
template <class T>
struct is_streamable<T, std::void_t<decltype(std::declval<std::ostream&>() << std::declval<T const&>())>>
    : std::true_type {};

template <class T, class = void>
struct is_range : std::false_type {};
template <class T>
struct is_range<T, std::void_t<decltype(std::begin(std::declval<T const&>()) != std::end(std::declval<T const&>()))>>
    : std::true_type {};

template <class T, class = void>
struct is_tuple_like : std::false_type {};
template <class T>
struct is_tuple_like<T, std::void_t<decltype(std::tuple_size<T>::value)>> : std::true_type {};

template <class T, class = void>
struct is_optional_like : std::false_type {};
template <class T>
struct is_optional_like<T, std::void_t<decltype(bool(std::declval<T const&>().has_value())),
                                       decltype(*std::declval<T const&>())>> : std::true_type {};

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
        if (n < range_shown)
            out += (n == 0 ? "" : ", ") + format_value(e);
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

template <class T>
std::string streamed(T const& v)
{
    std::ostringstream os;
    os.imbue(std::locale::classic());
    os << v;
    return one_line(os.str());
}

template <class T>
std::string text_of(T const& v)
{
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same<U, bool>::value) {
        return v ? "true" : "false";
    } else if constexpr (std::is_same<U, std::nullptr_t>::value || std::is_same<U, std::nullopt_t>::value) {
        return std::is_same<U, std::nullptr_t>::value ? "nullptr" : "nullopt";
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
        std::size_t n = 0; // a buffer need not hold a terminator: read no further than its end
        while (n < std::extent<U>::value && v[n] != 0)
            ++n;
        return quoted(&v[0], n);
    } else if constexpr (std::is_pointer<U>::value) {
        using pointee = std::remove_cv_t<std::remove_pointer_t<U>>;
        if constexpr (is_char<pointee>::value) {
            if (v == nullptr)
                return "nullptr";
            return quoted(v, std::char_traits<pointee>::length(v));
        } else if constexpr (std::is_function<pointee>::value) {
            return v == nullptr ? "nullptr" : "(function)";
        } else {
            return pointer(v);
        }
    } else if constexpr (std::is_same<U, std::vector<bool>::reference>::value) {
        return bool(v) ? "true" : "false";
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
    } else if constexpr (is_streamable<U>::value) {
        // A type's own operator<< wins over its shape: it is how its author wants it read.
        return streamed(v);
    } else if constexpr (is_range<U>::value) {
        // A type whose elements are itself (a path is a range of paths) would never end.
        if constexpr (std::is_same<element_of<U>, U>::value)
            return "{?}";
        else
            return range(v);
    } else if constexpr (is_tuple_like<U>::value) {
        return tuple(v, std::make_index_sequence<std::tuple_size<U>::value>());
    } else if constexpr (is_optional_like<U>::value) {
        return v.has_value() ? format_value(*v) : std::string("nullopt");
    } else {
        return "{?}";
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
