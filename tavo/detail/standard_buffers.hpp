// standard_buffers: the buffers of the standard streams, kept to be put back after a test.
#ifndef TAVO_DETAIL_STANDARD_BUFFERS_HPP
#define TAVO_DETAIL_STANDARD_BUFFERS_HPP

#include <iostream>
#include <ostream>
#include <streambuf>

namespace tavo::detail {

// The buffers of std::cout, std::cerr and std::clog as they were when this was made, put back after
// each test: a test that points one at a buffer of its own and never points it back would have the
// next test's output, or a listener made later, write into it, or into a local long gone.
class standard_buffers {
    std::streambuf* saved[3] = {std::cout.rdbuf(), std::cerr.rdbuf(), std::clog.rdbuf()};

public:
    void restore() const
    {
        std::ostream* const streams[3] = {&std::cout, &std::cerr, &std::clog};
        for (int i = 0; i < 3; ++i)
            if (streams[i]->rdbuf() != saved[i])
                streams[i]->rdbuf(saved[i]);
    }
};

} // namespace tavo::detail

#endif
