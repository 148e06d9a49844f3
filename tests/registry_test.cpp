#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <tavo/tavo.hpp>
#include <tavo/tavo_listener.hpp>
#include <tavo/tavo_runner.hpp>

namespace {
std::vector<std::string> ran;
} // namespace

// Defined out of alphabetical order, to show that registration keeps the order of definition.
TAVO_TEST(zebraRuns) { ran.emplace_back("zebra"); }
TAVO_TEST(alphaFails)
{
    ran.emplace_back("alpha");
    TAVO_CHECK(ran.empty());
}
TAVO_TEST(middleRuns) { ran.emplace_back("middle"); }

namespace {

TEST(Registry, RegisteredTestsFormASuiteInDefinitionOrder)
{
    // This program defines these three and no other TAVO_TEST.
    tavo::suite const s = tavo::registered();
    std::vector<std::string> names;
    for (tavo::test const& t : s)
        names.push_back(t.name());
    EXPECT_EQ(names, (std::vector<std::string>{"zebraRuns", "alphaFails", "middleRuns"}));

    ran.clear();
    tavo::null_listener lis;
    EXPECT_FALSE(tavo::makeRunner(lis)(s, "registered"));
    EXPECT_EQ(ran, (std::vector<std::string>{"zebra", "alpha", "middle"}));
}

TEST(Registry, AddAppendsUnderTheIdentifier)
{
    tavo::suite s;
    TAVO_ADD(s, zebraRuns);
    TAVO_ADD(s, middleRuns);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].name(), "zebraRuns");
    EXPECT_EQ(s[1].name(), "middleRuns");
    ran.clear();
    s[1]();
    EXPECT_EQ(ran, std::vector<std::string>{"middle"});
}

} // namespace
