// record_output: where a listener's records go, out of reach of what tests do to the stream.
#ifndef TAVO_RECORD_OUTPUT_HPP
#define TAVO_RECORD_OUTPUT_HPP

#include <ostream>
#include <streambuf>
#include <string>

namespace tavo {

// Keeps the stream's buffer as it was when the listener was made and writes each record into it
// whole, bypassing the stream: format flags, width, fill, locale, error state or exception mask a
// test leaves on the stream do not touch records, and a test that points the stream at a buffer
// of its own and never points it back takes none of the later records with it. A record is text
// the listener has already formatted, numbers included, and goes out in one write, then flushed.
class record_output {
    std::streambuf* buf;

public:
    explicit record_output(std::ostream& o) : buf(o.rdbuf()) {}

    void write(std::string const& record) const
    {
        if (buf == nullptr)
            return;
        buf->sputn(record.data(), static_cast<std::streamsize>(record.size()));
        buf->pubsync();
    }
};
} // namespace tavo

#endif
