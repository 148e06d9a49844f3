// tavo::for_all: a property, a callable that must hold for every input it takes, tried on inputs
// drawn from the run's seed. The first input it fails on is shrunk, step by step, to a smallest
// one it still fails on, which the failure tells with how to replay it:
//   tavo::for_all([](std::vector<int> v) { std::sort(v.begin(), v.end()); return is_sorted(v); });
//   property falsified after 12 runs and 31 shrinks: ({100}); replay: --seed 81234 --run "sorts"
#ifndef TAVO_TAVO_PROPERTIES_HPP
#define TAVO_TAVO_PROPERTIES_HPP

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "detail/converted.hpp"
#include "detail/crash_site.hpp"
#include "detail/failed_checks.hpp"
#include "detail/failure.hpp"
#include "detail/lean_vector.hpp"
#include "detail/property_settings.hpp"
#include "tavo_base.hpp"
#include "tavo_format.hpp"
#include "tavo_test.hpp"

namespace tavo {

// The numbers inputs are made of: SplitMix64, as the shuffle draws, so a seed gives the same
// inputs with any compiler and library.
class random {
    std::uint64_t state;

public:
    explicit random(std::uint64_t seed) : state(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = state += 0x9e3779b97f4a7c15ULL;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    // From 0 up to, and without, n; 0 for n of 0.
    std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : next() % n; }

