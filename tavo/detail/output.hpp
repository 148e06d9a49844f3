// Where reports go: whole buffers onto a descriptor, report files the run opens, and the record
// writer every listener holds, out of reach of what tests do to the stream.
#ifndef TAVO_DETAIL_OUTPUT_HPP
#define TAVO_DETAIL_OUTPUT_HPP

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <ostream>
#include <streambuf>
#include <string>

#include "platform/basic.hpp"

#if defined(__GLIBCXX__)
#include <ext/stdio_sync_filebuf.h>
#endif

#include "converted.hpp"
#include "standard_buffers.hpp"

namespace tavo::detail {

// All of it, through interruptions; false when the descriptor takes no more. Async-signal-safe,
// so the crash guard writes its last records with it too.
using platform::write_all;

// The bytes of a file from `from` to `to`, as many as it holds.
using platform::read_range;

// Whatever the process has buffered goes out now: before a fork, so that a child, which inherits
// the buffers, writes only what it adds to them, and before standard output is redirected or put
// back, so that text lands where it was written.
inline void flush_standard_streams()
{
    std::cout.flush();
    std::cerr.flush();
    std::clog.flush();
    std::fflush(nullptr);
}

// A stream buffer straight onto a file descriptor, for report files the run opens. Unbuffered:
// every record reaches the file with one write, at once, so a crash loses none and the crash
// guard, which knows the descriptor, can add the last records after them.
// Header-only, so no source file holds an out-of-line virtual member to emit the vtable once: each
// source that uses the class emits it and the linker keeps one. That is all -Wweak-vtables says,
// and it has no mend here but a source file of tavo's own, so it is silenced for this class alone.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wweak-vtables"
#endif
class fd_buffer : public std::streambuf {
    int fd_;
    bool ok_ = true;

    bool put(char const* data, std::size_t size) { return write_all(fd_, data, size) || (ok_ = false); }

protected:
    std::streamsize xsputn(char const* s, std::streamsize n) override
    {
        return put(s, static_cast<std::size_t>(n)) ? n : 0;
    }
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        char const ch = traits_type::to_char_type(c);
        return put(&ch, 1) ? c : traits_type::eof();
    }

public:
    // Creates the file, or opens it as it is, so that a run that then refuses its command line
    // leaves it alone; check `is_open`, then `empty` it.
    explicit fd_buffer(char const* path) : fd_(platform::open_report_file(path)) {}
    fd_buffer(fd_buffer const&) = delete;
    fd_buffer& operator=(fd_buffer const&) = delete;
    ~fd_buffer() override { close(); }

    bool is_open() const { return fd_ >= 0; }
    void empty()
    {
        if (!platform::empty_file(fd_))
            ok_ = false;
    }
    int fd() const { return fd_; }
    // False once a write failed or closing did.
    bool good() const { return ok_; }

    void close()
    {
        if (fd_ >= 0 && !platform::close_descriptor(fd_))
            ok_ = false;
        fd_ = -1;
    }
};
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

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
            fd_ = platform::descriptor_of(c_stream);
    }

    void write(std::string const& record) const
    {
        if (buf == nullptr)
            return;
        // Standard output synchronised with C's stdio: what is buffered there goes first, then the
        // record in one write of its own, past the copy into the C stream's buffer.
        if (c_stream != nullptr) {
            std::fflush(c_stream);
            if (!write_all(fd_, record.data(), record.size()))
                lost = true;
            return;
        }
        if (buf->sputn(record.data(), static_cast<std::streamsize>(record.size())) !=
                static_cast<std::streamsize>(record.size()) ||
            buf->pubsync() != 0)
            lost = true;
    }

    // Set once a record could not be written whole, anywhere in the process: the run's exit
    // status must not call an incomplete report a success.
    static inline bool lost = false;

    // The file descriptor behind the records, for writing the last of them from a signal handler;
    // -1 when there is none.
    int fd() const { return fd_; }
};

} // namespace tavo::detail

#endif
