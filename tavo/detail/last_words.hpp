// last_words: what the reporters write if the process ends while the current test runs.
#ifndef TAVO_DETAIL_LAST_WORDS_HPP
#define TAVO_DETAIL_LAST_WORDS_HPP

#include <cstddef>
#include <string>

#include "lean_vector.hpp"
#include "platform/basic.hpp"

namespace tavo::detail {

// Prepared when a test starts: pieces of text, each for a file descriptor, with the reason (e.g.
// "crashed: SIGSEGV") wherever a piece stands for it. The text belongs to the reporters and stays
// put until the test's outcome, so a signal handler can write it without allocating. A piece may
// instead be a function that writes its text when it is needed, with a words_writer, from what its
// reporter holds unchanged while the test runs: a run whose tests end well never composes it.
class last_words {
public:
    using composer = void (*)(int fd, void const* context);
    struct piece {
        int fd;
        char const* data; // null: the reason, or what `compose` writes
        std::size_t size;
        composer compose = nullptr; // async-signal-safe
        void const* context = nullptr;
    };
    void clear() { pieces.clear(); }
    // The text must stay where it is until the test's outcome.
    void add(int fd, std::string const& text) { push({fd, text.data(), text.size()}); }
    void add(int fd, char const* text, std::size_t size) { push({fd, text, size}); }
    void add_reason(int fd) { push({fd, nullptr, 0}); }
    // What `context` must hold is the caller's to keep until the test's outcome.
    void add_composed(int fd, composer compose, void const* context) { push({fd, nullptr, 0, compose, context}); }

    piece const* begin() const { return pieces.data(); }
    piece const* end() const { return pieces.data() + pieces.size(); }

private:
    lean_vector<piece> pieces; // grown at a test's start, never in the handler; as many as the reports need

    void push(piece p)
    {
        if (p.fd >= 0)
            pieces.push_back(p);
    }
};

// Text composed where nothing may allocate, in a signal handler: into a buffer of its own, written
// out whenever it fills and at the end. Async-signal-safe.
class words_writer {
    int fd_;
    std::size_t used_ = 0;
    char buffer_[512];

public:
    explicit words_writer(int fd) : fd_(fd) {}
    ~words_writer() { flush(); }
    words_writer(words_writer const&) = delete;
    words_writer& operator=(words_writer const&) = delete;

    void flush()
    {
        if (used_ != 0)
            platform::write_all(fd_, buffer_, used_);
        used_ = 0;
    }
    words_writer& put(char c)
    {
        if (used_ == sizeof buffer_)
            flush();
        buffer_[used_++] = c;
        return *this;
    }
    words_writer& put(char const* text, std::size_t size)
    {
        for (std::size_t i = 0; i < size; ++i)
            put(text[i]);
        return *this;
    }
    words_writer& put(char const* text)
    {
        for (; *text != '\0'; ++text)
            put(*text);
        return *this;
    }
    // As std::to_string writes it.
    words_writer& number(unsigned long long n)
    {
        char digits[24];
        std::size_t k = 0;
        do
            digits[k++] = static_cast<char>('0' + n % 10);
        while ((n /= 10) != 0);
        while (k != 0)
            put(digits[--k]);
        return *this;
    }
    words_writer& number(long long n)
    {
        return n < 0 ? put('-').number(0ULL - static_cast<unsigned long long>(n))
                     : number(static_cast<unsigned long long>(n));
    }
    // With its line ends escaped, as append_one_line writes it.
    words_writer& one_line(char const* text, std::size_t size)
    {
        for (std::size_t i = 0; i < size; ++i)
            if (text[i] == '\n')
                put("\\n");
            else if (text[i] == '\r')
                put("\\r");
            else
                put(text[i]);
        return *this;
    }
};

} // namespace tavo::detail

#endif
