#include <functional>
#include <iostream>
#include <new>
#include <streambuf>
#include <string>

#include <gtest/gtest.h>

#include <tavo/ide_listener.hpp>
#include <tavo/tavo.hpp>

#include "failing_new.hpp"

namespace {

// Collects what std::cout receives in fixed storage, so writing never allocates.
class fixed_buffer : public std::streambuf {
    char storage[4096];

public:
    fixed_buffer() { setp(storage, storage + sizeof storage); }
    std::string text() const { return {pbase(), pptr()}; }
};

void passes() {}

struct operation {
    char const* name;
    std::function<void(tavo::ide_listener&, tavo::test const&)> call;
    char const* record;
};

// Fails the first, then the second, ... allocation of each operation until one completes: every
// failure must reach the caller with nothing of the record written, and the completed call must
// write the whole record.
TEST(EclipseListener, FailedAllocationWritesNothingAndReachesTheCaller)
{
    // Longer than any short-string buffer, so copying the name allocates.
    tavo::test const t(&passes, "a name long enough to need the heap");
    tavo::suite const s(1, t);
    tavo::test_failure const f("x == 1", "file.cpp", 4);
    operation const operations[] = {
        {"start", [](tavo::ide_listener& l, tavo::test const& x) { l.start(x); },
         "\n#starting a name long enough to need the heap\n"},
        {"success", [](tavo::ide_listener& l, tavo::test const& x) { l.success(x, "OK"); },
         "\n#success a_name_long_enough_to_need_the_heap OK\n"},
        {"failure", [&f](tavo::ide_listener& l, tavo::test const& x) { l.failure(x, f); },
         "\n#failure a_name_long_enough_to_need_the_heap file.cpp:4 x == 1\n"},
        {"error", [](tavo::ide_listener& l, tavo::test const& x) { l.error(x, "boom"); },
         "\n#error a_name_long_enough_to_need_the_heap boom\n"},
        {"begin", [&s](tavo::ide_listener& l, tavo::test const&) { l.begin(s, "My Suite"); },
         "\n#beginning My Suite 1\n"},
        {"end", [&s](tavo::ide_listener& l, tavo::test const&) { l.end(s, "My Suite"); }, "\n#ending My Suite\n"},
    };
    for (operation const& op : operations) {
        int failed_allocations = 0;
        for (int n = 1;; ++n) {
            fixed_buffer buffer;
            std::streambuf* const saved = std::cout.rdbuf(&buffer);
            tavo::ide_listener lis;
            bool threw = false;
            fail_at_new = n;
            try {
                op.call(lis, t);
            } catch (std::bad_alloc const&) {
                threw = true;
            }
            fail_at_new = 0;
            std::cout.rdbuf(saved);
            if (!threw) {
                EXPECT_EQ(buffer.text(), op.record) << op.name;
                break;
            }
            ++failed_allocations;
            EXPECT_EQ(buffer.text(), "") << op.name << ", allocation " << n;
            ASSERT_LT(n, 10) << op.name << " keeps allocating";
        }
        // Every record is composed whole before it is written, so each operation allocates.
        EXPECT_GE(failed_allocations, 1) << op.name << " allocated nothing, so nothing was tested";
    }
}

} // namespace
