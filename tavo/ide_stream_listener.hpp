// ide_stream_listener: the IDE's line protocol written to any stream, e.g. a file beside the run.
#ifndef TAVO_IDE_STREAM_LISTENER_HPP
#define TAVO_IDE_STREAM_LISTENER_HPP

#include <ostream>
#include <string>

#include "detail/output.hpp"
#include "detail/text.hpp"
#include "tavo_listener.hpp"

namespace tavo {

// Each record is a line end, the record line and a line end, written in one piece: the leading
// line end ends any text a test wrote without one, so every record starts a line, and the flush
// lets the IDE show each event as it happens. Line ends inside a field are escaped, so a record
// is always one line. The record is composed before the first byte goes out, so a failed
// allocation never leaves half a record.
class ide_stream_listener {
    detail::record_output out;
    std::string words_head, words_tail; // the last words: an error record and the end record

    // A field with its line ends escaped and, in a name of an outcome record, its blanks masked.
    static void field(std::string& r, std::string const& text, bool mask) { detail::append_one_line(r, text, mask); }
    static void field(std::string& r, char const* text)
    {
        char const* const t = detail::printable(text);
        detail::append_one_line(r, t, std::char_traits<char>::length(t));
    }

    // The record being composed: one buffer, kept, so a record costs no allocation once the
    // longest has been seen.
    std::string scratch;

    // "\n#tag name " with the name masked, in the emptied scratch buffer.
    std::string& outcome(char const* tag, test const& t)
    {
        std::string& r = scratch;
        r.clear();
        r += tag;
        field(r, detail::name_of(t), true);
        r += ' ';
        return r;
    }

public:
    explicit ide_stream_listener(std::ostream& o) : out(o) {}

    void begin(suite const& t, char const* info)
    {
        words_tail = "\n\n#ending ";
        field(words_tail, info);
        words_tail += '\n';
        std::string r = "\n#beginning ";
        field(r, info);
        out.write(r + ' ' + std::to_string(t.size()) + '\n');
    }

    void end(suite const&, char const* info)
    {
        std::string r = "\n#ending ";
        field(r, info);
        out.write(r += '\n');
    }

    void start(test const& t)
    {
        std::string& r = scratch;
        r.clear();
        r += "\n#starting ";
        field(r, detail::name_of(t), false);
        out.write(r += '\n');
    }

    void success(test const& t, char const* msg)
    {
        std::string& r = outcome("\n#success ", t);
        field(r, msg);
        out.write(r += '\n');
    }

    void failure(test const& t, test_failure const& e)
    {
        std::string& r = outcome("\n#failure ", t);
        field(r, e.filename, false);
        r += ':';
        r += std::to_string(e.lineno);
        r += ' ';
        field(r, e.reason, false);
        out.write(r += '\n');
    }

    void error(test const& t, char const* what)
    {
        std::string& r = outcome("\n#error ", t);
        field(r, what);
        out.write(r += '\n');
    }

    // For the crash guard: if the process ends while `t` runs, an error record giving the reason,
    // then the end record.
    template <class Words>
    void prepare_last_words(test const& t, Words& w)
    {
        words_head = outcome("\n#error ", t);
        w.add(out.fd(), words_head);
        w.add_reason(out.fd());
        w.add(out.fd(), words_tail);
    }
};

} // namespace tavo

#endif
