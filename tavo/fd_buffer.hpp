// fd_buffer: a stream buffer straight onto a file descriptor, for report files the run opens.
#ifndef TAVO_FD_BUFFER_HPP
#define TAVO_FD_BUFFER_HPP

#include <cerrno>
#include <cstddef>
#include <streambuf>

#include <fcntl.h>
#include <unistd.h>

namespace tavo {

// Unbuffered: every record reaches the file with one write, at once, so a crash loses none and
// the crash guard, which knows the descriptor, can add the last records after them.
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
    // All of it, through interruptions; false when the descriptor takes no more.
    static bool write_all(int fd, char const* data, std::size_t size)
    {
        while (size > 0) {
            ssize_t const n = ::write(fd, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

    // Creates or empties the file; check `is_open`.
    explicit fd_buffer(char const* path) : fd_(::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {}
    fd_buffer(fd_buffer const&) = delete;
    fd_buffer& operator=(fd_buffer const&) = delete;
    ~fd_buffer() override { close(); }

    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // False once a write failed or closing did.
    bool good() const { return ok_; }

    void close()
    {
        if (fd_ >= 0 && ::close(fd_) != 0)
            ok_ = false;
        fd_ = -1;
    }
};

} // namespace tavo

#endif
