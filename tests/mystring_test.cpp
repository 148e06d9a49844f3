/*
 * Checks a string class that owns its character buffer: construction, copying, assignment and the
 * state left by a failed allocation. Texts are compared by content and buffers by address, since
 * equal text alone cannot tell a copy from a shared pointer. The array_allocations counter is read
 * as a difference around one assignment. The fail_at_allocation switch is set just before the
 * statement that must throw and put back to 0 right after it, so that later allocations succeed.
 */
#include <cstring>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include <MyString.hpp>

#include "failing_new.hpp"

namespace {

// The pointer itself is volatile, so a store to it counts as observable behaviour and must be
// kept.
char const* volatile sink = nullptr;

TEST(MyString, HoldsItsOwnCopyOfTheText)
{
    char const* literal = "test";
    MyString s(literal);
    EXPECT_STREQ(s.getData(), "test");
    EXPECT_NE(static_cast<void const*>(s.getData()), static_cast<void const*>(literal));
}

TEST(MyString, EmptyAndNullGiveTheEmptyText)
{
    // The cast gives both elements one type; a bare nullptr beside a literal would leave the
    // list's type undeducible.
    for (char const* value : {"", static_cast<char const*>(nullptr)}) {
        MyString s(value);
        ASSERT_NE(s.getData(), nullptr);
        EXPECT_STREQ(s.getData(), "");
    }
}

TEST(MyString, AssignmentCopiesTheSourcesText)
{
    struct row {
        char const* target;
        char const* source;
        char const* expected;
    };
    row const rows[] = {
        {"two", "one", "one"},
        {"ab", "a much longer text", "a much longer text"},
        {"a much longer text", "ab", "ab"},
        {"same", "text", "text"},
        {"full", "", ""},
        {"full", nullptr, ""},
        {nullptr, "from empty", "from empty"},
    };
    for (row const& r : rows) {
        MyString source(r.source);
        MyString target(r.target);
        char const* const source_buffer = source.getData();
        // Read after both constructors have run, so that their allocations stay out of the count.
        int const before = array_allocations;
        MyString& result = (target = source);
        EXPECT_EQ(&result, &target);
        EXPECT_STREQ(target.getData(), r.expected) << r.target << " = " << r.source;
        EXPECT_STREQ(source.getData(), r.expected);
        EXPECT_EQ(source.getData(), source_buffer) << "the source must not change";
        EXPECT_NE(target.getData(), source.getData()) << "buffers must not be shared";
        EXPECT_EQ(array_allocations, before + 1) << "always one fresh buffer";
    }
}

TEST(MyString, SelfAssignmentKeepsTextAndBuffer)
{
    MyString s("self");
    char const* const buffer = s.getData();
    MyString& alias = s;
    int const before = array_allocations;
    s = alias;
    EXPECT_EQ(s.getData(), buffer);
    EXPECT_STREQ(s.getData(), "self");
    EXPECT_EQ(array_allocations, before);
}

TEST(MyString, ChainedAssignment)
{
    MyString a("a"), b("b"), c("c");
    // Groups from the right: b takes "c" first, then a copies from b.
    a = b = c;
    EXPECT_STREQ(a.getData(), "c");
    EXPECT_STREQ(b.getData(), "c");
    EXPECT_NE(a.getData(), b.getData());
}

TEST(MyString, CopyOwnsItsBuffer)
{
    MyString original("original");
    MyString copy(original);
    EXPECT_STREQ(copy.getData(), "original");
    EXPECT_NE(copy.getData(), original.getData());
    original = MyString("changed");
    EXPECT_STREQ(copy.getData(), "original");
}

TEST(MyString, FailedAllocationInAssignmentLeavesTheTargetWhole)
{
    MyString source("a longer source text");
    MyString target("target");
    char const* const buffer = target.getData();
    // Armed after both objects exist, so the allocation that fails is the one inside the
    // assignment.
    fail_at_allocation = 1;
    EXPECT_THROW(target = source, std::bad_alloc);
    fail_at_allocation = 0;
    // The old address and text survive only if the new buffer is obtained before the old one is
    // released.
    EXPECT_EQ(target.getData(), buffer);
    EXPECT_STREQ(target.getData(), "target");
    // Both objects are destroyed at scope end; a buffer released twice shows under the sanitizers.
}

TEST(MyString, FailedAllocationInConstructionThrows)
{
    fail_at_allocation = 1;
    // The text escapes, so an optimiser may not drop the allocation as unused.
    EXPECT_THROW(sink = MyString("never built").getData(), std::bad_alloc);
    fail_at_allocation = 0;
}

} // namespace
