// Which tests of a suite run and in what order: what the run knows of each test, the selection by
// name, pattern and tag, and the order, all as plain work on positions in the suite. One header of
// each in selection/; this one holds them all.
#ifndef TAVO_DETAIL_SELECTION_HPP
#define TAVO_DETAIL_SELECTION_HPP

#include "selection/run_order.hpp"
#include "selection/suite_view.hpp"
#include "selection/test_specs.hpp"

#endif
