// The listings that the IDEs' Catch2 support and CMake's catch_discover_tests read, in the words
// and layout Catch2 writes them, and the exit status it gives them: the number listed.
#ifndef TAVO_DETAIL_CATCH_LISTING_HPP
#define TAVO_DETAIL_CATCH_LISTING_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "catalog.hpp"
#include "cold.hpp"
#include "lean_vector.hpp"
#include "run_options.hpp"
#include "selection.hpp"
#include "stable_sort.hpp"
#include "text.hpp"

namespace tavo::detail {

// "1 test case", "4 test cases".
inline std::string counted(std::size_t n, char const* what)
{
    return std::to_string(n) + ' ' + what + (n == 1 ? "" : "s");
}

// The tests as Catch2's JSON reporter lists them, which catch_discover_tests of Catch2 3 reads.
TAVO_DETAIL_COLD inline std::string json_listing(char const* suite_name, std::uint64_t seed, suite_view const& view,
                                                 lean_vector<std::size_t> const& run)
{
    // Appended to piece by piece, as the listings below are: a chain of + makes a string of each
    // step, which doubles what the source holding main compiles for them.
    std::string out = "{\n  \"version\": 1,\n  \"metadata\": {\n    \"name\": ";
    out.append(json_string(printable(suite_name)))
        .append(",\n    \"rng-seed\": ")
        .append(std::to_string(seed))
        .append("\n  },\n  \"listings\": {\n    \"tests\": [");
    for (std::size_t k = 0; k < run.size(); ++k) {
        test_facts const& t = view.facts[run[k]];
        out.append(k == 0 ? "" : ",")
            .append("\n      {\n        \"name\": ")
            .append(json_string(t.name))
            .append(",\n        \"class-name\": \"\",\n        \"tags\": [");
        for (std::size_t i = 0; i < t.tag_list.size(); ++i) {
            std::string const& tag = t.tag_list[i];
            out.append(i == 0 ? "\n" : ",\n").append("          ").append(json_string(tag.substr(1, tag.size() - 2)));
        }
        out.append(t.tag_list.empty() ? "" : "\n        ")
            .append("],\n        \"source-location\": {\n          \"filename\": ")
            .append(json_string(t.file != nullptr ? t.file : ""))
            .append(",\n          \"line\": ")
            .append(std::to_string(t.line))
            .append("\n        }\n      }");
    }
    out.append(run.empty() ? "" : "\n    ").append("]\n  }\n}\n");
    return out;
}

// The tests as Catch2's XML reporter lists them (its version 3), which TestMate reads.
TAVO_DETAIL_COLD inline std::string xml_listing(char const* suite_name, std::uint64_t seed, suite_view const& view,
                                                lean_vector<std::size_t> const& run)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Catch2TestRun name=\"";
    out.append(xml_escaped(printable(suite_name)))
        .append("\" rng-seed=\"")
        .append(std::to_string(seed))
        .append("\" xml-format-version=\"2\">\n  <MatchingTests>\n");
    for (std::size_t i : run) {
        test_facts const& t = view.facts[i];
        out.append("    <TestCase>\n      <Name>")
            .append(xml_escaped(t.name))
            .append("</Name>\n      <ClassName/>\n      <Tags>")
            .append(xml_escaped(sorted_tags(t.tag_list)))
            .append("</Tags>\n      <SourceInfo>\n        <File>")
            .append(xml_escaped(t.file != nullptr ? t.file : ""))
            .append("</File>\n        <Line>")
            .append(std::to_string(t.line))
            .append("</Line>\n      </SourceInfo>\n    </TestCase>\n");
    }
    out.append("  </MatchingTests>\n</Catch2TestRun>\n");
    return out;
}

