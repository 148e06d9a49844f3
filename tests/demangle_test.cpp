#include <cstdlib>
#include <string>

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <tavo/tavo.hpp>

namespace {

TEST(Demangle, Cases)
{
    struct row {
        char const* in;
        char const* out;
    };
    row const rows[] = {
        {"St9exception", "std::exception"},
        {"i", "int"},
        {"_Z8runSuitev", "runSuite()"},
        {"PKc", "char const*"},
        {"N3foo3barE", "foo::bar"},
        {"_ZNKSt9exception4whatEv", "std::exception::what() const"},
        {"_Z1fPFivEA3_d", "f(int (*)(), double [3])"},
        {"disk full", "disk full"},
        {"call to empty boost::function", "call to empty boost::function"},
        {"", ""},
        {"_Z", "_Z"},
        {"St", "St"},
        {"9exception_", "9exception_"},
    };
    for (row const& r : rows)
        EXPECT_EQ(tavo::demangle(r.in), r.out) << r.in;
}

TEST(Demangle, NullIsUnknown) { EXPECT_EQ(tavo::demangle(nullptr), "unknown"); }

// The bare run-time demangler loops forever on this nine-character text (seen with GCC 12's
// libstdc++); CTest's timeout turns a regression into a failure instead of a stuck run.
TEST(Demangle, TextThatHangsTheBareDemanglerComesBackUnchanged)
{
    EXPECT_EQ(tavo::demangle("DTsrcvT_D"), "DTsrcvT_D");
    EXPECT_EQ(tavo::demangle("_ZDTsrcvT_Dn"), "_ZDTsrcvT_Dn");
}

// Each substitution doubles the bare demangler's output: 262 characters give 870 MB and take
// seconds, and every further step doubles that again.
std::string doubling_text(int steps)
{
    std::string s = "_Z1f1aIS_S_E";
    for (int k = 0; k < steps; ++k) {
        char const ref[] = {'S', "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[k], '_', '\0'};
        s.append("S_I").append(ref).append(ref).append("E");
    }
    return s;
}

TEST(Demangle, TextWithExponentialOutputComesBackUnchanged)
{
    std::string const small = doubling_text(2);
    char* bare = abi::__cxa_demangle(small.c_str(), nullptr, nullptr, nullptr);
    ASSERT_NE(bare, nullptr) << "the text should be a valid encoding";
    std::free(bare);
    std::string const huge = doubling_text(34);
    EXPECT_EQ(tavo::demangle(huge.c_str()), huge);
}

TEST(Demangle, OverlongTextComesBackUnchanged)
{
    std::string const deep = "_Z1f" + std::string(2000, 'P') + "i";
    EXPECT_EQ(tavo::demangle(deep.c_str()), deep);
    std::string const prose(1 << 20, 'x');
    EXPECT_EQ(tavo::demangle(prose.c_str()), prose);
}

TEST(Demangle, AdmittedTextsGiveTheBareDemanglersResult)
{
    for (char const* in : {"_Z3fooRKSsPVi", "_ZN1a1b1cEv", "_Z1fDnOlrPj", "_ZNSt6vectorE"}) {
        char* bare = abi::__cxa_demangle(in, nullptr, nullptr, nullptr);
        ASSERT_NE(bare, nullptr) << in;
        EXPECT_EQ(tavo::demangle(in), bare) << in;
        std::free(bare);
    }
}

} // namespace
