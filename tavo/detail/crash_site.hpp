// crash_site: where the running test is, kept where a crash cannot lose it, so the record of a
// test that crashed, exited or hung can say in which section it was.
#ifndef TAVO_DETAIL_CRASH_SITE_HPP
#define TAVO_DETAIL_CRASH_SITE_HPP

#include <atomic>
#include <cstddef>
#include <string>

#include "check_core.hpp"
#include "lean_vector.hpp"

namespace tavo::detail {

// A fixed block of memory, written as the test enters and leaves sections and read by whoever
// tells the end of the process: the crash guard's signal handler in process, or the supervisor
// after a worker died, when the block is a page the two processes share. It holds the text that
// follows the cause in the record, " (in section 'outer / inner' at f.cpp:35)", and the names
// of the sections. The text goes unescaped into every report that the crash guard completes, so
// the bytes that any of them would have to escape are written as '?'; the names are kept whole.
//
// Layout: a byte that is 1 only while the rest is whole (a timeout may kill the worker halfway
// through a write), the text's length in two bytes and the text, the number of names in one byte,
// then each name's length in two bytes and the name.
class crash_site {
public:
    static constexpr std::size_t size = 4096;

    // The block written from now on: one the supervisor shares with this worker, or null for the
    // process's own.
    static void use(char* block) noexcept
    {
        at() = block != nullptr ? block : own();
        clear();
    }

    static void clear() noexcept { clear(at()); }

    static void clear(char* b) noexcept
    {
        b[0] = 0;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        b[1] = b[2] = b[3] = 0;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        b[0] = 1;
    }

    // The test is in these sections, the innermost entered at file:line; none: outside all.
    TAVO_NOINLINE static void set(lean_vector<std::string> const& names, char const* file, int line) noexcept
    {
        if (names.empty()) {
            clear();
            return;
        }
        char* const b = at();
        b[0] = 0;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        // The text, cut short where the block would not hold it.
        std::size_t const text_room = size / 2;
        std::size_t n = 0;
        auto const put = [&](char const* s, std::size_t len, bool safe) {
            for (std::size_t i = 0; i < len && n < text_room; ++i)
                b[3 + n++] = safe ? s[i] : shown(s[i]);
        };
        put(" (in section '", 14, true);
        // Deep in sections, the text is full long before the last name: the rest would add nothing.
        for (std::size_t i = 0; i < names.size() && n < text_room; ++i) {
            if (i != 0)
                put(" / ", 3, true);
            put(names[i].data(), names[i].size(), false);
        }
        put("' at ", 5, true);
        std::size_t file_size = 0;
        while (file != nullptr && file[file_size] != '\0')
            ++file_size;
        put(file != nullptr ? file : "", file_size, false);
        char digits[24];
        std::size_t d = 0;
        unsigned long long v = line < 0 ? 0ULL : static_cast<unsigned long long>(line);
        do
            digits[d++] = static_cast<char>('0' + v % 10);
        while ((v /= 10) != 0);
        put(":", 1, true);
        while (d > 0)
            put(&digits[--d], 1, true);
        put(")", 1, true);
        b[1] = static_cast<char>(n & 0xff);
        b[2] = static_cast<char>(n >> 8);
        // The names, as many as fit whole.
        std::size_t at_ = 3 + n + 1, count = 0;
        for (std::string const& name : names) {
            if (count == 255 || name.size() > 0xffff || at_ + 2 + name.size() > size)
                break;
            b[at_] = static_cast<char>(name.size() & 0xff);
            b[at_ + 1] = static_cast<char>(name.size() >> 8);
            for (std::size_t i = 0; i < name.size(); ++i)
                b[at_ + 2 + i] = name[i];
            at_ += 2 + name.size();
            ++count;
        }
        b[3 + n] = static_cast<char>(count);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        b[0] = 1;
    }

    // Async-signal-safe: the text as it stands, or none while it is being written.
    static char const* text(char const* block, std::size_t& length) noexcept
    {
        length = 0;
        if (block == nullptr || block[0] != 1)
            return "";
        length = static_cast<unsigned char>(block[1]) | static_cast<std::size_t>(static_cast<unsigned char>(block[2]))
                                                            << 8;
        return block + 3;
    }

    static char const* text(std::size_t& length) noexcept { return text(at(), length); }

    // The block as it stands, to be put back after the test said for a while where it is within
    // a section (a property trying an input).
    static void save(char (&into)[size]) noexcept
    {
        char const* const b = at();
        for (std::size_t i = 0; i < size; ++i)
            into[i] = b[i];
    }

    static void restore(char const (&from)[size]) noexcept
    {
        char* const b = at();
        b[0] = 0;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        for (std::size_t i = 1; i < size; ++i)
            b[i] = from[i];
        std::atomic_signal_fence(std::memory_order_seq_cst);
        b[0] = from[0];
    }

    // The names of a block the supervisor read after its worker ended.
    static lean_vector<std::string> sections(char const* block)
    {
        lean_vector<std::string> names;
        std::size_t length = 0;
        text(block, length);
        if (block == nullptr || block[0] != 1)
            return names;
        std::size_t at_ = 3 + length;
        std::size_t const count = static_cast<unsigned char>(block[at_++]);
        for (std::size_t k = 0; k < count && at_ + 2 <= size; ++k) {
            std::size_t const n = static_cast<unsigned char>(block[at_]) |
                                  static_cast<std::size_t>(static_cast<unsigned char>(block[at_ + 1])) << 8;
            if (at_ + 2 + n > size)
                break;
            names.push_back(std::string(block + at_ + 2, n));
            at_ += 2 + n;
        }
        return names;
    }

    // A byte as the last words show it: one that some report would have to escape is '?'.
    static char shown(char c) noexcept
    {
        auto const u = static_cast<unsigned char>(c);
        bool const plain =
            u >= 0x20 && u != 0x7f && c != '"' && c != '\'' && c != '<' && c != '>' && c != '&' && c != '\\';
        return plain ? c : '?';
    }

private:
    static char* own() noexcept
    {
        static char block[size] = {1};
        return block;
    }

    static char*& at() noexcept
    {
        static char* block = own();
        return block;
    }
};

} // namespace tavo::detail

#endif