// The text of the listing the options ask for, and how many it lists.
TAVO_DETAIL_COLD inline std::string catch_list(run_options const& o, char const* suite_name, suite_view const& view,
                                               lean_vector<std::size_t> const& run, std::size_t& listed_count)
{
    std::string out;
    bool json = false, xml = false;
    for (reporter_choice const& r : o.reporters) {
        json = json || r.kind->make == nullptr;
        xml = xml || std::string(r.kind->name) == "xml";
    }
    if ((json || xml) && o.catch_list == catch_listing::tests) {
        listed_count = run.size();
        return json ? json_listing(suite_name, o.order.seed, view, run)
                    : xml_listing(suite_name, o.order.seed, view, run);
    }
    if (o.catch_list == catch_listing::reporters) {
        std::size_t width = 0;
        for (reporter_kind const& r : reporter_catalog)
            width = std::max(width, std::string(r.name).size());
        out = "Available reporters:\n";
        for (reporter_kind const& r : reporter_catalog) {
            std::string head = "  " + std::string(r.name) + ':';
            head.resize(width + 3, ' ');
            out += head + "  " + r.help + '\n';
        }
        listed_count = sizeof reporter_catalog / sizeof reporter_catalog[0];
        return out + '\n';
    }
    if (o.catch_list == catch_listing::names) {
        // CMake's catch_discover_tests reads this as a list, where a ';' would cut a name in two;
        // written \x3b, it is the name again when the test is run by it.
        for (std::size_t i : run) {
            std::string const name = listed(view.facts[i].name);
            for (char c : name)
                if (c == ';')
                    out += "\\x3b";
                else
                    out += c;
            out += '\n';
        }
        listed_count = run.size();
        return out;
    }
    if (o.catch_list == catch_listing::tags) {
        // Each tag once, ordered and grouped without regard to case, with how many tests have it.
        lean_vector<std::pair<std::string, std::string>> tags; // folded, as written
        for (std::size_t i : run)
            for (std::string const& tag : view.facts[i].tag_list)
                tags.emplace_back(folded(tag), tag);
        stable_sort(tags, [](auto const& a, auto const& b) { return a < b; });
        out = o.selects ? "Tags for matching test cases:\n" : "All available tags:\n";
        std::size_t distinct = 0;
        for (std::size_t k = 0; k < tags.size();) {
            std::size_t end = k;
            std::string spellings;
            while (end < tags.size() && tags[end].first == tags[k].first) {
                if (spellings.find(tags[end].second) == std::string::npos)
                    spellings += tags[end].second;
                ++end;
            }
            std::string count = std::to_string(end - k);
            if (count.size() < 2)
                count.insert(0, 2 - count.size(), ' ');
            out.append("  ").append(count).append("  ").append(spellings).push_back('\n');
            ++distinct;
            k = end;
        }
        listed_count = distinct;
        return out + counted(distinct, "tag") + "\n\n";
    }
    if (o.quiet_verbosity) {
        // Catch2 3's quiet listing, which its catch_discover_tests reads: each name as it is, to be
        // given back as a test spec; only the line ends a name cannot hold are escaped.
        for (std::size_t i : run) {
            std::string const& name = view.facts[i].name;
            for (char c : name)
                if (c == '\n')
                    out += "\\n";
                else if (c == '\r')
                    out += "\\r";
                else
                    out += c;
            out += '\n';
        }
        listed_count = run.size();
        return out;
    }
    out = o.selects ? "Matching test cases:\n" : "All available test cases:\n";
    for (std::size_t i : run) {
        test_facts const& t = view.facts[i];
        out.append("  ").append(listed(t.name)).append("\n");
        if (o.high_verbosity) {
            if (t.file != nullptr)
                out.append("    ").append(listed(t.file)).append(":").append(std::to_string(t.line)).append("\n");
            out += "    (NO DESCRIPTION)\n";
        }
        if (!t.tag_list.empty())
            out.append("      ").append(sorted_tags(t.tag_list)).append("\n");
    }
    listed_count = run.size();
    return out + counted(run.size(), o.selects ? "matching test case" : "test case") + "\n\n";
}

} // namespace tavo::detail

#endif
