// A process that can start no thread, as under a tight limit on tasks: a timeout in process then
// has no thread to watch the clock, and the run must go on without it, not fall over ending a
// thread that never was. A program of its own, since every thread it asks for is refused.
#include <cerrno>
#include <string>

#include <pthread.h>

#include <gtest/gtest.h>

#include <tavo/tavo_test.hpp>

#include "run_main.hpp"

namespace {
int threads_asked = 0;
int joins = 0;
} // namespace

extern "C" int pthread_create(pthread_t*, pthread_attr_t const*, void* (*)(void*), void*) noexcept
{
    ++threads_asked;
    return EAGAIN;
}

// No thread was started, so joining one would be joining whatever the handle held.
extern "C" int pthread_join(pthread_t, void**)
{
    ++joins;
    return ESRCH;
}

TEST(NoThread, ATimeoutInProcessWithoutItsThreadRunsTheTestsWithoutIt)
{
    bool ran = false;
    tavo::suite const s = {tavo::test([&ran] { ran = true; }, "runs")};
    for (int round = 0; round < 2; ++round) { // a second run finds the process as the first left it
        ran = false;
        threads_asked = joins = 0;
        main_outcome const o = run_main_of({"--in-process", "--timeout", "1", "--reporter", "plain"}, s, "Suite");
        EXPECT_EQ(threads_asked, 1) << round;
        EXPECT_EQ(joins, 0) << round;
        EXPECT_TRUE(ran) << round;
        EXPECT_EQ(o.status, 0) << o.out << o.err;
        EXPECT_NE(o.out.find("1 passed"), std::string::npos) << o.out;
    }
}
