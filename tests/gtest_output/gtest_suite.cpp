// One small suite written for GoogleTest; tavo_suite.cpp is the same suite for tavo. Their
// --gtest_output documents are compared element by element.
#include <stdexcept>

#include <gtest/gtest.h>

TEST(Math, Adds) { EXPECT_EQ(1 + 1, 2); }
TEST(Math, Fails) { EXPECT_EQ(1 + 1, 3); }
TEST(Math, Throws) { throw std::runtime_error("boom"); }
TEST(Math, DISABLED_Hidden) {}
TEST(Other, Skips) { GTEST_SKIP() << "why not"; }
TEST(Other, Passes) {}

struct Fixture : ::testing::Test {
    int value = 1;
};
TEST_F(Fixture, Works) { EXPECT_EQ(value, 1); }
TEST(Math, Later) {}
