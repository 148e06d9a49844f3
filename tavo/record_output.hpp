// record_output: where a listener's records go, out of reach of what tests do to the stream.
#ifndef TAVO_RECORD_OUTPUT_HPP
#define TAVO_RECORD_OUTPUT_HPP

#include <cstdio>
#include <iostream>
#include <ostream>
#include <streambuf>
#include <string>

#include "fd_buffer.hpp"

#if defined(__GLIBCXX__)
#include <ext/stdio_sync_filebuf.h>
#endif

namespace tavo {

// Keeps the stream's buffer as it was when the listener was made and writes each record into it
// whole, bypassing the stream: format flags, width, fill, locale, error state or exception mask a
// test leaves on the stream do not touch records, and a test that points the stream at a buffer
// of its own and never points it back takes none of the later records with it. A record is text
// the listener has already formatted, numbers included, and goes out in one write, then flushed.
class record_output {
    std::streambuf* buf;
    int fd_;
    std::FILE* c_stream = nullptr; // when the buffer only passes bytes on to a C stream

    static std::FILE* c_stream_of(std::streambuf* b)
    {
#if defined(__GLIBCXX__)
        if (auto* sync = dynamic_cast<__gnu_cxx::stdio_sync_filebuf<char>*>(b))
            return sync->file();
#endif
        static_cast<void>(b);
        return nullptr;
    }

    static int descriptor_of(std::ostream& o)
    {
        if (auto const* f = dynamic_cast<fd_buffer const*>(o.rdbuf()))
            return f->fd();
        return &o == &std::cout ? 1 : &o == &std::cerr || &o == &std::clog ? 2 : -1;
    }

public:
    explicit record_output(std::ostream& o) : buf(o.rdbuf()), fd_(descriptor_of(o)), c_stream(c_stream_of(buf))
    {
        if (c_stream != nullptr)
            fd_ = fileno(c_stream);
    }

    void write(std::string const& record) const
    {
        if (buf == nullptr)
            return;
        // Standard output synchronised with C's stdio: what is buffered there goes first, then the
        // record in one write of its own, past the copy into the C stream's buffer.
        if (c_stream != nullptr) {
            std::fflush(c_stream);
            fd_buffer::write_all(fd_, record.data(), record.size());
            return;
        }
        buf->sputn(record.data(), static_cast<std::streamsize>(record.size()));
        buf->pubsync();
    }

    // The file descriptor behind the records, for writing the last of them from a signal handler;
    // -1 when there is none.
    int fd() const { return fd_; }
};

} // namespace tavo

#endif
