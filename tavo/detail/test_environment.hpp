// The test protocol of a build system (Bazel's) that runs test programs in shards across
// processes and machines, read from the environment.
#ifndef TAVO_DETAIL_TEST_ENVIRONMENT_HPP
#define TAVO_DETAIL_TEST_ENVIRONMENT_HPP

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "catalog.hpp"
#include "cold.hpp"
#include "command_line.hpp"
#include "converted.hpp"
#include "platform.hpp"
#include "run_options.hpp"

namespace tavo::detail {

inline char const* env(char const* name)
{
    char const* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? v : nullptr;
}

// A premature-exit file still there after the run tells the build system the program did not end
// normally, e.g. a test called exit.
class test_environment {
    char const* premature = env("TEST_PREMATURE_EXIT_FILE");

    static void touch(char const* path)
    {
        if (path != nullptr)
            platform::touch_file(path);
    }

public:
    test_environment()
    {
        touch(env("TEST_SHARD_STATUS_FILE"));  // says this program knows how to shard
        touch(env("GTEST_SHARD_STATUS_FILE")); // the same, as GoogleTest's runners ask
        touch(premature);
    }
    test_environment(test_environment const&) = delete;
    test_environment& operator=(test_environment const&) = delete;
    // Not run when a test ends the process: that is the point.
    ~test_environment()
    {
        if (premature != nullptr)
            std::remove(premature);
    }

    // What the environment asks for, where the command line did not ask otherwise.
    TAVO_DETAIL_COLD static std::string apply(run_options& o)
    {
        char const* only = env("TESTBRIDGE_TEST_ONLY");
        if (only != nullptr && !o.selects && !o.chosen.add_pattern(only))
            return std::string("bad pattern in TESTBRIDGE_TEST_ONLY: '") + only + "'";
        char const* total = env("TEST_TOTAL_SHARDS");
        char const* index = env("TEST_SHARD_INDEX");
        if (total == nullptr && index == nullptr) { // GoogleTest's names for the same
            total = env("GTEST_TOTAL_SHARDS");
            index = env("GTEST_SHARD_INDEX");
        }
        if (total != nullptr || index != nullptr) {
            std::uint64_t t = 0, k = 0;
            if (total == nullptr || index == nullptr || !read_count(total, t) || !read_count(index, k) || t == 0 ||
                k >= t)
                return "TEST_TOTAL_SHARDS and TEST_SHARD_INDEX must give a shard index below the shard count";
            o.order.shard_count = converted<std::size_t>(t);
            o.order.shard_index = converted<std::size_t>(k);
        }
        char const* xml = env("XML_OUTPUT_FILE");
        if (xml == nullptr)
            return {};
        reporter_kind const* junit = nullptr;
        for (reporter_kind const& k : reporter_catalog)
            if (k.is_junit_xml)
                junit = &k;
        for (reporter_choice const& r : o.reporters)
            if (r.kind == junit)
                return {};
        // Beside the report the command line asked for, so the test's log still shows the run.
        if (o.reporters.empty())
            o.reporters.push_back(default_report(o));
        o.reporters.push_back({junit, xml});
        return {};
    }
};

} // namespace tavo::detail

#endif
