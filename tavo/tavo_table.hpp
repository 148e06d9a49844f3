// table: a table of cases registered as one test per row, in source order alongside TAVO_TEST.
#ifndef TAVO_TAVO_TABLE_HPP
#define TAVO_TAVO_TABLE_HPP

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tavo_registry.hpp"

namespace tavo {

// At namespace scope:
//   static tavo::table<parse_case> parses("parses", "[parser]",
//       {{"empty", {"", 0}}, {"one digit", {"7", 7}}},
//       [p = std::make_unique<parser>()](parse_case const& c) { TAVO_CHECK_EQUAL(p->parse(c.text), c.value); });
// registers the tests "parses/empty" and "parses/one digit". The table keeps the one body every
// row runs, so the body may capture what cannot be copied; the suite refers to the table.
template <class Row>
class table {
    struct body_base {
        virtual ~body_base() = default;
        virtual void run(Row const& row) = 0;
    };
    template <class Fn>
    struct body final : body_base {
        Fn fn;
        explicit body(Fn&& f) : fn(std::move(f)) {}
        void run(Row const& row) override { fn(row); }
    };

    std::vector<Row> rows;
    // Deques: their elements never move, so the nodes may point at the names and the list at the
    // nodes.
    std::deque<std::string> names;
    std::deque<registration> nodes;
    std::unique_ptr<body_base> run_body;

    static void run_one(void* self, std::size_t i)
    {
        table& t = *static_cast<table*>(self);
        t.run_body->run(t.rows[i]);
    }

public:
    using cases = std::initializer_list<std::pair<char const*, Row>>;

    // The site of the definition is the caller's, through the default arguments.
    template <class Fn>
    table(char const* name, char const* tags, cases rows_and_labels, Fn fn, char const* file = __builtin_FILE(),
          int line = __builtin_LINE())
        : run_body(std::make_unique<body<Fn>>(std::move(fn)))
    {
        rows.reserve(rows_and_labels.size());
        for (auto const& c : rows_and_labels) {
            rows.push_back(c.second);
            names.push_back(std::string(name) + '/' + c.first);
        }
        for (std::size_t i = 0; i < rows.size(); ++i)
            nodes.emplace_back(&run_one, this, i, names[i].c_str(), tags, file, line);
    }

    template <class Fn>
    table(char const* name, cases rows_and_labels, Fn fn, char const* file = __builtin_FILE(),
          int line = __builtin_LINE())
        : table(name, nullptr, rows_and_labels, std::move(fn), file, line)
    {
    }

    table(table const&) = delete;
    table& operator=(table const&) = delete;
};

} // namespace tavo

#endif
