// failed_checks: every check that failed while the current test ran, kept where the test cannot lose it.
#ifndef TAVO_TAVO_FAILED_CHECKS_HPP
#define TAVO_TAVO_FAILED_CHECKS_HPP

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavo {

struct failed_check {
    std::string reason;
    std::string filename;
    int lineno;
};

// A check that fails writes here before it throws, so a test that swallows the throw (an event
// loop's catch (...), an unfetched future) still ends as a failure, and a soft check, which does
// not throw, is counted at all. One record for the whole process, under a lock: checks on a test's
// other threads count for the test that is running. The runner empties it as each test starts and
// reads it when the test ends. Only failures touch it, so a passing check never takes the lock.
class failed_checks {
public:
    // Beyond this many, failures are only counted: a check failing in a long loop must not exhaust
    // memory or bury the first failures in a report nobody can read.
    static constexpr std::size_t kept_max = 64;

    struct snapshot {
        std::vector<failed_check> kept; // in the order they failed
        std::size_t total = 0;          // kept ones included
    };

    // Never throws: a failure that cannot be stored for want of memory is still counted.
    static void add(std::string_view reason, char const* file, int line) noexcept
    {
        state& s = get();
        std::lock_guard<std::mutex> const lock(s.mutex);
        ++s.now.total;
        if (s.now.kept.size() >= kept_max)
            return;
        try {
            s.now.kept.push_back(failed_check{std::string(reason), file, line});
        } catch (...) { // NOLINT(bugprone-empty-catch): counted above, which is what matters
        }
    }

    static void clear() noexcept { take(); }

    static std::size_t count() noexcept
    {
        state& s = get();
        std::lock_guard<std::mutex> const lock(s.mutex);
        return s.now.total;
    }

    // Hands over what failed since the last clear and leaves the record empty.
    static snapshot take() noexcept
    {
        snapshot out;
        state& s = get();
        std::lock_guard<std::mutex> const lock(s.mutex);
        std::swap(out, s.now);
        return out;
    }

    // Every failure of a snapshot on one line, for a report that has room for one reason: the
    // first failure's reason as it stands (its site goes in the record's own fields), then each
    // later one with its line, and its file where that differs. Under memory pressure the list is
    // cut short rather than lost.
    static std::string joined(snapshot const& s, bool with_first_site) noexcept
    {
        std::string out;
        try {
            if (s.kept.empty())
                return std::to_string(s.total) + " failed checks";
            failed_check const& first = s.kept.front();
            if (with_first_site)
                out += first.filename + ':' + std::to_string(first.lineno) + ": ";
            out += first.reason;
            for (std::size_t i = 1; i < s.kept.size(); ++i) {
                failed_check const& f = s.kept[i];
                out += " | ";
                out += f.filename == first.filename ? "line " : f.filename + ':';
                out += std::to_string(f.lineno) + ": " + f.reason;
            }
            if (s.total > s.kept.size())
                out += " | and " + std::to_string(s.total - s.kept.size()) + " more failed checks";
        } catch (...) { // NOLINT(bugprone-empty-catch): what was joined so far stands
        }
        return out;
    }

private:
    struct state {
        std::mutex mutex;
        snapshot now;
    };

    static state& get() noexcept
    {
        static state s;
        return s;
    }
};

} // namespace tavo

#endif
