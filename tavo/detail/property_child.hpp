// A property's search in child processes, as a worker runs it: an input that crashes, aborts or
// exits the child fails by that, and the search goes on in a new child that knows it.
#ifndef TAVO_DETAIL_PROPERTY_CHILD_HPP
#define TAVO_DETAIL_PROPERTY_CHILD_HPP

#include <cstddef>
#include <cstdint>
#include <string>

#include "check_core.hpp"
#include "child.hpp"
#include "lean_vector.hpp"
#include "output.hpp"
#include "platform.hpp"
#include "property_settings.hpp"
#include "signals.hpp"

namespace tavo::detail {

inline std::string encoded(search_result const& r)
{
    std::string out(1, r.kind);
    put_number(out, static_cast<std::uint32_t>(r.checks & 0xffffffffU));
    put_number(out, static_cast<std::uint32_t>(r.checks >> 32));
    put_text(out, r.text, false);
    return out;
}

inline bool decoded(std::string const& in, search_result& r)
{
    std::size_t at = 1;
    std::uint32_t low = 0, high = 0;
    bool null = false;
    if (in.empty() || (in[0] != 'h' && in[0] != 'f' && in[0] != 's') || !get_number(in, at, low) ||
        !get_number(in, at, high) || !get_text(in, at, r.text, null) || at != in.size())
        return false;
    r.kind = in[0];
    r.checks = low | static_cast<unsigned long long>(high) << 32;
    return true;
}

// A child for each crash, at most: a search whose every input crashes ends after these.
constexpr std::size_t property_children_max = 1000;

// Each child runs the whole search, numbering its trials in a block it shares with this process,
// and sends how it ended. One that ends without sending crashed on the trial it numbered last:
// the next child fails that input by the crash without trying it. Where no child can be made,
// the search runs here.
inline search_result search_in_children(void* search, property_search run)
{
    constexpr std::uint64_t none = ~std::uint64_t(0);
    lean_vector<known_crash> crashes;
    char* const block = platform::shared_block(sizeof(std::uint64_t));
    if (block == nullptr)
        return run(search, crashes, nullptr);
    auto* const at =
        reinterpret_cast<std::uint64_t volatile*>(block); // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
    auto const done = [&](search_result r) {
        platform::release_shared_block(block, sizeof(std::uint64_t));
        return r;
    };
    for (;;) {
        *at = none;
        int ends[2] = {-1, -1};
        if (!open_pipe(ends))
            return done(run(search, crashes, nullptr));
        flush_standard_streams();
        platform::process_id const pid = platform::fork_process();
        if (pid == 0) {
            platform::close_descriptor(ends[0]);
            // A crash must end the child as the system ends it, not as a handler would.
            for (int i = 0; i < crash_signal_count; ++i)
                platform::default_action(known_signals[i].number);
            std::string message;
            try {
                message = encoded(run(search, crashes, at));
            } catch (...) { // NOLINT(bugprone-empty-catch): out of memory; the exit status tells it
            }
            flush_standard_streams();
            platform::end_process_now(!message.empty() && write_all(ends[1], message.data(), message.size()) ? 0 : 1);
        }
        platform::close_descriptor(ends[1]);
        if (pid < 0) {
            platform::close_descriptor(ends[0]);
            return done(run(search, crashes, nullptr));
        }
        child_process child;
        child.pid = pid;
        child.from_child = ends[0];
        std::string got;
        collect(child, 0, got);
        search_result r;
        if (decoded(got, r))
            return done(r);
        std::uint64_t const trial = *at;
        std::string const cause = ending(child.status);
        if (trial == none)
            return done({'e', "the property's search ended before it tried an input: " + cause, 0});
        if (crashes.size() + 1 >= property_children_max)
            return done(
                {'e', "the property's search ended " + std::to_string(property_children_max) + " times: " + cause, 0});
        crashes.push_back({trial, cause});
    }
}

} // namespace tavo::detail

#endif
