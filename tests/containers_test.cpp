// The runner's own containers against the standard ones they stand in for: a fault here would
// lose, duplicate or reorder tests and reports, so each is held to the standard's results with a
// type that counts its live objects.
#include <algorithm>
#include <cstddef>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <tavo/detail/lean_vector.hpp>
#include <tavo/detail/owned.hpp>
#include <tavo/detail/stable_sort.hpp>

namespace {

using tavo::detail::lean_vector;

// A value that knows how many of its kind are alive, and can be told to throw on its n-th copy.
struct counted {
    static int alive;
    static int copies_until_throw; // 0: never
    std::string text;

    explicit counted(std::string t) : text(std::move(t)) { ++alive; }
    counted(counted const& other) : text(other.text)
    {
        if (copies_until_throw > 0 && --copies_until_throw == 0)
            throw std::runtime_error("copy refused");
        ++alive;
    }
    counted(counted&& other) noexcept : text(std::move(other.text)) { ++alive; }
    counted& operator=(counted const&) = default;
    counted& operator=(counted&&) noexcept = default;
    ~counted() { --alive; }
    bool operator==(counted const& other) const { return text == other.text; }
};
int counted::alive = 0;
int counted::copies_until_throw = 0;

// Of a lean_vector or a std::vector alike, so the two are compared as plain lists of texts.
template <class Vector>
std::vector<std::string> texts(Vector const& v)
{
    std::vector<std::string> out;
    out.reserve(v.size());
    for (counted const& c : v)
        out.push_back(c.text);
    return out;
}

class LeanVector : public ::testing::Test {
protected:
    void SetUp() override
    {
        counted::alive = 0;
        counted::copies_until_throw = 0;
    }
    void TearDown() override { EXPECT_EQ(counted::alive, 0) << "an element leaked or was destroyed twice"; }
};

// Appending one of its own elements at the moment it grows: the element must be read before the
// old storage goes.
TEST_F(LeanVector, GrowsWhileItsOwnElementIsAppended)
{
    lean_vector<counted> lean;
    std::vector<counted> standard;
    for (int i = 0; i < 17; ++i) {
        if (i == 0) {
            lean.emplace_back("first");
            standard.emplace_back("first");
        } else {
            lean.push_back(lean[static_cast<std::size_t>(i - 1) / 2]);
            standard.push_back(standard[static_cast<std::size_t>(i - 1) / 2]);
        }
        ASSERT_EQ(texts(lean), texts(standard)) << i;
        lean.back().text += std::to_string(i);
        standard.back().text += std::to_string(i);
    }
    EXPECT_EQ(lean.size(), 17U);
    EXPECT_GE(lean.capacity(), 17U);
    EXPECT_EQ(counted::alive, 34);
}

// Every operation the runner uses, applied to both, step by step.
TEST_F(LeanVector, AgreesWithTheStandardVector)
{
    struct step {
        char const* what;
        void (*lean)(lean_vector<counted>&, std::vector<counted> const& source);
        void (*standard)(std::vector<counted>&, std::vector<counted> const& source);
    };
    step const steps[] = {
        {"append five",
         [](lean_vector<counted>& v, std::vector<counted> const&) {
             for (char c : std::string("abcde"))
                 v.emplace_back(std::string(1, c));
         },
         [](std::vector<counted>& v, std::vector<counted> const&) {
             for (char c : std::string("abcde"))
                 v.emplace_back(std::string(1, c));
         }},
        {"erase the middle",
         [](lean_vector<counted>& v, std::vector<counted> const&) { v.erase(v.begin() + 1, v.begin() + 3); },
         [](std::vector<counted>& v, std::vector<counted> const&) { v.erase(v.begin() + 1, v.begin() + 3); }},
        {"erase the first", [](lean_vector<counted>& v, std::vector<counted> const&) { v.erase(v.begin()); },
         [](std::vector<counted>& v, std::vector<counted> const&) { v.erase(v.begin()); }},
        {"erase nothing",
         [](lean_vector<counted>& v, std::vector<counted> const&) { v.erase(v.begin() + 1, v.begin() + 1); },
         [](std::vector<counted>& v, std::vector<counted> const&) { v.erase(v.begin() + 1, v.begin() + 1); }},
        {"append a range",
         [](lean_vector<counted>& v, std::vector<counted> const& source) { v.append(source.begin(), source.end()); },
         [](std::vector<counted>& v, std::vector<counted> const& source) {
             v.insert(v.end(), source.begin(), source.end());
         }},
        {"erase to the end",
         [](lean_vector<counted>& v, std::vector<counted> const&) { v.erase(v.begin() + 4, v.end()); },
         [](std::vector<counted>& v, std::vector<counted> const&) { v.erase(v.begin() + 4, v.end()); }},
        {"grow by resize", [](lean_vector<counted>& v, std::vector<counted> const&) { v.resize(7, counted("r")); },
         [](std::vector<counted>& v, std::vector<counted> const&) { v.resize(7, counted("r")); }},
        {"shrink by resize", [](lean_vector<counted>& v, std::vector<counted> const&) { v.resize(2, counted("r")); },
         [](std::vector<counted>& v, std::vector<counted> const&) { v.resize(2, counted("r")); }},
        {"pop", [](lean_vector<counted>& v, std::vector<counted> const&) { v.pop_back(); },
         [](std::vector<counted>& v, std::vector<counted> const&) { v.pop_back(); }},
        {"assign", [](lean_vector<counted>& v, std::vector<counted> const&) { v.assign(3, counted("s")); },
         [](std::vector<counted>& v, std::vector<counted> const&) { v.assign(3, counted("s")); }},
        {"copy assign",
         [](lean_vector<counted>& v, std::vector<counted> const& source) {
             v = lean_vector<counted>(source.begin(), source.end());
         },
         [](std::vector<counted>& v, std::vector<counted> const& source) { v = source; }},
        {"clear", [](lean_vector<counted>& v, std::vector<counted> const&) { v.clear(); },
         [](std::vector<counted>& v, std::vector<counted> const&) { v.clear(); }},
        {"append after clear", [](lean_vector<counted>& v, std::vector<counted> const&) { v.emplace_back("again"); },
         [](std::vector<counted>& v, std::vector<counted> const&) { v.emplace_back("again"); }},
    };
    std::vector<counted> const source = {counted("x"), counted("y"), counted("z")};
    lean_vector<counted> lean;
    std::vector<counted> standard;
    for (step const& s : steps) {
        s.lean(lean, source);
        s.standard(standard, source);
        ASSERT_EQ(texts(lean), texts(standard)) << s.what;
        ASSERT_EQ(lean.empty(), standard.empty()) << s.what;
    }
}

TEST_F(LeanVector, CopiesAndMovesOwnTheirElements)
{
    lean_vector<counted> a{counted("one"), counted("two")};
    lean_vector<counted> b = a;
    b[0].text = "changed";
    EXPECT_EQ(a[0].text, "one");
    EXPECT_TRUE(a != b);

    lean_vector<counted> c = std::move(a);
    EXPECT_TRUE(a.empty()); // NOLINT(bugprone-use-after-move): what a move leaves behind, on purpose
    EXPECT_EQ(texts(c), (std::vector<std::string>{"one", "two"}));
    lean_vector<counted> const& same = c;
    c = same; // a self-assignment keeps the elements
    EXPECT_EQ(texts(c), (std::vector<std::string>{"one", "two"}));
    b = std::move(c);
    EXPECT_EQ(texts(b), (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(b == lean_vector<counted>({counted("one"), counted("two")}));
    EXPECT_EQ(counted::alive, 2);
}

// A copy that fails part-way leaves nothing alive, whether it was building a new vector or
// growing one: the elements already copied are destroyed, the original is untouched.
TEST_F(LeanVector, ACopyThatThrowsLeavesNothingBehind)
{
    lean_vector<counted> const original{counted("a"), counted("b"), counted("c"), counted("d")};
    counted::copies_until_throw = 3;
    EXPECT_THROW(static_cast<void>(lean_vector<counted>(original)), std::runtime_error);
    EXPECT_EQ(counted::alive, 4);

    lean_vector<counted> full{counted("1"), counted("2"), counted("3"), counted("4")};
    ASSERT_EQ(full.size(), full.capacity());
    counted::copies_until_throw = 1;
    EXPECT_THROW(full.push_back(original[0]), std::runtime_error);
    EXPECT_EQ(texts(full), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(counted::alive, 8);
}

TEST(LeanVectorSize, ACountTooLargeForMemoryThrowsBadAlloc)
{
    lean_vector<std::string> v;
    EXPECT_THROW(v.reserve(static_cast<std::size_t>(-1) / 2), std::bad_alloc);
    EXPECT_TRUE(v.empty());
}

struct base {
    static int destroyed;
    virtual ~base() { ++destroyed; }
};
int base::destroyed = 0;
struct derived : base {
    static int destroyed;
    ~derived() override { ++destroyed; }
};
int derived::destroyed = 0;

// Owned through its base, an object is destroyed whole and once, however its owner moves.
TEST(Owned, DeletesOnceThroughAVirtualBase)
{
    {
        tavo::detail::owned<base> a = tavo::detail::make_owned<derived>();
        tavo::detail::owned<base> b = std::move(a);
        EXPECT_FALSE(a); // NOLINT(bugprone-use-after-move): what a move leaves behind, on purpose
        EXPECT_TRUE(b);
        tavo::detail::owned<base> c;
        c = std::move(b);
        lean_vector<tavo::detail::owned<base>> all;
        all.push_back(std::move(c));
        for (int i = 0; i < 8; ++i) // through growth, which moves the owners
            all.push_back(tavo::detail::make_owned<derived>());
        EXPECT_EQ(derived::destroyed, 0);
    }
    EXPECT_EQ(derived::destroyed, 9);
    EXPECT_EQ(base::destroyed, 9);
}

// Keys with many equal ones, each tagged with where it stood: both sorts must give the same
// order, equal keys included, at every size from none to many, for keys in no order, keys mostly
// in order already (runs the sort only copies), and keys in reverse. A list of positions, sorted
// in place, must agree too.
TEST(StableSort, AgreesWithTheStandardStableSort)
{
    std::mt19937 random(20261225);
    struct shape {
        char const* name;
        int (*key)(std::mt19937& random, std::size_t i, std::size_t n);
    };
    shape const shapes[] = {
        {"random", [](std::mt19937& r, std::size_t, std::size_t) { return static_cast<int>(r() % 7); }},
        {"mostly in order", [](std::mt19937& r, std::size_t i,
                               std::size_t) { return static_cast<int>(i / 3) + (r() % 50 == 0 ? -5 : 0); }},
        {"reversed", [](std::mt19937&, std::size_t i, std::size_t n) { return static_cast<int>((n - i) / 2); }},
    };
    for (shape const& sh : shapes) {
        for (std::size_t n : {0U, 1U, 2U, 3U, 5U, 8U, 9U, 31U, 64U, 100U, 257U, 1000U}) {
            std::vector<std::pair<int, std::size_t>> standard;
            lean_vector<std::pair<int, std::size_t>> lean;
            std::vector<int> keys;
            for (std::size_t i = 0; i < n; ++i) {
                keys.push_back(sh.key(random, i, n));
                standard.emplace_back(keys.back(), i);
                lean.emplace_back(keys.back(), i);
            }
            auto const by_key = [](std::pair<int, std::size_t> const& a, std::pair<int, std::size_t> const& b) {
                return a.first < b.first;
            };
            std::stable_sort(standard.begin(), standard.end(), by_key);
            tavo::detail::stable_sort(lean, by_key);
            ASSERT_EQ((std::vector<std::pair<int, std::size_t>>(lean.begin(), lean.end())), standard)
                << sh.name << ' ' << n;

            lean_vector<std::size_t> positions;
            std::vector<std::size_t> expected;
            expected.reserve(n);
            for (std::size_t i = 0; i < n; ++i)
                positions.push_back(i);
            for (auto const& p : standard)
                expected.push_back(p.second);
            tavo::detail::stable_sort(positions, [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
            ASSERT_EQ((std::vector<std::size_t>(positions.begin(), positions.end())), expected) << sh.name << ' ' << n;
        }
    }
}

} // namespace