    // True once in n draws, about.
    bool one_in(std::uint64_t n) { return below(n) == 0; }
};

// How inputs of a type are made and shrunk. A specialisation for a user's type gives
//   static T generate(tavo::random& r, std::size_t size);   // size grows from 0 with the runs
//   static std::vector<T> shrink(T const& v);               // simpler values first; optional
template <class T, class = void>
struct arbitrary;

template <>
struct arbitrary<bool> {
    static bool generate(random& r, std::size_t) { return r.one_in(2); }
    static std::vector<bool> shrink(bool v) { return v ? std::vector<bool>{false} : std::vector<bool>{}; }
};

// Integers: small ones, within ±size, and one in ten an end of the type's range. Shrunk toward
// 0: 0 itself, the value's opposite where it is negative, then ever closer to 0 by halves.
template <class T>
struct arbitrary<
    T, std::enable_if_t<std::is_integral<T>::value && !std::is_same<T, bool>::value && !std::is_same<T, char>::value>> {
    static T generate(random& r, std::size_t size)
    {
        using limits = std::numeric_limits<T>;
        if (r.one_in(10))
            return r.one_in(2) ? limits::max() : limits::min();
        std::uint64_t const magnitude = r.below(std::uint64_t{size} + 1);
        if (std::is_signed<T>::value && r.one_in(2))
            return static_cast<T>(
                -static_cast<long long>(std::min<std::uint64_t>(magnitude, static_cast<std::uint64_t>(limits::max()))));
        return static_cast<T>(std::min<std::uint64_t>(magnitude, static_cast<std::uint64_t>(limits::max())));
    }

    static std::vector<T> shrink(T v)
    {
        std::vector<T> out;
        if (v == 0)
            return out;
        out.push_back(0);
        if constexpr (std::is_signed<T>::value)
            if (v < 0 && v != std::numeric_limits<T>::min())
                out.push_back(static_cast<T>(-v));
        for (T d = static_cast<T>(v / 2); d != 0; d = static_cast<T>(d / 2))
            if (static_cast<T>(v - d) != 0)
                out.push_back(static_cast<T>(v - d));
        return out;
    }
};

// Characters: printable ASCII, shrunk toward 'a'.
template <>
struct arbitrary<char> {
    static char generate(random& r, std::size_t) { return static_cast<char>(' ' + r.below('~' - ' ' + 1)); }
    static std::vector<char> shrink(char c)
    {
        std::vector<char> out;
        for (int d = c - 'a'; d != 0; d /= 2)
            out.push_back(static_cast<char>(c - d));
        return out;
    }
};

// Floating values within ±size, now and then 0; shrunk to 0, their opposite where negative, their
// whole part, and half of them.
template <class T>
struct arbitrary<T, std::enable_if_t<std::is_floating_point<T>::value>> {
    static T generate(random& r, std::size_t size)
    {
        if (r.one_in(10))
            return T(0);
        T const unit = static_cast<T>(r.next() >> 11) / static_cast<T>(1ULL << 53); // [0, 1)
        return (unit * 2 - 1) * static_cast<T>(size + 1);
    }
    static std::vector<T> shrink(T v)
    {
        std::vector<T> out;
        if (v == 0 || v != v)
            return v != v ? std::vector<T>{T(0)} : out;
        out.push_back(T(0));
        if (v < 0)
            out.push_back(-v);
        if (std::trunc(v) != v)
            out.push_back(std::trunc(v));
        if (std::fabs(v) >= 2)
            out.push_back(v / 2);
        return out;
    }
};

namespace detail {

template <class T, class = void>
struct shrinks : std::false_type {
};
template <class T>
struct shrinks<T, std::void_t<decltype(arbitrary<T>::shrink(std::declval<T const&>()))>> : std::true_type {
};

template <class T>
std::vector<T> shrunk(T const& v)
{
    if constexpr (shrinks<T>::value) {
        auto candidates = arbitrary<T>::shrink(v);
        return std::vector<T>(candidates.begin(), candidates.end());
    } else {
        return {};
    }
}

// A sequence shrinks by dropping elements, all of them, then halves, quarters and so on down to
// single ones, then by shrinking one element at a time.
template <class Seq>
std::vector<Seq> shrunk_sequence(Seq const& s)
{
    std::vector<Seq> out;
    std::size_t const n = s.size();
    if (n == 0)
        return out;
    out.emplace_back();
    for (std::size_t chunk = n / 2; chunk > 0; chunk /= 2)
        for (std::size_t from = 0; from + chunk <= n; from += chunk) {
            Seq shorter(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(from));
            shorter.insert(shorter.end(), s.begin() + static_cast<std::ptrdiff_t>(from + chunk), s.end());
            out.push_back(std::move(shorter));
        }
    for (std::size_t i = 0; i < n; ++i)
        for (auto const& e : shrunk(static_cast<typename Seq::value_type>(s[i]))) {
            Seq changed = s;
            changed[i] = e;
            out.push_back(std::move(changed));
        }
    return out;
}

} // namespace detail

template <>
struct arbitrary<std::string> {
    static std::string generate(random& r, std::size_t size)
    {
        std::string s(detail::converted<std::size_t>(r.below(std::uint64_t{size} + 1)), ' ');
        for (char& c : s)
            c = arbitrary<char>::generate(r, size);
        return s;
    }
    static std::vector<std::string> shrink(std::string const& s) { return detail::shrunk_sequence(s); }
};

template <class T>
struct arbitrary<std::vector<T>> {
    static std::vector<T> generate(random& r, std::size_t size)
    {
        std::vector<T> v;
        for (std::uint64_t n = r.below(std::uint64_t{size} + 1); n > 0; --n)
            v.push_back(arbitrary<T>::generate(r, size));
        return v;
    }
    static std::vector<std::vector<T>> shrink(std::vector<T> const& v) { return detail::shrunk_sequence(v); }
};

template <class T>
struct arbitrary<std::optional<T>> {
    static std::optional<T> generate(random& r, std::size_t size)
    {
        if (r.one_in(5))
            return std::nullopt;
        return arbitrary<T>::generate(r, size);
    }
    static std::vector<std::optional<T>> shrink(std::optional<T> const& v)
    {
        std::vector<std::optional<T>> out;
        if (!v)
            return out;
        out.emplace_back();
        for (auto&& e : detail::shrunk(*v))
            out.emplace_back(std::move(e));
        return out;
    }
};

namespace detail {

template <class Tuple, std::size_t... I>
Tuple generated_tuple(random& r, std::size_t size, std::index_sequence<I...>)
{
    // One element after the other, as a braced list is evaluated, so the seed fixes each.
    return Tuple{arbitrary<std::tuple_element_t<I, Tuple>>::generate(r, size)...};
}

// Each element shrunk in turn, the others kept.
template <class Tuple, std::size_t... I>
std::vector<Tuple> shrunk_tuple(Tuple const& t, std::index_sequence<I...>)
{
    std::vector<Tuple> out;
    auto one = [&](auto index) {
        constexpr std::size_t at = decltype(index)::value;
        for (auto&& e : shrunk(std::get<at>(t))) { // vector<bool> hands out proxies
            Tuple changed = t;
            std::get<at>(changed) = std::move(e);
            out.push_back(std::move(changed));
        }
    };
    (one(std::integral_constant<std::size_t, I>()), ...);
    return out;
}

} // namespace detail

template <class... T>
struct arbitrary<std::tuple<T...>> {
    static std::tuple<T...> generate(random& r, std::size_t size)
    {
        return detail::generated_tuple<std::tuple<T...>>(r, size, std::index_sequence_for<T...>());
    }
    static std::vector<std::tuple<T...>> shrink(std::tuple<T...> const& t)
    {
        return detail::shrunk_tuple(t, std::index_sequence_for<T...>());
    }
};

template <class A, class B>
struct arbitrary<std::pair<A, B>> {
    static std::pair<A, B> generate(random& r, std::size_t size)
    {
        A a = arbitrary<A>::generate(r, size);
        return {std::move(a), arbitrary<B>::generate(r, size)};
    }
    static std::vector<std::pair<A, B>> shrink(std::pair<A, B> const& p)
    {
        return detail::shrunk_tuple(p, std::index_sequence<0, 1>());
    }
};

namespace detail {

// The inputs a callable takes, as values: from its operator() or its function type.
template <class F>
struct inputs_of : inputs_of<decltype(&F::operator())> {
};
template <class R, class... A>
struct inputs_of<R (*)(A...)> {
    using type = std::tuple<std::decay_t<A>...>;
    using result = R;
};
template <class R, class... A>
struct inputs_of<R(A...)> : inputs_of<R (*)(A...)> {
};
template <class C, class R, class... A>
struct inputs_of<R (C::*)(A...)> : inputs_of<R (*)(A...)> {
};
template <class C, class R, class... A>
struct inputs_of<R (C::*)(A...) const> : inputs_of<R (*)(A...)> {
};

// Why one input failed the property; empty when it held.
struct trial {
    bool failed = false;
    std::string why;
};

// One call of the property. It fails by returning false, by a check that fails in it, hard or
// soft, or by throwing; what it records is dropped, the test's own failures so far are kept. A
// skip in it skips the test.
template <class F, class Inputs>
trial try_input(F& property, Inputs const& inputs)
{
    lean_vector<failure> kept;
    std::size_t total = 0;
    failed_checks::take(kept, total);
    trial t;
    try {
        Inputs copy = inputs; // the property may take its inputs by value and change them
        if constexpr (std::is_same<typename inputs_of<std::decay_t<F>>::result, void>::value) {
            std::apply(property, std::move(copy));
        } else if (!static_cast<bool>(std::apply(property, std::move(copy)))) {
            t.failed = true;
            t.why = "false";
        }
    } catch (test_failure const& e) {
        t = {true, e.reason};
    } catch (test_skipped const&) {
        failed_checks::put_back(kept, total);
        throw;
    } catch (std::exception const& e) {
        t = {true, std::string("threw: ") + e.what()};
    } catch (...) {
        t = {true, "threw"};
    }
    lean_vector<failure> recorded;
    std::size_t count = 0;
    failed_checks::take(recorded, count);
    if (!t.failed && count != 0)
        t = {true, recorded.empty() ? std::string("a check failed") : record_text(recorded[0])};
    failed_checks::put_back(kept, total);
    return t;
}

// Shrinking ends after this many steps, should a type's shrink never reach its smallest value.
constexpr std::size_t shrinks_max = 10000;

inline std::uint64_t site_hash(char const* file, int line)
{
    std::uint64_t h = 14695981039346656037ULL;
    for (; file != nullptr && *file != '\0'; ++file)
        h = (h ^ static_cast<unsigned char>(*file)) * 1099511628211ULL;
    std::uint64_t const at = static_cast<unsigned>(line);
    return h ^ (at * 0x9e3779b97f4a7c15ULL);
}

// While a property tries its inputs in this process, the crash record's place: the sections the
// test is in, then the input tried; put back as it was afterwards.
class trying_here {
    bool const on;
    char const* const file;
    int const line;
    lean_vector<std::string> path;
    char saved[crash_site::size] = {};

public:
    bool told = false;

