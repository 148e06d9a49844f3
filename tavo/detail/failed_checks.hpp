// failed_checks: every check that failed while the current test ran, kept where the test cannot lose it.
#ifndef TAVO_DETAIL_FAILED_CHECKS_HPP
#define TAVO_DETAIL_FAILED_CHECKS_HPP

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "context.hpp"

#if !defined(__GNUC__) && !defined(__clang__)
#include <atomic>
#endif

namespace tavo::detail {

struct failed_check {
    std::string reason;
    std::string filename;
    int lineno = 0;
};

// A check that fails writes here before it throws, so a test that swallows the throw (an event
// loop's catch (...), an unfetched future) still ends as a failure, and a soft check, which does
// not throw, is counted at all. One record for the whole process, under a lock: checks on a test's
// other threads count for the test that is running. The runner empties it as each test starts and
// reads it when the test ends; only failures add to it, so a passing check never takes the lock.
//
// Every test source includes this, so it is built from what <string> brings anyway: a fixed array
// rather than a vector, and a spin lock on the compiler's atomics rather than <mutex> or <atomic>,
// which would cost each source more compile time than everything else here.
class failed_checks {
public:
    // Beyond this many, failures are only counted: a check failing in a long loop must not exhaust
    // memory or bury the first failures in a report nobody can read.
    static constexpr std::size_t kept_max = 64;

    struct snapshot {
        failed_check kept[kept_max]; // the first `count` of them, in the order they failed
        std::size_t count = 0;
        std::size_t total = 0; // kept ones included

        // Adds unless full; the failure is counted either way. Never throws: a failure that cannot
        // be stored for want of memory is still counted.
        void add(std::string_view reason, std::string_view file, int line) noexcept
        {
            ++total;
            if (count == kept_max)
                return;
            try {
                kept[count].reason = reason;
                kept[count].filename = file;
                kept[count].lineno = line;
                ++count;
            } catch (...) {
                kept[count] = failed_check{};
            }
        }

        // True when this failure is recorded: a check records its failure just before throwing
        // it. Past the kept ones a failure is only counted, so it counts as recorded. Not always
        // the last record: a fixture's tear-down may fail after the body's failure was thrown.
        bool holds(std::string_view reason, std::string_view file, int line) const noexcept
        {
            if (count != total)
                return true;
            for (std::size_t i = count; i-- > 0;)
                if (kept[i].lineno == line && kept[i].reason == reason && kept[i].filename == file)
                    return true;
            return false;
        }
    };

    // A check failing inside a section is told with the section's path, "outer / inner: reason",
    // and in the scope of TAVO_INFO or TAVO_CAPTURE with what they hold, "reason | with: i = 4".
    static void add(std::string_view reason, char const* file, int line) noexcept
    {
        std::string told;
        bool plain = true;
        try {
            told = as_recorded(reason);
            plain = false;
        } catch (...) { // NOLINT(bugprone-empty-catch): the reason as it came is counted all the same
        }
        add_told(plain ? reason : std::string_view(told), file, line);
    }

    // A reason that as_recorded has already told in full.
    static void add_told(std::string_view told, char const* file, int line) noexcept
    {
        {
            lock const held;
            now().add(told, file, line);
        }
        if (on_recorded != nullptr)
            on_recorded();
    }

    // Called after each failure is recorded, on the failing thread, with the check on the stack:
    // where --break stops in the debugger.
    static inline void (*on_recorded)() = nullptr;

    // The same, of the record as it stands.
    static bool holds(std::string_view reason, std::string_view file, int line) noexcept
    {
        lock const held;
        return now().holds(reason, file, line);
    }

    // The reason as `add` records it, for a failure thrown beside its record.
    static std::string as_recorded(std::string_view reason)
    {
        std::string out;
        {
            lock const held;
            out = with_path(reason);
        }
        if (context_top != nullptr) // formatted outside the lock: a value's operator<< may check
            out += " | with: " + context_text();
        return out;
    }

    // The sections the test is in, "outer / inner", or empty outside any.
    static void set_path(std::string_view p) noexcept
    {
        lock const held;
        try {
            path() = p;
        } catch (...) {
            path().clear();
        }
    }

    static void clear() noexcept
    {
        lock const held;
        snapshot& s = now();
        for (std::size_t i = 0; i < s.count; ++i)
            s.kept[i] = failed_check{};
        s.count = s.total = 0;
    }

    static std::size_t count() noexcept
    {
        lock const held;
        return now().total;
    }

    // Moves what failed since the last clear into `out` and leaves the record empty.
    static void take(snapshot& out) noexcept
    {
        lock const held;
        snapshot& s = now();
        for (std::size_t i = 0; i < s.count; ++i)
            out.kept[i] = std::move(s.kept[i]);
        out.count = s.count;
        out.total = s.total;
        s.count = s.total = 0;
    }

    // Every failure of a snapshot on one line, for a report that has room for one reason: the
    // first failure's reason as it stands (its site goes in the record's own fields), then each
    // later one with its line, and its file where that differs. Under memory pressure the list is
    // cut short rather than lost.
    static std::string joined(snapshot const& s, bool with_first_site) noexcept
    {
        std::string out;
        try {
            if (s.count == 0)
                return std::to_string(s.total) + " failed checks";
            failed_check const& first = s.kept[0];
            if (with_first_site)
                out += first.filename + ':' + std::to_string(first.lineno) + ": ";
            out += first.reason;
            for (std::size_t i = 1; i < s.count; ++i) {
                failed_check const& f = s.kept[i];
                out += " | ";
                out += f.filename == first.filename ? "line " : f.filename + ':';
                out += std::to_string(f.lineno) + ": " + f.reason;
            }
            if (s.total > s.count)
                out += " | and " + std::to_string(s.total - s.count) + " more failed checks";
        } catch (...) { // NOLINT(bugprone-empty-catch): what was joined so far stands
        }
        return out;
    }

private:
    static snapshot& now() noexcept
    {
        static snapshot s;
        return s;
    }

    static std::string& path() noexcept
    {
        static std::string p;
        return p;
    }

    static std::string with_path(std::string_view reason)
    {
        if (path().empty())
            return std::string(reason);
        std::string out = path();
        out += ": ";
        out += reason;
        return out;
    }

    class lock {
#if defined(__GNUC__) || defined(__clang__)
        static bool& busy() noexcept
        {
            static bool b = false;
            return b;
        }

    public:
        lock() noexcept
        {
            while (__atomic_test_and_set(&busy(), __ATOMIC_ACQUIRE)) {
            }
        }
        ~lock() { __atomic_clear(&busy(), __ATOMIC_RELEASE); }
#else
        static std::atomic_flag& busy() noexcept
        {
            static std::atomic_flag b = ATOMIC_FLAG_INIT;
            return b;
        }

    public:
        lock() noexcept
        {
            while (busy().test_and_set(std::memory_order_acquire)) {
            }
        }
        ~lock() { busy().clear(std::memory_order_release); }
#endif
        lock(lock const&) = delete;
        lock& operator=(lock const&) = delete;
    };
};

} // namespace tavo::detail

#endif
