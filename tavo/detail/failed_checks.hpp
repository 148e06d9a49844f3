// failed_checks: every check that failed while the current test ran, kept where the test cannot lose it.
#ifndef TAVO_DETAIL_FAILED_CHECKS_HPP
#define TAVO_DETAIL_FAILED_CHECKS_HPP

#include <cstddef>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "check_core.hpp"
#include "context.hpp"
#include "failure.hpp"
#include "lean_vector.hpp"

#if !defined(__GNUC__) && !defined(__clang__)
#include <atomic>
#endif

namespace tavo::detail {

// A check that fails writes here before it throws, so a test that swallows the throw (an event
// loop's catch (...), an unfetched future) still ends as a failure, and a soft check, which does
// not throw, is counted at all. One record for the whole process, under a lock: checks on a test's
// other threads count for the test that is running. The runner empties it as each test starts and
// takes it when the test ends; only failures add to it, so a passing check never takes the lock.
//
// Every test source includes this, so it is built from little more than what <string> brings
// anyway: a lean array, and a spin lock on the compiler's atomics rather than <mutex> or
// <atomic>, which would cost each source more compile time than everything else here.
class failed_checks {
public:
    // Beyond this many, failures are only counted: a check failing in a long loop must not exhaust
    // memory or bury the first failures in a report nobody can read.
    static constexpr std::size_t kept_max = 64;

    // A failure as it was recorded: with the sections the test was in and the context in scope
    // where it failed. Filled in outside the lock: a context value's operator<< may check.
    TAVO_COLD static void place(failure& f)
    {
        {
            lock const held;
            if (path().size() == depth())
                f.sections = path();
        }
        if (context_top != nullptr)
            f.context = context_lines();
    }

    // Records the failure with its place. Never throws: a failure whose place cannot be told for
    // want of memory is recorded without it, and one that cannot be kept is still counted.
    TAVO_COLD static void add(failure f) noexcept
    {
        try {
            place(f);
        } catch (...) { // NOLINT(bugprone-empty-catch): the failure as it came counts all the same
        }
        add_placed(std::move(f));
    }

    // A failure that place has already filled in.
    TAVO_COLD static void add_placed(failure f) noexcept
    {
        {
            lock const held;
            record& r = now();
            ++r.total;
            if (r.kept.size() < kept_max) {
                try {
                    r.kept.push_back(std::move(f));
                } catch (...) { // NOLINT(bugprone-empty-catch): out of memory, the failure is counted
                }
            }
        }
        if (on_recorded != nullptr)
            on_recorded();
    }

    // Called after each failure is recorded, on the failing thread, with the check on the stack:
    // where --break stops in the debugger.
    static inline void (*on_recorded)() = nullptr;

    // True when a thrown failure of this line and site is recorded: a check records its failure
    // just before throwing it. Past the kept ones a failure is only counted, so it counts as
    // recorded. Not always the last record: a fixture's tear-down may fail after the body's
    // failure was thrown.
    TAVO_COLD static bool holds(std::string_view reason, std::string_view file, int line) noexcept
    {
        lock const held;
        record const& r = now();
        if (r.kept.size() != r.total)
            return true;
        try {
            for (std::size_t i = r.kept.size(); i-- > 0;)
                if (r.kept[i].line == line && r.kept[i].file == file && record_text(r.kept[i]) == reason)
                    return true;
        } catch (...) { // out of memory: counted as recorded rather than counted twice
            return true;
        }
        return false;
    }

    // Outside every section: a new run of the test.
    static void clear_path() noexcept
    {
        lock const held;
        depth() = 0;
        path().clear();
    }

    // The test entered a section inside those it was in, and left it: one name more or less, so
    // a test thousands of sections deep does not copy its path at each. Out of memory for a name,
    // failures go without their sections until the test is back above that one.
    static void enter_path(std::string const& name) noexcept
    {
        lock const held;
        if (path().size() == depth()++) {
            try {
                path().push_back(name);
            } catch (...) { // NOLINT(bugprone-empty-catch): the path stays short of the depth
            }
        }
    }

    static void leave_path() noexcept
    {
        lock const held;
        if (depth() > 0)
            --depth();
        if (path().size() > depth())
            path().pop_back();
    }

    static void clear() noexcept
    {
        lock const held;
        record& r = now();
        r.kept.clear();
        r.total = 0;
    }

    static std::size_t count() noexcept
    {
        lock const held;
        return now().total;
    }

    // The failure recorded last, copied into `out` when it was kept (false when it was only
    // counted), with how many failed in all since the last clear.
    TAVO_COLD static bool newest(failure& out, std::size_t& total)
    {
        lock const held;
        record const& r = now();
        total = r.total;
        if (r.kept.size() != r.total || r.kept.size() == 0)
            return false;
        out = r.kept[r.kept.size() - 1];
        return true;
    }

    // Makes the record what `take` took out before, dropping what failed since: the trial runs of
    // a property leave no failures of their own.
    static void put_back(lean_vector<failure>& kept, std::size_t total) noexcept
    {
        lock const held;
        record& r = now();
        std::swap(r.kept, kept);
        r.total = total;
    }

    // Moves what failed since the last clear into `out`, with how many failed in all, and leaves
    // the record empty.
    static void take(lean_vector<failure>& out, std::size_t& total) noexcept
    {
        lock const held;
        record& r = now();
        out.clear();
        std::swap(out, r.kept);
        total = r.total;
        r.total = 0;
    }

private:
    struct record {
        lean_vector<failure> kept; // the first kept_max of them, in the order they failed
        std::size_t total = 0;     // kept ones included
    };

    // Never destroyed: a check may fail in a static destructor, after this header's own statics
    // would have been.
    static record& now() noexcept
    {
        alignas(record) static unsigned char storage[sizeof(record)];
        static auto* const r = new (storage) record();
        return *r;
    }

    // The names of the sections the test is in; whole when as many as `depth`.
    static lean_vector<std::string>& path() noexcept
    {
        alignas(lean_vector<std::string>) static unsigned char storage[sizeof(lean_vector<std::string>)];
        static auto* const p = new (storage) lean_vector<std::string>();
        return *p;
    }

    static std::size_t& depth() noexcept
    {
        static std::size_t d = 0;
        return d;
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
