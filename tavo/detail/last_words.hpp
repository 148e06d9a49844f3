// last_words: what the reporters write if the process ends while the current test runs.
#ifndef TAVO_DETAIL_LAST_WORDS_HPP
#define TAVO_DETAIL_LAST_WORDS_HPP

#include <cstddef>
#include <string>

#include "lean_vector.hpp"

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
    void clear() { pieces.clear(); }
    // The text must stay where it is until the test's outcome.
    void add(int fd, std::string const& text) { push({fd, text.data(), text.size()}); }
    void add(int fd, char const* text, std::size_t size) { push({fd, text, size}); }
    void add_reason(int fd) { push({fd, nullptr, 0}); }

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

} // namespace tavo::detail

#endif