    trying_here(bool here, char const* at_file, int at_line) : on(here), file(at_file), line(at_line)
    {
        if (!on)
            return;
        crash_site::save(saved);
        failure f;
        failed_checks::place(f);
        path = std::move(f.sections);
        path.emplace_back();
    }
    ~trying_here()
    {
        if (on && told)
            crash_site::restore(saved);
    }
    trying_here(trying_here const&) = delete;
    trying_here& operator=(trying_here const&) = delete;

    template <class Text>
    void trying(Text const& text)
    {
        if (!on)
            return;
        path.back() = "tavo::for_all trying " + text();
        crash_site::set(path, file, line);
        told = true;
    }
};

TAVO_COLD inline std::string falsified(std::size_t runs, std::size_t shrinks, std::string const& input,
                                       std::string const& why)
{
    property_settings const& s = property_settings::current();
    std::string text = "property falsified after " + std::to_string(runs) + " runs and " + std::to_string(shrinks) +
                       " shrinks: " + input + "; replay: --seed " + std::to_string(s.seed);
    if (s.running != nullptr)
        text += " --run " + quoted(s.running->name().data(), s.running->name().size());
    return text + "; because: " + why;
}

} // namespace detail

namespace detail {

// The search for a failing input: --property-runs inputs, each drawn from the run's seed and the
// call's site, larger as the runs go on; the first that fails is shrunk to the smallest failing
// input found. Every trial has a number, in an order the seed fixes; an input whose trial is a
// known crash fails by it without being tried again.
template <class F>
search_result search(F& property, char const* file, int line, lean_vector<known_crash> const& crashes,
                     std::uint64_t volatile* at)
{
    using inputs = typename inputs_of<std::decay_t<F>>::type;
    property_settings const& settings = property_settings::current();
    unsigned long long const checks_before = checks_so_far();
    random r(settings.seed ^ site_hash(file, line));
    std::uint64_t trials = 0;
    auto const attempt = [&](inputs const& input) {
        std::uint64_t const k = trials++;
        for (known_crash const& c : crashes)
            if (c.trial == k)
                return trial{true, c.cause};
        if (at != nullptr)
            *at = k;
        return try_input(property, input);
    };
    // Here, where a crash ends the test, its record tells the input being tried and the smallest
    // failing one found so far, as the innermost of the sections it is in.
    trying_here here(at == nullptr, file, line);
    search_result result;
    try {
        for (std::size_t run = 0; run < settings.runs; ++run) {
            inputs input = arbitrary<inputs>::generate(r, std::min<std::size_t>(run, 100));
            here.trying([&] { return format_value(input); });
            trial failed = attempt(input);
            if (!failed.failed)
                continue;
            std::size_t shrinks = 0;
            for (bool smaller = true; smaller && shrinks < shrinks_max;) {
                smaller = false;
                for (inputs& candidate : arbitrary<inputs>::shrink(input)) {
                    here.trying([&] {
                        return format_value(candidate) + ", the smallest failing so far " + format_value(input);
                    });
                    trial t = attempt(candidate);
                    if (t.failed) {
                        input = std::move(candidate);
                        failed = std::move(t);
                        ++shrinks;
                        smaller = true;
                        break;
                    }
                }
            }
            result = {'f', falsified(run + 1, shrinks, format_value(input), failed.why)};
            break;
        }
    } catch (test_skipped const& s) {
        result = {'s', s.why};
    }
    result.checks = checks_so_far() - checks_before;
    return result;
}

template <class Search>
search_result run_search(void* search, lean_vector<known_crash> const& crashes, std::uint64_t volatile* at)
{
    return (*static_cast<Search*>(search))(crashes, at);
}

} // namespace detail

// Tries the property on --property-runs inputs (100 unless told) and, should one fail, fails the
// test with the smallest failing input found, as a failed TAVO_CHECK does. Under the supervisor
// the search runs in processes of its own: an input that crashes one fails by that crash.
template <class F>
void for_all(F&& property, char const* file = __builtin_FILE(), int line = __builtin_LINE())
{
    auto search = [&](detail::lean_vector<detail::known_crash> const& crashes, std::uint64_t volatile* at) {
        return detail::search(property, file, line, crashes, at);
    };
    auto const elsewhere = detail::property_settings::current().elsewhere;
    detail::search_result const r = elsewhere != nullptr ? elsewhere(&search, &detail::run_search<decltype(search)>)
                                                         : search(detail::lean_vector<detail::known_crash>(), nullptr);
    if (elsewhere != nullptr)
        detail::add_checks(r.checks);
    if (r.kind == 'f')
        detail::fail(detail::failure::of_message("tavo::for_all", r.text, file, line));
    if (r.kind == 's')
        throw detail::test_skipped{r.text};
    if (r.kind == 'e')
        throw std::runtime_error(r.text);
}

} // namespace tavo

#endif
