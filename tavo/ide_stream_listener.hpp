// ide_stream_listener: the IDE's line protocol written to any stream, e.g. a file beside the run.
#ifndef TAVO_IDE_STREAM_LISTENER_HPP
#define TAVO_IDE_STREAM_LISTENER_HPP

#include <ostream>
#include <string>

#include "record_output.hpp"
#include "tavo_format.hpp"
#include "tavo_listener.hpp"

namespace tavo {

// Each record is a line end, the record line and a line end, written in one piece: the leading
// line end ends any text a test wrote without one, so every record starts a line, and the flush
// lets the IDE show each event as it happens. Line ends inside a field are escaped, so a record
// is always one line. The record is composed before the first byte goes out, so a failed
// allocation never leaves half a record.
class ide_stream_listener {
    record_output out;
    std::string words_head, words_tail; // the last words: an error record and the end record

    void put(char const* tag, std::string const& rest) const { out.write(std::string("\n") + tag + rest + '\n'); }

public:
    explicit ide_stream_listener(std::ostream& o) : out(o) {}

    void begin(suite const& t, char const* info)
    {
        words_tail = "\n\n#ending " + detail::one_line(detail::printable(info)) + '\n';
        put("#beginning ", detail::one_line(detail::printable(info)) + ' ' + std::to_string(t.size()));
    }

    // For the crash guard: if the process ends while `t` runs, an error record giving the reason,
    // then the end record.
    template <class Words>
    void prepare_last_words(test const& t, Words& w)
    {
        words_head = "\n#error " + masked(t) + ' ';
        w.add(out.fd(), words_head);
        w.add_reason(out.fd());
        w.add(out.fd(), words_tail);
    }

    void end(suite const&, char const* info) { put("#ending ", detail::one_line(detail::printable(info))); }

    void start(test const& t) { put("#starting ", detail::one_line(t.name())); }

    void success(test const& t, char const* msg)
    {
        put("#success ", masked(t) + ' ' + detail::one_line(detail::printable(msg)));
    }

    void failure(test const& t, test_failure const& e)
    {
        put("#failure ", masked(t) + ' ' + detail::one_line(e.filename) + ':' + std::to_string(e.lineno) + ' ' +
                             detail::one_line(e.reason));
    }

    void error(test const& t, char const* what)
    {
        put("#error ", masked(t) + ' ' + detail::one_line(detail::printable(what)));
    }

    // The view splits outcome records at blanks, so a blank inside a name would cut it short.
    static std::string masked(std::string const& in)
    {
        std::string result;
        result.reserve(in.size());
        for (char c : in)
            result += c == ' ' ? '_' : c;
        return result;
    }

private:
    static std::string masked(test const& t) { return masked(detail::one_line(t.name())); }
};

} // namespace tavo

#endif
