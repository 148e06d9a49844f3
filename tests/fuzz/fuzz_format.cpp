// A formatted text is one line and reads back as the text it shows: quoted, with C escapes that
// undo exactly. Line ends in what a type's operator<< writes are escaped too.
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

#include <tavo/tavo_format.hpp>

namespace {

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    std::abort();
}

std::string unquoted(std::string const& q)
{
    if (q.size() < 2 || q.front() != '"' || q.back() != '"')
        std::abort();
    std::string out;
    for (std::size_t i = 1; i + 1 < q.size(); ++i) {
        char const c = q[i];
        auto const u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '"')
            std::abort(); // a raw control byte or an unescaped quote
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i + 1 >= q.size())
            std::abort(); // a backslash with nothing after it inside the quotes
        switch (q[i]) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case '0': out += '\0'; break;
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'x':
            if (i + 3 >= q.size())
                std::abort();
            out += static_cast<char>(hex_digit(q[i + 1]) * 16 + hex_digit(q[i + 2]));
            i += 2;
            break;
        default: std::abort();
        }
    }
    return out;
}

struct streams_text {
    std::string text;
};
std::ostream& operator<<(std::ostream& os, streams_text const& s) { return os << s.text; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string const in(reinterpret_cast<char const*>(data), size);
    if (unquoted(tavo::format_value(in)) != in)
        std::abort();
    std::string const streamed = tavo::format_value(streams_text{in});
    if (streamed.find_first_of("\r\n") != std::string::npos)
        std::abort();
    if (size != 0) {
        std::string const c = tavo::format_value(in[0]);
        if (c.find_first_of("\r\n") != std::string::npos || c.front() != '\'')
            std::abort();
    }
    return 0;
}
