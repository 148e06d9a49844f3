// last_words: what the reporters write if the process ends while the current test runs.
#ifndef TAVO_DETAIL_LAST_WORDS_HPP
#define TAVO_DETAIL_LAST_WORDS_HPP

#include <cstddef>
#include <string>

namespace tavo::detail {

// Prepared when a test starts: pieces of text, each for a file descriptor, with the reason (e.g.
// "crashed: SIGSEGV") wherever a piece stands for it. The text belongs to the reporters and stays
// put until the test's outcome, so a signal handler can write it without allocating.
class last_words {
public:
    struct piece {
        int fd;
        char const* data; // null: the reason
        std::size_t size;
    };
    static constexpr int max_pieces = 64;

    void clear() { count = 0; }
    // The text must stay where it is until the test's outcome.
    void add(int fd, std::string const& text) { push({fd, text.data(), text.size()}); }
    void add(int fd, char const* text, std::size_t size) { push({fd, text, size}); }
    void add_reason(int fd) { push({fd, nullptr, 0}); }

    piece const* begin() const { return pieces; }
    piece const* end() const { return pieces + count; }

private:
    piece pieces[max_pieces] = {};
    int count = 0;

    void push(piece p)
    {
        if (p.fd >= 0 && count < max_pieces)
            pieces[count++] = p;
    }
};

} // namespace tavo::detail

#endif
