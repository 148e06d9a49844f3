// record_output: where a listener's records go, out of reach of what tests do to the stream.
#ifndef TAVO_RECORD_OUTPUT_HPP
#define TAVO_RECORD_OUTPUT_HPP

#include <iostream>
#include <ostream>
#include <streambuf>
#include <string>

#include "fd_buffer.hpp"

namespace tavo {

// Keeps the stream's buffer as it was when the listener was made and writes each record into it
// whole, bypassing the stream: format flags, width, fill, locale, error state or exception mask a
// test leaves on the stream do not touch records, and a test that points the stream at a buffer
// of its own and never points it back takes none of the later records with it. A record is text
// the listener has already formatted, numbers included, and goes out in one write, then flushed.
class record_output {
    std::streambuf* buf;
    int fd_;

    static int descriptor_of(std::ostream& o)
    {
        if (auto const* f = dynamic_cast<fd_buffer const*>(o.rdbuf()))
            return f->fd();
        return &o == &std::cout ? 1 : &o == &std::cerr || &o == &std::clog ? 2 : -1;
    }

public:
    explicit record_output(std::ostream& o) : buf(o.rdbuf()), fd_(descriptor_of(o)) {}

    void write(std::string const& record) const
    {
        if (buf == nullptr)
            return;
        buf->sputn(record.data(), static_cast<std::streamsize>(record.size()));
        buf->pubsync();
    }

    // The file descriptor behind the records, for writing the last of them from a signal handler;
    // -1 when there is none.
    int fd() const { return fd_; }
};

} // namespace tavo

#endif
