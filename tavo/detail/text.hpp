// Every escape rule of the reports in one place: each reporter picks the rule its reader needs, so
// nothing a test supplies (a name, a message, a value) can end a record early or forge another.
#ifndef TAVO_DETAIL_TEXT_HPP
#define TAVO_DETAIL_TEXT_HPP

#include <cstddef>
#include <string>
#include <type_traits>

namespace tavo::detail {

inline constexpr char hex_digits[] = "0123456789abcdef";

// A test can throw a null char const*. Inserting a null pointer into a stream is undefined and
// sets badbit in practice, which would silently drop every later record of the run.
inline char const* printable(char const* text) { return text != nullptr ? text : "(null)"; }

// The IDE's view splits outcome records at blanks, so a blank inside a name would cut it short.
inline char blank_to_underscore(char c) { return c == ' ' ? '_' : c; }

inline std::string blanks_masked(std::string const& in)
{
    std::string out(in);
    for (char& c : out)
        c = blank_to_underscore(c);
    return out;
}

// Line ends become the two characters \n and \r, so a field stays on its record's line; with
// `mask_blanks`, blanks become underscores as well (the IDE's names). Most fields need neither and
// are appended whole.
inline void append_one_line(std::string& out, char const* text, std::size_t size, bool mask_blanks = false)
{
    char const* const end = text + size;
    char const* p = text;
    while (p != end && *p != '\n' && *p != '\r' && !(mask_blanks && *p == ' '))
        ++p;
    out.append(text, static_cast<std::size_t>(p - text));
    for (; p != end; ++p) {
        if (*p == '\n')
            out += "\\n";
        else if (*p == '\r')
            out += "\\r";
        else
            out += mask_blanks ? blank_to_underscore(*p) : *p;
    }
}

inline void append_one_line(std::string& out, std::string const& text, bool mask_blanks = false)
{
    append_one_line(out, text.data(), text.size(), mask_blanks);
}

inline std::string one_line(std::string const& text)
{
    std::string out;
    out.reserve(text.size());
    append_one_line(out, text);
    return out;
}

// A name as the command line lists it and takes it back: one line of text whatever the name
// holds. Backslash and the control bytes are escaped, everything else (UTF-8 included) is kept,
// so an ordinary name is listed as it is. The selection reads it back.
inline std::string listed(std::string const& name)
{
    std::string r;
    r.reserve(name.size());
    for (char ch : name) {
        auto const c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\\': r += "\\\\"; break;
        case '\n': r += "\\n"; break;
        case '\r': r += "\\r"; break;
        case '\t': r += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                r += "\\x";
                r += hex_digits[c >> 4];
                r += hex_digits[c & 15];
            } else {
                r += ch;
            }
        }
    }
    return r;
}

// A TAP result's description: '#' would start a directive and '\' escapes it; line ends are
// written \n and \r, which read back as exactly as the rest.
inline std::string tap_name(std::string const& name)
{
    std::string r;
    r.reserve(name.size());
    for (char c : name) {
        if (c == '#' || c == '\\')
            r += '\\';
        r += c;
    }
    return one_line(r);
}

// A JSON string: quotes, backslashes and control bytes escaped (a line end as \n), the rest as it
// is (UTF-8).
inline std::string json_string(std::string const& text)
{
    std::string out = "\"";
    for (char c : text) {
        auto const u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            out.append(1, '\\').append(1, c);
        else if (c == '\n')
            out += "\\n";
        else if (u < 0x20)
            out.append("\\u00").append(1, hex_digits[u >> 4]).append(1, hex_digits[u & 15]);
        else
            out += c;
    }
    return out + '"';
}

// Text for an XML 1.0 document declared as UTF-8. Markup characters become references; line ends
// and tabs become character references so attribute values keep them; what XML 1.0 cannot carry at
// all (other control characters, malformed UTF-8, surrogates, U+FFFE and U+FFFF) becomes U+FFFD.
inline std::string xml_escaped(std::string const& in)
{
    static char const replacement[] = "\xEF\xBF\xBD";
    std::string r;
    r.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        auto const c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            switch (c) {
            case '&': r += "&amp;"; break;
            case '<': r += "&lt;"; break;
            case '>': r += "&gt;"; break;
            case '"': r += "&quot;"; break;
            case '\'': r += "&apos;"; break;
            case '\t': r += "&#9;"; break;
            case '\n': r += "&#10;"; break;
            case '\r': r += "&#13;"; break;
            default:
                if (c < 0x20)
                    r += replacement;
                else
                    r += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        // One well-formed multi-byte sequence is copied whole; anything else costs one byte.
        std::size_t const len = c >= 0xF8 ? 0 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        unsigned long code = len == 4 ? c & 0x07u : len == 3 ? c & 0x0Fu : c & 0x1Fu;
        bool ok = len != 0 && i + len <= in.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            auto const cc = static_cast<unsigned char>(in[i + k]);
            ok = (cc & 0xC0) == 0x80;
            code = (code << 6) | (cc & 0x3Fu);
        }
        static unsigned long const least[] = {0, 0, 0x80, 0x800, 0x10000};
        ok = ok && code >= least[len] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) && code != 0xFFFE &&
             code != 0xFFFF;
        if (ok) {
            r.append(in, i, len);
            i += len;
        } else {
            r += replacement;
            ++i;
        }
    }
    return r;
}

// One character of a value's text, C's escapes for what would end or blur the line. A wide
// character beyond ASCII shows as its code point, so the text stays plain bytes.
inline void escape_to(std::string& out, char32_t c, char quote)
{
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
        out += hex_digits[c >> 4];
        out += hex_digits[c & 0xf];
    } else if (c < 0x80) {
        out += static_cast<char>(c);
    } else {
        int const digits = c > 0xffff ? 8 : 4;
        out += digits == 8 ? "\\U" : "\\u";
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
            out += hex_digits[(c >> shift) & 0xf];
    }
}

// A text in double quotes with C's escapes (the values of failed checks, TAP's YAML scalars).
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

// Milliseconds as seconds with three decimals, "12.034": the form JUnit consumers validate against.
// Integer arithmetic, so no locale a test sets can turn the point into a comma.
inline std::string seconds_text(long long ms)
{
    std::string frac = std::to_string(ms % 1000);
    return std::to_string(ms / 1000) + '.' + std::string(3 - frac.size(), '0') + frac;
}

// Whether a timeout limits anything: above 0, and a billion seconds and more is no limit at all.
inline bool limits_time(double seconds) { return seconds > 0 && seconds < 1e9; }

// The error of a test that ran out of time, with the timeout as given ("2 s", "0.5 s").
inline std::string timed_out_after(std::string const& shown) { return "timed out after " + shown; }

} // namespace tavo::detail

#endif
